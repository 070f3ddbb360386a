/*
 * Reduces a typed phone number to "+" and digits, then refuses it when it is too short or, at
 * exactly nine characters, does not start with 6. Refusals return an empty string and can be
 * explained to the user.
 */
#include "messaging/smsnumber.h"

#include "config/runstate.h"
#include "platform/runtime/uiservice.h"

namespace pv {

QString ValidarMovil(const QString& number, bool showMessages) {
    QString kept;
    for (const QChar c : number)
        if (c == u'+' || (c >= u'0' && c <= u'9'))
            kept += c;
    const QString caption = QStringLiteral("Info SMS");
    // "+" counts as a character: "612 345 67" keeps "61234567", eight characters, and is refused.
    if (kept.size() <= 8) {
        if (showMessages)
            ui().info(QStringLiteral("El nº de teléfono \"") + number +
                          QStringLiteral("\" está incompleto. Debe tener por lo menos 9 dígitos.") +
                          blankLine() +
                          QStringLiteral("Si tiene más de 9 digitos se supone que es un nº de móvil con el "
                                         "prefijo internacional.") +
                          blankLine() + QStringLiteral("ejemplo : 34654321987 o +34654321987"),
                      caption);
        return {};
    }
    // Nine characters must start with 6: "912345678" is refused and "612345678" passes. Ten or
    // more pass whatever they start with, as "+34912345678".
    if (kept.size() == 9 && !kept.startsWith(u'6')) {
        if (showMessages)
            ui().info(QStringLiteral("El nº de teléfono \"") + number +
                          QStringLiteral("\" no empieza con un 6."),
                      caption);
        return {};
    }
    return kept;
}

} // namespace pv
