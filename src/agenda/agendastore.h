#pragma once

#include "agenda/agendaschedule.h"

#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace pv {

class Tdm;
namespace fb {
class DataSet;
class Transaction;
} // namespace fb

// An agenda as the lists show it: its number (its owner's in MEDICOS) and its display name.
struct AgendaEntry {
    int id = 0;
    QString name;
    QString tipo; // "M" a practitioner's, "G" one that belongs to no practitioner
};

// Which owners the list of agendas shows.
enum class AgendaOwnerFilter { Medicos, Otras, Todas };

// A statement with its bound values.
struct BoundSql {
    QString sql;
    std::map<QString, QVariant> params;
};
// The agendas a user may open (every one for the administrator, -1), by name as CALCNOMBRE; the
// user's number is bound.
BoundSql SqlAgendasUsuario(int user);

// What the agenda set-up reads and writes, each write a unit of work. Reads go through the data
// module's read-only transaction and see what other workstations committed. A write that meets
// a row another workstation changed or deleted since it was read throws fb::RowChangedElsewhere
// and writes nothing.
class AgendaStore {
public:
    explicit AgendaStore(Tdm& dm);
    ~AgendaStore();

    std::vector<AgendaEntry> agendasOf(int user);

    // The fixed schedule and observations, read into the store's row of the agenda.
    FixedSchedule fixedSchedule(int agenda);
    QString observations(int agenda);
    // The schedule as stored now, for what only shows it: not the starting point of a save.
    FixedSchedule storedSchedule(int agenda);
    // Writes what changed of the fixed schedule since fixedSchedule() read it.
    void saveFixedSchedule(int agenda, const FixedSchedule& schedule);
    // Writes the observations, their trailing empty lines removed.
    void saveObservations(int agenda, const QString& text);

    // The holidays and an agenda's exceptions of a month, and from a date on.
    Holidays holidays(int year, int month);
    Holidays holidaysFrom(const QDate& from);
    ExceptionsByDate exceptions(int agenda, int year, int month);
    ExceptionsByDate exceptionsFrom(int agenda, const QDate& from);
    // The appointments of each day of a month, blocking texts left out.
    std::map<int, int> appointmentsPerDay(int agenda, int year, int month);
    // A month of the agenda: each day's effective schedule and appointment count.
    TagCalendario month(int agenda, int year, int month);
    std::optional<QDate> primeraConsulta(int agenda, const QDate& from);

    // The users who may be given access ("select * from medicos where activo='S' and tipo<>'G'
    // order by nombre") and those who have it.
    std::vector<std::pair<int, QString>> users();
    QSet<int> usersWithAccess(int agenda);
    // Gives and takes access as the user changed it since `before` was read: another
    // workstation's changes to other users stay.
    void saveUsers(int agenda, const QSet<int>& before, const QSet<int>& now);

    // An "N" exception on a date; fb::RowChangedElsewhere when the date got a row meanwhile.
    void addNoConsultation(int agenda, const QDate& date);
    void deleteException(const ScheduleException& row);
    // New periods for an existing "S" row, which keeps its VIENE.
    void updateException(const ScheduleException& row, const Period& morning, const Period& afternoon);
    // The exception editor's range: for each date from `from` to `to` whose weekday is ticked
    // (and, when `skipHolidays`, that is not a holiday), the agenda's row of the date is written
    // or added. One unit of work; the number of dates written. `progress` hears of each date
    // gone through (done, total).
    int saveExceptionRange(int agenda, const QDate& from, const QDate& to,
                           const std::array<bool, 7>& weekdays, bool viene, const Period& morning,
                           const Period& afternoon, bool skipHolidays,
                           const std::function<void(int, int)>& progress = {});

    // Makes a date a holiday, or no longer one, as `holiday` says; a date another workstation
    // already turned that way is left as it is.
    void setHoliday(const QDate& date, bool holiday);

    // The agendas' owners the list shows, by name: practitioners, other agendas or both.
    std::vector<AgendaEntry> agendaOwners(AgendaOwnerFilter filter);
    // Whether another active user or agenda than `except` goes by the name.
    bool nameTaken(const QString& name, int except = 0);

    // Agendas that belong to no practitioner ("Otras agendas").
    int createOtherAgenda(const QString& name);
    void renameAgenda(int id, const QString& before, const QString& name);
    // The agenda with its appointments, exceptions and access rows, and its MEDICOS row.
    void deleteAgenda(int id, const QString& name);

private:
    // The agenda's row in `slot`, read when it holds another agenda or none.
    fb::DataSet& agendaRow(std::unique_ptr<fb::DataSet>& slot, int agenda);
    // Posts the row's edit as a unit of work of its own.
    void postAlone(fb::DataSet& row);

    Tdm& dm_;
    // What the schedule's editor and the observations' editor last read, each the starting point
    // of its own save.
    std::unique_ptr<fb::DataSet> scheduleRead_;
    std::unique_ptr<fb::DataSet> observationsRead_;
};

// The columns of AGENDAS, for the data set that writes its row.
QStringList agendaColumns();

} // namespace pv
