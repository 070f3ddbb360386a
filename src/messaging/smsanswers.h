#pragma once

#include <QString>

namespace pv {

// How the gateways' answers are read (no network, no messages).

// The text between "<tag>" and "</tag>" in an XML answer, its entities decoded; "???" when either
// is missing.
QString tagValue(const QString& answer, const QString& tag);

// Whether a provider's answer to a message means it was accepted, and what the user is told then.
struct SendingVerdict {
    bool accepted = false;
    QString text;
    QString caption = QStringLiteral("Info SMS");
};
// Providers 0 to 3.
SendingVerdict judgeSending(int provider, const QString& answer);

// The balance a provider's answer gives, when it gives one.
struct BalanceVerdict {
    bool read = false;
    QString amount;
};
// Providers 0 to 3.
BalanceVerdict readBalance(int provider, const QString& answer);

} // namespace pv
