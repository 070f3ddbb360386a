#pragma once

#include <QString>
#include <QStringList>

namespace pv {

// Invoice series and their counters. Each (entity, series) pair has two sequences: the ordinary
// counter "FRA" + the entity's id in six digits + the series (FRA000012B), and the corrective one,
// the same name followed by R (FRA000012BR). Counter names are built only from an entity id and a
// series that passed checkSeries(), so they are always plain identifiers.

enum class SeriesProblem { None, Empty, TooLong, EndsInR, NotLettersOrDigits };

// A new series: one to five capital letters A–Z or digits; two or more characters may not end in
// R, which marks corrective series.
SeriesProblem checkSeries(const QString& series);
// The message a refused series gets (empty for None and Empty, which are not refused aloud).
QString seriesProblemMessage(SeriesProblem problem);

// "FRA" + the entity id's rightmost six digits, with leading zeros.
QString counterPrefix(int entity);
// The counter of a series (checked: an Error for one that checkSeries() refuses, R aside).
QString counterName(int entity, const QString& series, bool corrective = false);
// Whether a sequence name is one of the entity's counters: its prefix, then a series (of up to
// five letters or digits) with or without the corrective R.
bool isCounterOf(int entity, const QString& name);
// The series a counter counts (corrective counters give the series with its R).
QString seriesOfCounter(const QString& name);

} // namespace pv
