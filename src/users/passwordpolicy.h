#pragma once

#include <QString>
#include <vector>

namespace pv {

class Tdm;
class TpvEncrypt;

// The practice's rules for new passwords (CONFIG.UACMINLONG and the UACSW* switches; an empty
// column counts as 0 or 'N').
struct PasswordPolicy {
    int minLength = 0;
    bool letters = false;
    bool digits = false;
    bool symbols = false;
    bool noRepeat = false;

    static PasswordPolicy load(Tdm& dm);

    // The failures of a candidate, one line each ("\n" after every one) in the order the users
    // know them; empty when it complies. The earlier passwords (stored forms, blanks for entries
    // not kept) are looked at only when nothing else failed and the no-repeat rule is on.
    QString failures(const QString& candidate, const std::vector<QString>& earlier,
                     const TpvEncrypt& scrambler) const;
    // The composition rules alone (length, letters, digits, symbols); no hash is computed.
    QString ruleFailures(const QString& candidate) const;
};

// A letter for the policy: its upper-case form (a-z converted, nothing else) is in
// "ABCDEFGHIJKLMNÑOPQRSTUVWXYZ"; so "Ñ" is one and "ñ" is not.
bool isPolicyLetter(QChar c);
bool isPolicyDigit(QChar c);

} // namespace pv
