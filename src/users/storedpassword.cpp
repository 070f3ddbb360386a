/*
 * Turns sign-in passwords into salted PBKDF2-HMAC-SHA256 strings and checks typed text against
 * either such a string or a value scrambled by TpvEncrypt. make draws a random salt, derives the
 * hash with the configured round count, and joins prefix, rounds, salt and hash with '$'. parse
 * splits that string back, and verify derives again from the candidate and compares. isLegacy
 * decides for each value which path a check takes, and upgraded turns an unscrambled legacy
 * password into a new hash through make.
 */
#include "users/storedpassword.h"

#include <future>

#include "config/tpvconfig.h"
#include "platform/crypto/tpvencrypt.h"
#include "platform/ini/inifile.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace pv {

namespace storedpassword {

namespace {

const QString kPrefix = QStringLiteral("$pbkdf2-sha256$");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
constexpr int kDefaultIterations = 600000;
// The same encoding is used to write and to read salt and hash, so a 16-byte salt takes 22
// characters and a 32-byte hash 43.
constexpr auto kBase64 = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;

QString withoutTrailingBlanks(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    return text.left(end);
}

QByteArray derive(const QString& password, const QByteArray& salt, int rounds) {
    const QByteArray secret = password.toUtf8();
    QByteArray out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(secret.constData(), static_cast<int>(secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          static_cast<int>(salt.size()), rounds, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

struct Parsed {
    int rounds = 0;
    QByteArray salt;
    QByteArray hash;
};

// nullopt-like: rounds 0 when the value is not a well-formed hash.
Parsed parse(const QString& stored) {
    // Callers reach here only for values isLegacy found to start with the prefix; the rest, such
    // as "600000$<salt>$<hash>", must split into exactly three pieces.
    const QStringList parts = stored.trimmed().mid(kPrefix.size()).split(u'$');
    if (parts.size() != 3)
        return {};
    bool ok = false;
    const int rounds = parts[0].toInt(&ok);
    const auto salt = QByteArray::fromBase64Encoding(parts[1].toLatin1(), kBase64);
    const auto hash = QByteArray::fromBase64Encoding(parts[2].toLatin1(), kBase64);
    // A round count that is zero, negative or not a number, base64 that fails to decode, or a hash
    // that is not 32 bytes all give the empty Parsed; the salt's length is not checked.
    if (!ok || rounds < 1 || !salt || !hash || hash.decoded.size() != kHashBytes)
        return {};
    return {rounds, salt.decoded, hash.decoded};
}

// The password a hash was made of equals `candidate`.
bool verify(const QString& stored, const QString& candidate) {
    const Parsed p = parse(stored);
    if (p.rounds == 0)
        return false;
    const QByteArray derived = derive(candidate, p.salt, p.rounds);
    return CRYPTO_memcmp(derived.constData(), p.hash.constData(), kHashBytes) == 0;
}

} // namespace

int iterations() {
    const int configured = qEnvironmentVariableIntValue("PV_PASSWORD_ITERATIONS");
    // A positive value below 1000 is raised to 1000; an unset, unparsable, zero or negative value
    // gives 600000.
    return configured > 0 ? std::max(configured, 1000) : kDefaultIterations;
}

QString make(const QString& password) {
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        throw std::runtime_error("no random bytes for a password salt");
    const int rounds = iterations();
    const QByteArray hash = derive(withoutTrailingBlanks(password), salt, rounds);
    return kPrefix + QString::number(rounds) + u'$' + QString::fromLatin1(salt.toBase64(kBase64)) + u'$' +
           QString::fromLatin1(hash.toBase64(kBase64));
}

bool matchesAnyExactly(const std::vector<QString>& stored, const QString& typed,
                       const TpvEncrypt& scrambler) {
    std::vector<std::future<bool>> checks;
    for (const QString& value : stored) {
        // An empty entry of a short history counts too: it equals an empty password.
        checks.push_back(std::async(std::launch::async, [&value, &typed, &scrambler] {
            return matchesExactly(value, typed, scrambler);
        }));
    }
    bool any = false;
    // check.get() comes before the || so that it runs for every future, even after a match has
    // been found.
    for (std::future<bool>& check : checks)
        any = check.get() || any; // every thread is waited for before the arguments go
    return any;
}

bool isLegacy(const QString& stored) {
    return !stored.trimmed().startsWith(kPrefix);
}

bool matchesPadded(const QString& stored, const QString& typed, const TpvEncrypt& scrambler) {
    if (typed.size() > kMaxLength)
        return false; // longer than any password that can be set
    if (isLegacy(stored))
        return scrambler.DesEncripta(stored.trimmed()) == typed.leftJustified(kMaxLength, u' ');
    return verify(stored, withoutTrailingBlanks(typed));
}

bool matchesExactly(const QString& stored, const QString& typed, const TpvEncrypt& scrambler) {
    if (isLegacy(stored))
        return scrambler.DesEncripta(stored.trimmed()).trimmed() == typed;
    // Typed text that ends in a blank never matches a hash, because make hashes the text without
    // its trailing blanks.
    return typed == withoutTrailingBlanks(typed) && verify(stored, typed);
}

bool isBlank(const QString& stored, const TpvEncrypt& scrambler) {
    return matchesExactly(stored, QString(), scrambler);
}

QString upgraded(const QString& stored, const TpvEncrypt& scrambler) {
    // Empty values and hashes come back unchanged; only a non-empty legacy value is unscrambled
    // and hashed again.
    if (!isLegacy(stored) || stored.trimmed().isEmpty())
        return stored;
    return make(scrambler.DesEncripta(stored.trimmed()));
}

} // namespace storedpassword

TpvEncrypt workstationScrambler() {
    const IniFile ini(TpvConfig::instance().iniPath());
    return TpvEncrypt::configured(&ini);
}

} // namespace pv
