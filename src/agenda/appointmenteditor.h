#pragma once

#include "agenda/appointmentstore.h"

#include <QString>
#include <optional>
#include <vector>

namespace pv {

// The appointment form without its widgets: the row being entered or changed, the patient
// linked to it, the checks before saving and the save itself (one unit of work).
class AppointmentEditor {
public:
    // A new appointment (`row.id` 0) or an existing one as read; `outOfSchedule` lets the date and
    // time be typed; `durations` are those the slot offers.
    AppointmentEditor(AppointmentStore& store, AppointmentRow row, bool outOfSchedule,
                      std::vector<int> durations);

    AppointmentRow& row() { return row_; }
    const AppointmentRow& row() const { return row_; }
    bool isNew() const { return before_.id == 0; }
    bool outOfSchedule() const { return outOfSchedule_; }
    const std::vector<int>& durations() const { return durations_; }
    // "Nueva cita", "Modificando cita fuera de horario"…
    QString caption() const;
    // "14/12/2026 09:00 DR. GIL", or empty.
    QString created();
    QString modified();

    // Leaving "Historia": links the typed record number; the message when it cannot be linked.
    enum class Link { Linked, Empty, NotFound, Deactivated, ConsentWithdrawn };
    Link linkPatient(int historia);
    static QString linkMessage(Link link);
    // A patient chosen from a search: the telephones and insurer are the file's.
    Link choosePatient(int historia);
    // Why the linked patient's e-mail was not put in the appointment, or empty.
    const QString& emailNote() const { return emailNote_; }

    // The first reason not to save, or empty.
    QString problem() const;
    // The warning of a visit too soon after the last one, when there is one.
    std::optional<QString> secondVisitWarning();
    // After an SMS went out for the saved appointment: its mark, stored when the appointment was
    // read without it (SMSENVIADO 1, a unit of work of its own). Whether it was unmarked.
    bool markSmsSent();
    // Saves; the appointment's number. Throws SlotTaken / fb::RowChangedElsewhere / fb::Error.
    int save(bool queueWeb);

private:
    AppointmentStore& store_;
    AppointmentRow before_;
    AppointmentRow row_;
    bool outOfSchedule_;
    std::vector<int> durations_;
    QString emailNote_;
};

} // namespace pv
