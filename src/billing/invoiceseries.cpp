/*
 * Checks invoice series and builds and reads back the names of their counter sequences.
 * checkSeries() decides both what a user may create and what counterName() accepts. As a result,
 * each counter name is the nine-character prefix from counterPrefix(), then a checked series, then
 * possibly R. isCounterOf() and seriesOfCounter() read names back by that same layout.
 */
#include "billing/invoiceseries.h"

#include "platform/fb/error.h"

#include <QRegularExpression>

namespace pv {

namespace {

bool lettersOrDigits(const QString& text) {
    for (QChar c : text)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    return true;
}

constexpr int kMaxSeries = 5;

} // namespace

SeriesProblem checkSeries(const QString& series) {
    if (series.isEmpty())
        return SeriesProblem::Empty;
    // The R test comes before the character and length tests, so "AB12R" is reported as ending in
    // R, while a lone "R" passes this test.
    if (series.size() >= 2 && series.endsWith(u'R'))
        return SeriesProblem::EndsInR;
    if (!lettersOrDigits(series))
        return SeriesProblem::NotLettersOrDigits;
    if (series.size() > kMaxSeries)
        return SeriesProblem::TooLong;
    return SeriesProblem::None;
}

QString seriesProblemMessage(SeriesProblem problem) {
    switch (problem) {
    case SeriesProblem::EndsInR:
        return QStringLiteral("Las series de facturación no pueden acabar en R\n"
                              "La R final esta reservada para las series rectificativas");
    case SeriesProblem::NotLettersOrDigits:
        return QStringLiteral("Las series de facturación solo pueden contener letras y/o números");
    case SeriesProblem::TooLong:
        return QStringLiteral("Las series de facturación no pueden tener más de 5 caracteres");
    case SeriesProblem::None:
    case SeriesProblem::Empty:
        break;
    }
    return {};
}

QString counterPrefix(int entity) {
    // The absolute value keeps the sign out of the name, and the modulus keeps six digits: 1234567
    // gives FRA234567, and -12 gives FRA000012.
    const qint64 rightmost = (entity < 0 ? -static_cast<qint64>(entity) : entity) % 1000000;
    return QStringLiteral("FRA%1").arg(rightmost, 6, 10, QLatin1Char('0'));
}

QString counterName(int entity, const QString& series, bool corrective) {
    const SeriesProblem problem = checkSeries(series);
    // A stored series may be a single R (allowed), never anything else checkSeries() refuses.
    if (problem != SeriesProblem::None)
        throw fb::Error(QStringLiteral("Serie de facturación no válida: %1").arg(series));
    return counterPrefix(entity) + series + (corrective ? QStringLiteral("R") : QString());
}

bool isCounterOf(int entity, const QString& name) {
    static const QRegularExpression counter(QStringLiteral("^FRA\\d{6}[A-Z0-9]{1,6}$"));
    // The prefix ties the name to this entity, and the pattern rejects anything after it that is
    // not one to six letters or digits, so FRA000012BR matches entity 12.
    return name.startsWith(counterPrefix(entity)) && counter.match(name).hasMatch();
}

QString seriesOfCounter(const QString& name) {
    // Position 9 is just past "FRA" and the six digits, so FRA000012BR gives BR.
    return name.mid(9);
}

} // namespace pv
