#pragma once

#include "agenda/agendastore.h"
#include "agenda/bookrules.h"
#include "agenda/bookstore.h"

#include <QDate>
#include <functional>
#include <optional>

namespace pv {

// One tab of the appointment book without its widgets: the agendas the user may open, the chosen
// one with its schedule, the shown month (each day's state and appointment count), the shown day
// and its list, and the searches for free room.
class AgendaBook {
public:
    // The searches walk at most this far ahead before saying there is no room.
    static constexpr int kSearchDays = 2 * 366;

    AgendaBook(Tdm& dm, QString webAgendaUrl);

    AgendaStore& agendaStore() { return agendas_; }
    BookStore& store() { return store_; }

    void loadAgendas(int user);
    const std::vector<AgendaEntry>& agendaList() const { return list_; }
    // Chooses an agenda and shows `date`, or its next consultation date; false when the agenda
    // is not in the user's list.
    bool selectAgenda(int id, const QDate& date = {});
    int agenda() const { return agenda_; }
    QString agendaName() const;
    bool swHorarioFijo() const { return schedule_.any(); }
    // The next consultation date from today, or today when the agenda has none.
    QDate FechaPrimeraConsulta() const { return firstConsultation_; }
    bool hasConsultationDay() const { return hasConsultation_; }
    bool swMedicoWagenda() const { return webSynced_; }
    QString agendaObservations() const { return observations_; }
    const QStringList& durations() const { return durations_; }

    // Reads a month's states and counts, leaving the day list (and the shown day) as it is: the
    // month on screen may be another than the shown day's.
    void showMonth(int year, int month);
    // Builds a day's list (and its month when it is another).
    void CargaApuntes(const QDate& date);
    // Reads the month on screen and the shown day again, whichever month the day belongs to: what
    // other workstations booked or changed since.
    void refresh();
    // Recounts one day of the shown month.
    void ActualizaNumVisitas(const QDate& date);

    const TagCalendario& month() const { return month_; }
    const DayList& day() const { return day_; }
    QDate shownDay() const { return shownDay_; }
    // The shown day's own state (consultation, periods, count), also while the month on screen is
    // another one.
    const TDatosDia& shownDayState() const { return shownState_; }

    // "Próximo Hueco": the first free line after `fromLine` in the shown day, else in the next
    // consultation days; the shown day moves to it. nullopt when there is none within the search's
    // reach.
    std::optional<int> ProximoHueco(int fromLine);
    // The advanced search: from the criteria's date, or (`next`) on from the line after `fromLine`
    // of the shown day. The shown day moves to the hit.
    std::optional<int> busquedaAvanzada(const SearchCriteria& criteria, bool next, int fromLine);

private:
    TDatosDia dayState(const QDate& date, const Holidays& holidays, const ExceptionsByDate& exceptions) const;
    // Walks the days after `after` whose state `wanted` accepts, each with its list, up to the
    // search's reach; the first line `inDay` finds.
    std::optional<int> walk(const QDate& after, const std::function<bool(const TDatosDia&)>& wanted,
                            const std::function<std::optional<int>(const DayList&)>& inDay);

    AgendaStore agendas_;
    BookStore store_;
    QString webAgendaUrl_;
    std::vector<AgendaEntry> list_;
    int agenda_ = 0;
    FixedSchedule schedule_;
    QDate firstConsultation_;
    bool hasConsultation_ = false;
    bool webSynced_ = false;
    QString observations_;
    QStringList durations_;
    TagCalendario month_;
    DayList day_;
    QDate shownDay_;
    TDatosDia shownState_;
};

} // namespace pv
