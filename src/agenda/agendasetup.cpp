/*
 * Builds the month grids and labels of the agenda set-up. InitMes lays out a 6×7 CalendarMonth
 * with red weekend columns and today marked. holidayMonthView adds the holidays on top.
 * setupMonthView layers fixed weekdays, then holidays, then the agenda's exceptions, each layer
 * overwriting the cell's tag and colours, and fills in the periods of the days that consult. The
 * tag left in a cell chooses the day popup's entries and whether its periods are shown. The
 * remaining helpers check exception edits, permissions and the length of blocking text.
 */
#include "agenda/agendasetup.h"

#include "config/tpvconfig.h"

#include <QLocale>

namespace pv {

namespace {

// CalculaPosicion gives a 1-based week and column for a day, given the weekday of the 1st; these
// are turned into 0-based indices.
CalendarCell& cellAt(std::array<std::array<CalendarCell, 7>, 6>& cells, int day, int firstWeekday) {
    const GridPlace p = CalculaPosicion(day, firstWeekday);
    return cells[static_cast<std::size_t>(p.week - 1)][static_cast<std::size_t>(p.column - 1)];
}

} // namespace

CalendarCell& CalendarMonth::cell(int day) {
    return cellAt(cells, day, firstWeekday());
}

const CalendarCell& CalendarMonth::cell(int day) const {
    // The const overload reuses the non-const lookup.
    return const_cast<CalendarMonth*>(this)->cell(day);
}

int CalendarMonth::firstWeekday() const {
    // 1 is Monday and 7 is Sunday, so grid column 1 is Monday.
    return QDate(year, month, 1).dayOfWeek();
}

int CalendarMonth::days() const {
    return QDate(year, month, 1).daysInMonth();
}

QString monthName(int month) {
    static const QStringList names = {
        QStringLiteral("Enero"),   QStringLiteral("Febrero"),   QStringLiteral("Marzo"),
        QStringLiteral("Abril"),   QStringLiteral("Mayo"),      QStringLiteral("Junio"),
        QStringLiteral("Julio"),   QStringLiteral("Agosto"),    QStringLiteral("Septiembre"),
        QStringLiteral("Octubre"), QStringLiteral("Noviembre"), QStringLiteral("Diciembre")};
    // A month outside 1 to 12 yields an empty string.
    return month >= 1 && month <= 12 ? names.at(month - 1) : QString();
}

const QStringList& weekdayHeaders() {
    static const QStringList headers = {QStringLiteral("Lu"), QStringLiteral("Ma"), QStringLiteral("Mi"),
                                        QStringLiteral("Ju"), QStringLiteral("Vi"), QStringLiteral("Sa"),
                                        QStringLiteral("Do")};
    return headers;
}

QString monthCaption(int year, int month) {
    return monthName(month) + u' ' + QString::number(year);
}

QString dayScheduleCaption(const QDate& date) {
    // The Spanish locale makes the weekday and month names come out in Spanish, after the word
    // "Horario".
    return QStringLiteral("Horario ") +
           QLocale(QLocale::Spanish, QLocale::Spain).toString(date, QStringLiteral("dddd d MMMM yyyy"));
}

CalendarMonth InitMes(int year, int month, const QDate& today) {
    CalendarMonth m;
    m.year = year;
    m.month = month;
    for (auto& week : m.cells)
        for (std::size_t column = 0; column < 7; ++column)
            week[column].font = column >= 5 ? calendarcolour::kRed : calendarcolour::kBlack;
    // Only the cells of real days get a day number.
    for (int day = 1; day <= m.days(); ++day)
        m.cell(day).day = day;
    if (today.year() == year && today.month() == month)
        m.cell(today.day()).font = calendarcolour::kTodayFont;
    return m;
}

CalendarMonth holidayMonthView(int year, int month, const QDate& today, const Holidays& holidays) {
    CalendarMonth m = InitMes(year, month, today);
    for (int day = 1; day <= m.days(); ++day)
        if (holidays.contains(QDate(year, month, day))) {
            CalendarCell& c = m.cell(day);
            c.background = calendarcolour::kRed;
            c.font = calendarcolour::kWhite;
        }
    return m;
}

SetupMonth setupMonthView(int year, int month, const QDate& today, const FixedSchedule& schedule,
                          const Holidays& holidays, const ExceptionsByDate& exceptions) {
    // The periods start empty and are filled only from consulting weekdays and "S" exceptions.
    SetupMonth out{InitMes(year, month, today), emptyMonth(year, month)};
    CalendarMonth& view = out.view;
    if (schedule.any())
        for (int day = 1; day <= view.days(); ++day) {
            const WeekdaySchedule& weekday = schedule.weekday(QDate(year, month, day).dayOfWeek());
            if (!weekday.consults)
                continue;
            CalendarCell& c = view.cell(day);
            c.tag = kTagFijo;
            c.background = calendarcolour::kYellow;
            out.periods.dia(day).setMorning(weekday.morning);
            out.periods.dia(day).setAfternoon(weekday.afternoon);
        }
    // Holidays come after the fixed weekdays. A holiday on a consulting weekday gets the holiday
    // tag and colours, but its fixed periods stay in out.periods, as in HorarioDelDia.
    for (int day = 1; day <= view.days(); ++day)
        if (holidays.contains(QDate(year, month, day))) {
            CalendarCell& c = view.cell(day);
            c.tag = kTagFestivo;
            c.background = calendarcolour::kRed;
            c.font = calendarcolour::kWhite;
        }
    // Exceptions are applied last, so they override both layers. Rows of other months are skipped,
    // so passing every exception of the agenda is fine. An "N" row leaves any fixed periods
    // already in place.
    for (const auto& [date, e] : exceptions) {
        if (e.fecha.year() != year || e.fecha.month() != month)
            continue;
        CalendarCell& c = view.cell(e.fecha.day());
        c.tag = e.viene ? QStringLiteral("S") : QStringLiteral("N");
        c.rowId = e.id;
        c.background = e.viene ? calendarcolour::kGreen : calendarcolour::kOrange;
        c.font = calendarcolour::kBlack;
        if (e.viene) {
            out.periods.dia(e.fecha.day()).setMorning(e.morning);
            out.periods.dia(e.fecha.day()).setAfternoon(e.afternoon);
        }
    }
    return out;
}

// Any tag other than the four known ones, such as an untagged day, gets the same entries as a
// holiday.
DayMenuOptions dayMenuFor(const QString& tag) {
    if (tag == kTagFijo)
        return {true, true, false, false};
    if (tag == kTagFestivo)
        return {false, false, true, false};
    if (tag == u"S")
        return {false, true, false, true};
    if (tag == u"N")
        return {false, false, false, true};
    return {false, false, true, false};
}

bool tagShowsSchedule(const QString& tag) {
    return tag == kTagFijo || tag == u"S";
}

ExceptionEditProblem checkExceptionEdit(const QDate& from, const QDate& to, bool viene, const Period& morning,
                                        const Period& afternoon) {
    if (to < from)
        return ExceptionEditProblem::HastaBeforeDesde;
    // A consulting exception needs at least one period; both periods at midnight count as no
    // times. The same date for from and to is accepted.
    if (viene && morning.atMidnight() && afternoon.atMidnight())
        return ExceptionEditProblem::NoTimes;
    return ExceptionEditProblem::None;
}

QString exceptionEditMessage(ExceptionEditProblem problem) {
    switch (problem) {
    case ExceptionEditProblem::HastaBeforeDesde:
        return QStringLiteral("La fecha final no puede ser anterior a la fecha inicial.");
    case ExceptionEditProblem::NoTimes:
        return QStringLiteral("No ha introducido el horario de consulta.");
    case ExceptionEditProblem::None:
        break;
    }
    return {};
}

bool mayChangeAgendaUsers(int user, const TpvConfig& config) {
    // User -1 is always allowed, whatever the configuration says.
    return user == -1 || config.AgendaPermisoUsuarios;
}

bool mayChangeAgendaSchedules(int user, const TpvConfig& config) {
    return user == -1 || config.AgendaPermisoHorarios;
}

std::optional<QString> blockingTextProblem(const QString& text) {
    // The length is counted after trimming, so surrounding whitespace does not count. A text of
    // exactly kBlockingTextMax characters passes.
    if (text.trimmed().size() <= kBlockingTextMax)
        return std::nullopt;
    return QStringLiteral("El texto no puede tener más de %1 caracteres.").arg(kBlockingTextMax);
}

} // namespace pv
