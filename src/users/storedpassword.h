#pragma once

#include <QString>
#include <vector>

namespace pv {

class TpvEncrypt;

// Sign-in passwords at rest (MEDICOS.CONTRAS and its history, CONFIG.PWDADM): a salted
// PBKDF2-HMAC-SHA256 hash, "$pbkdf2-sha256$<iterations>$<salt>$<hash>" (base64 without padding).
// Older installations kept them scrambled with TpvEncrypt (30 hexadecimal characters for the
// password padded with blanks to 15); such a value is still recognised, so that its owner can
// sign in once and have it replaced by a hash.
//
// Blanks follow the sign-in rules: a user's password is compared padded to 15 characters, so
// trailing blanks never matter; everywhere else (the administrator, the current password asked
// before a change, the passwords that may not be reused) the typed text must equal the password
// without its trailing blanks.
namespace storedpassword {

inline constexpr int kMaxLength = 15;

// The stored form of a password: the hash of the password without trailing blanks.
QString make(const QString& password);

// A value kept by an older installation (or empty) rather than a hash.
bool isLegacy(const QString& stored);

// The user rule of the sign-in window.
bool matchesPadded(const QString& stored, const QString& typed, const TpvEncrypt& scrambler);
// The administrator's rule, and that of a current or earlier password.
bool matchesExactly(const QString& stored, const QString& typed, const TpvEncrypt& scrambler);
// Whether the typed text is any of the stored passwords (matchesExactly), each one checked on a
// thread of its own: a full history takes the time of about one hash per core.
bool matchesAnyExactly(const std::vector<QString>& stored, const QString& typed, const TpvEncrypt& scrambler);
// No password: an empty value, scrambled blanks, or the hash of an empty password.
bool isBlank(const QString& stored, const TpvEncrypt& scrambler);

// The stored form a legacy value becomes (the same password, hashed); a hash is returned as is.
QString upgraded(const QString& stored, const TpvEncrypt& scrambler);

// Work factor of new hashes: 600,000 unless PV_PASSWORD_ITERATIONS says otherwise (the tests
// lower it; at least 1,000).
int iterations();

} // namespace storedpassword

// The text scrambler of this workstation (its key may be set in the initialisation file).
TpvEncrypt workstationScrambler();

} // namespace pv
