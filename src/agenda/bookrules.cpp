/*
 * Rules of the appointment book that need no database: the colours of the month calendar, finding
 * free lines in a day list, and the durations offered and read back by the advanced search. They
 * also decide whether a day, and which of its lines, can hold a search's duration. dayQualifies
 * screens a day from its schedule data through periodUsable, and findRoomInDay then walks the
 * day's lines. durationChoices writes entries that durationMinutes reads back from their first
 * three characters.
 */
#include "agenda/bookrules.h"

#include <algorithm>

namespace pv {

namespace {

// Whether one period of a day can hold the search's duration on the right side of its hour.
bool periodUsable(const Period& period, bool morning, const SearchCriteria& c) {
    // The period must exist and the duration must be a whole number of its slots. A 30-minute
    // search fits 10-minute slots (3 of them) but not 20-minute ones (30 % 20 = 10).
    if (!period.present() || c.duracion % period.length != 0)
        return false;
    switch (c.horario) {
    case SearchCriteria::Horario::Cualquiera:
        return true;
    case SearchCriteria::Horario::AntesDe:
        // A morning starting at 00:00 is no morning.
        if (morning && period.start == QTime(0, 0))
            return false;
        // "Before" requires the period to start before the hour.
        return period.start < c.hora;
    case SearchCriteria::Horario::APartirDe:
        // With hour 14:00, a morning that ends at 14:00 is refused while an afternoon that ends at
        // 14:00 is accepted.
        return morning ? period.end > c.hora : period.end >= c.hora;
    }
    return false;
}

} // namespace

CalendarMonth bookMonthView(const TagCalendario& month, const QDate& selected, const QDate& today,
                            bool showCounts) {
    // Colour precedence: selected overrides the yellow or red background. Today's font overrides
    // the holiday font, which is red on the selected day and white otherwise.
    CalendarMonth view = InitMes(month.Ano, month.Mes, today);
    for (int day = 1; day <= view.days(); ++day) {
        const TDatosDia& d = month.dia(day);
        CalendarCell& cell = view.cell(day);
        const QDate date(month.Ano, month.Mes, day);
        const bool isSelected = date == selected;
        // A holiday counts only on a day without consultation.
        const bool holiday = !d.Trabaja && d.Festivo;
        if (d.Trabaja)
            cell.background = calendarcolour::kYellow;
        else if (holiday)
            cell.background = calendarcolour::kRed;
        if (isSelected)
            cell.background = calendarcolour::kSelected;
        if (date == today)
            cell.font = calendarcolour::kTodayFont;
        else if (holiday)
            cell.font = isSelected ? calendarcolour::kRed : calendarcolour::kWhite;
        if (d.Aleatorio != 0) {
            cell.marked = true;
            // Aleatorio 1 gives green; any other non-zero value gives orange.
            cell.markColour = d.Aleatorio == 1 ? calendarcolour::kGreen : calendarcolour::kOrange;
        }
        // With counts hidden every cell's count is 0.
        cell.count = showCounts ? d.NumVisitas : 0;
    }
    return view;
}

std::optional<int> firstFreeLine(const DayList& day, int from) {
    // A negative start is clamped to 0; past the end, or with no free line, the result is nullopt.
    for (int i = std::max(0, from); i < static_cast<int>(day.lines.size()); ++i) {
        const DayLine& line = day.lines[static_cast<std::size_t>(i)];
        if (line.texto.isEmpty() && line.manTar != u'X')
            return i;
    }
    return std::nullopt;
}

QStringList durationChoices(const FixedSchedule& schedule, const ExceptionsByDate& exceptions) {
    QStringList out;
    const auto add = [&out](const Period& p) {
        // Periods at midnight or with no positive length add nothing.
        if (p.atMidnight() || p.length <= 0)
            return;
        for (int k = 1; k <= 4; ++k) {
            // A 15-minute period adds " 15 min", " 30 min", " 45 min" and " 60 min". The width of
            // 3 pads with spaces on the left, so sorting as text also orders by minutes up to 999,
            // and a duration shared by several periods is listed once.
            const QString text = QStringLiteral("%1 min").arg(k * p.length, 3);
            if (!out.contains(text))
                out << text;
        }
    };
    for (const WeekdaySchedule& day : schedule.days)
        if (day.consults) {
            add(day.morning);
            add(day.afternoon);
        }
    for (const auto& [date, e] : exceptions)
        if (e.viene) {
            add(e.morning);
            add(e.afternoon);
        }
    if (out.isEmpty())
        for (int minutes : {5, 10, 15, 20, 25, 30})
            out << QStringLiteral("%1 min").arg(minutes, 3);
    out.sort();
    return out;
}

int durationMinutes(const QString& choice) {
    // Reads the first three characters, " 45 min" giving 45.
    return choice.left(3).trimmed().toInt();
}

bool dayQualifies(const TDatosDia& day, const SearchCriteria& c) {
    // DiaDeLaSemana 1 (Monday) maps to days[0]; at() throws on a weekday outside 1 to 7.
    if (!day.Trabaja || !c.days.at(static_cast<std::size_t>(day.DiaDeLaSemana - 1)))
        return false;
    return periodUsable(day.morning(), true, c) || periodUsable(day.afternoon(), false, c);
}

std::optional<int> findRoomInDay(const DayList& day, int from, const SearchCriteria& c) {
    const std::vector<DayLine>& lines = day.lines;
    // Line times and the hour are compared as strings ("09:30" < "10:00"), so slotLabel must give
    // the same format as the lines' hora.
    const QString hora = slotLabel(c.hora);
    for (int i = std::max(0, from); i < static_cast<int>(lines.size()); ++i) {
        const DayLine& first = lines[static_cast<std::size_t>(i)];
        if (c.horario == SearchCriteria::Horario::APartirDe && first.hora < hora)
            continue;
        if (c.horario == SearchCriteria::Horario::AntesDe && first.hora >= hora)
            continue;
        // The starting line must itself be free and not a line marked 'X'.
        if (!first.texto.isEmpty() || first.manTar == u'X')
            continue;
        int sum = 0;
        // Adds the intervals of consecutive free lines of the same period until the duration is
        // reached, stopping at a line that is booked. With 10-minute lines and a 30-minute search,
        // three free lines give 30 and i is returned; with 20-minute lines the sum jumps from 20
        // to 40, never equals 30, and the next start is tried.
        for (std::size_t j = static_cast<std::size_t>(i); j < lines.size() && sum < c.duracion; ++j) {
            const DayLine& line = lines[j];
            if (line.manTar != first.manTar)
                break;
            if (line.tiempo == 1 && !line.texto.isEmpty())
                continue; // out of schedule: takes no time
            if (!line.texto.isEmpty())
                break;
            sum += line.intervalo;
        }
        if (sum == c.duracion)
            return i;
    }
    return std::nullopt;
}

} // namespace pv
