/*
 * Parses the text answers of SMS gateways for providers 0 to 3, without sending anything. Provider
 * 0 answers in XML, which is read with tagValue; the other providers are checked by prefix or
 * separator. judgeSending decides whether a sent message was accepted and builds the user's text.
 * readBalance extracts the credit and empties it when the answer could not be read. Any other
 * provider number gives the defaults, which are not accepted and not read.
 */
#include "messaging/smsanswers.h"

#include "config/runstate.h"

namespace pv {

namespace {

const QString kUnknown = QStringLiteral("???");

QString xmlUnescaped(QString text) {
    // &amp; is replaced last, so "&amp;lt;" becomes "&lt;" and not "<".
    return text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

QString sent() {
    return QStringLiteral("Su sms se ha mandado correctamente.");
}

} // namespace

QString tagValue(const QString& answer, const QString& tag) {
    const QString open = u'<' + tag + u'>';
    // Only the first opening tag counts, and the closing tag is searched for after it, so
    // "<msg>a</msg><msg>b</msg>" gives "a".
    const qsizetype start = answer.indexOf(open);
    if (start < 0)
        return kUnknown;
    const qsizetype from = start + open.size();
    const qsizetype end = answer.indexOf(QStringLiteral("</") + tag + u'>', from);
    if (end < 0)
        return kUnknown;
    return xmlUnescaped(answer.mid(from, end - from));
}

SendingVerdict judgeSending(int provider, const QString& answer) {
    SendingVerdict v;
    switch (provider) {
    case 0:
        v.accepted = tagValue(answer, QStringLiteral("status")) == u"100";
        v.text = sent() + blankLine() + QStringLiteral("Resultado del envio : ") +
                 tagValue(answer, QStringLiteral("msg")) + blankLine() +
                 QStringLiteral("Su saldo restante es de ") + tagValue(answer, QStringLiteral("newcredit")) +
                 QStringLiteral(" créditos.");
        v.caption = QStringLiteral("Info");
        break;
    case 1:
        // "Res" and a fifth character that is not "-": an answer too short to have one is no
        // acceptance.
        v.accepted = answer.startsWith(QStringLiteral("Res")) && answer.size() >= 5 && answer.at(4) != u'-';
        v.text = sent() + blankLine() + answer;
        break;
    case 2:
        v.accepted = answer == u"OK";
        v.text = sent();
        break;
    case 3:
        v.accepted = answer.startsWith(QStringLiteral("OK"));
        v.text = sent();
        break;
    default:
        break;
    }
    return v;
}

BalanceVerdict readBalance(int provider, const QString& answer) {
    BalanceVerdict v;
    switch (provider) {
    case 0:
        v.amount = tagValue(answer, QStringLiteral("credit"));
        v.read = v.amount != kUnknown;
        break;
    case 1:
        v.read = answer.startsWith(QStringLiteral("Cred"));
        // mid(5, 10) on a short answer just gives a shorter or empty string; the amount is cleared
        // below anyway unless the answer starts with "Cred".
        v.amount = answer.mid(5, 10).trimmed();
        break;
    case 2: {
        const qsizetype semicolon = answer.indexOf(u';');
        v.read = semicolon >= 0;
        // The text before the first semicolon; with none, left(-1) gives the whole answer, but
        // read is false then and the amount is cleared below.
        v.amount = answer.left(semicolon);
        break;
    }
    case 3: {
        // "OK" and the amount in the ten characters after the first colon; without a colon
        // there is no amount to show.
        const qsizetype colon = answer.indexOf(u':');
        v.read = answer.startsWith(QStringLiteral("OK")) && colon >= 0;
        v.amount = colon >= 0 ? answer.mid(colon + 1, 10).trimmed() : QString();
        break;
    }
    default:
        break;
    }
    if (!v.read)
        v.amount.clear();
    return v;
}

} // namespace pv
