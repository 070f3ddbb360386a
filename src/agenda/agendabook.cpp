/*
 * Keeps one appointment-book tab's state apart from its widgets: the user's agendas, the chosen
 * agenda's schedule and the values derived from it, the month on screen, and the shown day with
 * its list and its own state. While no agenda is chosen (agenda_ 0), showMonth builds an empty
 * month marked only with holidays, and refresh, ActualizaNumVisitas and both searches do nothing.
 * The month on screen and the shown day may belong to different months, so shownState_ is kept
 * apart from month_. Both searches go through walk, which computes each later day's state, reads
 * appointments a month at a time and moves the shown day to the first hit.
 */
#include "agenda/agendabook.h"

#include "platform/runtime/clock.h"

#include <algorithm>

namespace pv {

// Starts on today's month with no agenda: an empty month, today as the shown day and today's empty
// cell as its state.
AgendaBook::AgendaBook(Tdm& dm, QString webAgendaUrl)
    : agendas_(dm), store_(dm), webAgendaUrl_(std::move(webAgendaUrl)) {
    const QDate today = clock().now().date();
    month_ = emptyMonth(today.year(), today.month());
    shownDay_ = today;
    shownState_ = month_.dia(today.day());
}

void AgendaBook::loadAgendas(int user) {
    // Replaces the list only; agenda_ and everything derived from it stay as they were, even when
    // the new list lacks that agenda.
    list_ = agendas_.agendasOf(user);
}

// A linear search of the loaded list; the result is empty when no agenda is chosen or the chosen
// id is not in the list.
QString AgendaBook::agendaName() const {
    for (const AgendaEntry& a : list_)
        if (a.id == agenda_)
            return a.name;
    return {};
}

bool AgendaBook::selectAgenda(int id, const QDate& date) {
    // A rejected id leaves the previous agenda and all its derived state untouched.
    if (std::none_of(list_.begin(), list_.end(), [id](const AgendaEntry& a) { return a.id == id; }))
        return false;
    agenda_ = id;
    schedule_ = agendas_.storedSchedule(id);
    const QDate today = clock().now().date();
    // The schedule, holidays and exceptions just read serve both the next consultation date and
    // the durations of the advanced search.
    ExceptionsByDate coming = agendas_.exceptionsFrom(id, today);
    // Uses the full set of exceptions from today; it is cut to 90 days only afterwards. When there
    // is no next date, hasConsultation_ is false and firstConsultation_ falls back to today.
    const std::optional<QDate> next = PrimeraConsulta(schedule_, today, agendas_.holidaysFrom(today), coming);
    hasConsultation_ = next.has_value();
    firstConsultation_ = next.value_or(today);
    webSynced_ = store_.webAccount(id).synchronised(webAgendaUrl_);
    observations_ = agendas_.observations(id);
    // Only the coming 90 days' exceptions count for the durations.
    coming.erase(coming.upper_bound(today.addDays(90)), coming.end());
    durations_ = durationChoices(schedule_, coming);
    // A default (invalid) date shows the first consultation date.
    const QDate shown = date.isValid() ? date : firstConsultation_;
    showMonth(shown.year(), shown.month());
    // The month was just read, so CargaApuntes only sets the shown day, its state and its list.
    CargaApuntes(shown);
    return true;
}

void AgendaBook::showMonth(int year, int month) {
    // Without an agenda the month comes from emptyMonth, and only the holiday flags are filled in,
    // so the calendar still marks holidays.
    month_ = agenda_ != 0 ? agendas_.month(agenda_, year, month) : emptyMonth(year, month);
    if (agenda_ == 0) {
        const Holidays holidays = agendas_.holidays(year, month);
        for (int day = 1; day <= month_.days(); ++day)
            month_.dia(day).Festivo = holidays.contains(QDate(year, month, day));
    }
}

void AgendaBook::CargaApuntes(const QDate& date) {
    // The month is read again only when the date lies in another month; a day inside the shown
    // month keeps the counts already read.
    if (date.year() != month_.Ano || date.month() != month_.Mes)
        showMonth(date.year(), date.month());
    shownDay_ = date;
    shownState_ = month_.dia(date.day());
    day_ = agenda_ != 0 ? pv::CargaApuntes(shownState_, store_.dayAppointments(agenda_, date)) : DayList{};
}

void AgendaBook::refresh() {
    if (agenda_ == 0)
        return;
    // The whole month on screen (bookings, schedules and holidays changed elsewhere on any of its
    // days), which the receptionist may have moved to away from the shown day's.
    showMonth(month_.Ano, month_.Mes);
    const bool dayInMonth = shownDay_.year() == month_.Ano && shownDay_.month() == month_.Mes;
    // When the month on screen is another one, the shown day's month is read separately just to
    // take that one cell; for example, shown day 28 February with March on screen reads February
    // for day 28.
    shownState_ = dayInMonth
                      ? month_.dia(shownDay_.day())
                      : agendas_.month(agenda_, shownDay_.year(), shownDay_.month()).dia(shownDay_.day());
    day_ = pv::CargaApuntes(shownState_, store_.dayAppointments(agenda_, shownDay_));
}

void AgendaBook::ActualizaNumVisitas(const QDate& date) {
    if (agenda_ == 0)
        return;
    const bool inMonth = date.year() == month_.Ano && date.month() == month_.Mes;
    // A date outside the month on screen that is not the shown day has nothing on screen to
    // recount, so no query is made.
    if (!inMonth && date != shownDay_)
        return;
    const int count = store_.countDay(agenda_, date);
    if (inMonth)
        month_.dia(date.day()).NumVisitas = count;
    if (date == shownDay_)
        shownState_.NumVisitas = count;
}

TDatosDia AgendaBook::dayState(const QDate& date, const Holidays& holidays,
                               const ExceptionsByDate& exceptions) const {
    // Computes the state from the fixed schedule, holidays and exceptions rather than from a month
    // read from the store, so walk can evaluate days beyond the month on screen.
    return HorarioDelDia(schedule_, date, holidays, exceptions);
}

std::optional<int> AgendaBook::walk(const QDate& after, const std::function<bool(const TDatosDia&)>& wanted,
                                    const std::function<std::optional<int>(const DayList&)>& inDay) {
    // The reach is kSearchDays days after `after`, counting the last one.
    const QDate last = after.addDays(kSearchDays);
    const Holidays holidays = agendas_.holidaysFrom(after.addDays(1));
    const ExceptionsByDate exceptions = agendas_.exceptionsFrom(agenda_, after.addDays(1));
    // The appointments are read a month at a time as the walk reaches it.
    std::map<QDate, std::vector<Appointment>> booked;
    // Starting at `after` makes the first wanted day trigger a read.
    QDate readTo = after;
    for (QDate d = after.addDays(1); d <= last; d = d.addDays(1)) {
        const TDatosDia state = dayState(d, holidays, exceptions);
        if (!wanted(state))
            continue;
        // A wanted day past what has been read starts a new read from that day to one month later
        // (capped at last), replacing the map. From a first wanted day of 11 January this covers
        // 11 January to 11 February, and 12 February triggers the next read. Days that `wanted`
        // rejects never cause a read.
        if (d > readTo) {
            readTo = std::min(last, d.addMonths(1));
            booked = store_.appointmentsBetween(agenda_, d, readTo);
        }
        const auto found = booked.find(d);
        const DayList list =
            pv::CargaApuntes(state, found == booked.end() ? std::vector<Appointment>{} : found->second);
        if (const std::optional<int> line = inDay(list)) {
            // On a hit the month on screen changes only when the hit lies in another month; the
            // shown state is the computed one, not the month's cell.
            if (d.year() != month_.Ano || d.month() != month_.Mes)
                showMonth(d.year(), d.month());
            shownDay_ = d;
            shownState_ = state;
            day_ = list;
            return line;
        }
    }
    // With no hit, the shown day, month and list stay as they were.
    return std::nullopt;
}

std::optional<int> AgendaBook::ProximoHueco(int fromLine) {
    if (agenda_ == 0)
        return std::nullopt;
    if (const std::optional<int> here = firstFreeLine(day_, fromLine + 1))
        return here;
    // Then walks the days after the shown day on which the agenda consults, taking the first free
    // line from the top of each.
    return walk(
        shownDay_, [](const TDatosDia& d) { return d.Trabaja; },
        [](const DayList& list) { return firstFreeLine(list, 0); });
}

std::optional<int> AgendaBook::busquedaAvanzada(const SearchCriteria& criteria, bool next, int fromLine) {
    if (agenda_ == 0)
        return std::nullopt;
    const auto inDay = [&criteria](const DayList& list) { return findRoomInDay(list, 0, criteria); };
    const auto wanted = [&criteria](const TDatosDia& d) { return dayQualifies(d, criteria); };
    if (next) {
        // The shown day is tried only when its own state meets the criteria, and then only from
        // the line after fromLine.
        if (dayQualifies(shownState_, criteria))
            if (const std::optional<int> here = findRoomInDay(day_, fromLine + 1, criteria))
                return here;
        return walk(shownDay_, wanted, inDay);
    }
    // Starting the walk one day before criteria.from makes criteria.from the first day examined;
    // this path ignores fromLine and the shown day.
    return walk(criteria.from.addDays(-1), wanted, inDay);
}

} // namespace pv
