/*
 * Loads the practice's composition rules from settings row 1 and checks candidates against them
 * character by character, comparing with earlier hashes only last.
 */
#include "users/passwordpolicy.h"

#include "db/datamod.h"
#include "users/storedpassword.h"

namespace pv {

bool isPolicyLetter(QChar c) {
    // Only a–z are raised, by 32; an accented letter such as 'á' is left alone and so counts as a
    // symbol.
    const char16_t u = (c >= u'a' && c <= u'z') ? char16_t(c.unicode() - 32) : c.unicode();
    return (u >= u'A' && u <= u'Z') || u == u'Ñ';
}

bool isPolicyDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

PasswordPolicy PasswordPolicy::load(Tdm& dm) {
    PasswordPolicy policy;
    fb::Statement row(
        dm.reading(),
        QStringLiteral(
            "select UACMINLONG,UACSWLETRAS,UACSWNUM,UACSWSIM,UACSWPWDNOREPEAT from config where id=1"));
    // Without a settings row every rule is off and the minimum length is 0.
    if (!row.executeAndFetch())
        return policy;
    // A switch is on only when its trimmed text is exactly "S".
    const auto on = [&row](const char* column) { return row.asString(column).trimmed() == u'S'; };
    policy.minLength = row.asInt("UACMINLONG");
    policy.letters = on("UACSWLETRAS");
    policy.digits = on("UACSWNUM");
    policy.symbols = on("UACSWSIM");
    policy.noRepeat = on("UACSWPWDNOREPEAT");
    return policy;
}

// Each character counts in exactly one class; length is in UTF-16 units. "abc1" with minimum 6 and
// symbols required yields the length line and then the symbol line.
QString PasswordPolicy::ruleFailures(const QString& candidate) const {
    bool hasLetter = false, hasDigit = false, hasOther = false;
    for (QChar c : candidate) {
        if (isPolicyLetter(c))
            hasLetter = true;
        else if (isPolicyDigit(c))
            hasDigit = true;
        else
            hasOther = true;
    }
    QString text;
    if (minLength > 0 && candidate.size() < minLength)
        text += QStringLiteral("La contraseña debe tener por lo menos %1 carácteres.\n").arg(minLength);
    if (letters && !hasLetter)
        text += QStringLiteral("La contraseña debe contener letras.\n");
    if (digits && !hasDigit)
        text += QStringLiteral("La contraseña debe contener números.\n");
    if (symbols && !hasOther)
        text +=
            QStringLiteral("La contraseña debe contener algún carácter que no sea ni letras ni numeros.\n");
    return text;
}

QString PasswordPolicy::failures(const QString& candidate, const std::vector<QString>& earlier,
                                 const TpvEncrypt& scrambler) const {
    const QString text = ruleFailures(candidate);
    // The hash comparison runs only when the composition passes, and its message replaces the
    // empty text rather than joining other lines.
    if (text.isEmpty() && noRepeat && storedpassword::matchesAnyExactly(earlier, candidate, scrambler))
        return QStringLiteral("Contraseña no válida por haberla usado anteriormente.\n");
    return text;
}

} // namespace pv
