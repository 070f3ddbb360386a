/*
 * Holds two copies of one appointment: `before_`, as it was read, and `row_`, the one the form
 * edits. `caption`, `created` and `modified` describe `before_`. `linkPatient` and `choosePatient`
 * fill `row_` from the patient's file through the store. `problem` checks `row_` before saving,
 * and `save` normalises `row_` and then inserts it or passes both copies to the store's update.
 * That update compares `before_` with the stored row, so `before_` must keep matching what was
 * read, which is why `markSmsSent` writes the mark into both copies.
 */
#include "agenda/appointmenteditor.h"

#include "agenda/appointmentrules.h"
#include "config/runstate.h"
#include "patients/patientrules.h"

namespace pv {

// `before_` copies `row` before `row_` moves from it; this relies on `before_` being declared
// ahead of `row_` in the class.
AppointmentEditor::AppointmentEditor(AppointmentStore& store, AppointmentRow row, bool outOfSchedule,
                                     std::vector<int> durations)
    : store_(store), before_(row), row_(std::move(row)), outOfSchedule_(outOfSchedule),
      durations_(std::move(durations)) {}

QString AppointmentEditor::caption() const {
    if (isNew())
        return outOfSchedule_ ? QStringLiteral("Nueva cita fuera de horario") : QStringLiteral("Nueva cita");
    return outOfSchedule_ ? QStringLiteral("Modificando cita fuera de horario")
                          : QStringLiteral("Modificando cita");
}

// Built from `before_`, so edits in the form never change it. A new appointment or one with no
// insertion time gives an empty string.
QString AppointmentEditor::created() {
    if (isNew() || !before_.fecins.isValid())
        return {};
    return before_.fecins.toString(QStringLiteral("dd/MM/yyyy HH:mm")) + u' ' +
           store_.userName(before_.usrins);
}

QString AppointmentEditor::modified() {
    if (isNew())
        return {};
    if (!before_.fecmod.isValid())
        return QStringLiteral("Sin modificación");
    return before_.fecmod.toString(QStringLiteral("dd/MM/yyyy HH:mm")) + u' ' +
           store_.userName(before_.usrmod);
}

// The checks run in order: not found, deactivated, consent withdrawn. On any refusal `row_` and
// `emailNote_` stay as they were. An empty or non-positive record number changes nothing except
// marking a new appointment as a first visit.
AppointmentEditor::Link AppointmentEditor::linkPatient(int historia) {
    if (historia <= 0) {
        if (isNew())
            row_.primera = QStringLiteral("S"); // a patient without a file is a first visit
        return Link::Empty;
    }
    const std::optional<PatientForAppointment> p = store_.patient(historia);
    if (!p)
        return Link::NotFound;
    if (p->desactivado)
        return Link::Deactivated;
    if (p->lopdno)
        return Link::ConsentWithdrawn;
    // `takePatient` returns false only when the appointment has no e-mail and the file's address
    // is invalid, so the note names that address; otherwise the note is cleared.
    emailNote_ = row_.takePatient(historia, *p) ? QString() : emailLeftOutNote(p->email);
    return Link::Linked;
}

QString AppointmentEditor::linkMessage(Link link) {
    switch (link) {
    case Link::NotFound:
        return QStringLiteral("Esta historia no existe.");
    case Link::Deactivated:
        return QStringLiteral("Este paciente está desactivado y no se puede utilizar.");
    case Link::ConsentWithdrawn:
        return QStringLiteral("Este paciente ha cancelado su autorización LOPD y no se puede utilizar.");
    case Link::Linked:
    case Link::Empty:
        break;
    }
    return {};
}

// `takePatient` fills only empty telephones and a zero insurer, so clearing them first makes it
// take the file's values. They stay cleared even if the link then fails.
AppointmentEditor::Link AppointmentEditor::choosePatient(int historia) {
    row_.telefono.clear();
    row_.movil.clear();
    row_.seguro = 0;
    return linkPatient(historia);
}

// Returns the first failing check: name, then time, then range, then e-mail. For example,
// `horaini` "25" passes the emptiness check but fails the range check.
QString AppointmentEditor::problem() const {
    if (row_.nombre.trimmed().isEmpty() && row_.app1.trimmed().isEmpty() && row_.app2.trimmed().isEmpty())
        return QStringLiteral("No se puede guardar una cita sin nombre de paciente.") + blankLine() +
               QStringLiteral("Introduzca el nombre o clique el botón \"Salir\".");
    if (row_.horaini.trimmed().isEmpty() || row_.minini.trimmed().isEmpty())
        return QStringLiteral("No se puede guardar una cita sin hora o minutos.") + blankLine() +
               QStringLiteral("Introduzca una hora o clique el botón \"Salir\".");
    const int hour = row_.horaini.toInt();
    const int minute = row_.minini.toInt();
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return QStringLiteral("La hora de la cita no es válida.");
    // An address typed is checked; one the appointment already held is kept as it is and never
    // stands in the way of a change.
    if (row_.email.trimmed() != before_.email.trimmed())
        return emailAddressProblem(row_.email);
    return {};
}

// No warning without a linked patient or when the insurer's `agdias` is zero or less. The last
// visit is looked up with the appointment's agenda id as the practitioner.
std::optional<QString> AppointmentEditor::secondVisitWarning() {
    if (row_.historia <= 0)
        return std::nullopt;
    const int days = store_.agdias(row_.seguro);
    if (days <= 0)
        return std::nullopt;
    return pv::secondVisitWarning(store_.lastVisit(row_.historia, row_.idagenda), row_.fecha, days);
}

// Returns false for an unsaved appointment or one read already marked. The store's update runs in
// its own unit of work, before any save.
bool AppointmentEditor::markSmsSent() {
    if (isNew() || before_.smsEnviado != 0)
        return false;
    store_.markSmsSent(before_.id);
    // Read and edited alike now hold the mark, so a later save does not take it for a change.
    before_.smsEnviado = row_.smsEnviado = 1;
    return true;
}

// Pads the time fields to two digits, so "7" becomes "07". Out-of-schedule appointments are
// inserted without the taken-slot check; an existing one returns the id it was read with.
int AppointmentEditor::save(bool queueWeb) {
    row_.horaini = QStringLiteral("%1").arg(row_.horaini.toInt(), 2, 10, QLatin1Char('0'));
    row_.minini = QStringLiteral("%1").arg(row_.minini.toInt(), 2, 10, QLatin1Char('0'));
    row_.email = row_.email.trimmed().toLower();
    if (isNew())
        return store_.insert(row_, !outOfSchedule_, queueWeb);
    store_.update(before_, row_, queueWeb);
    return before_.id;
}

} // namespace pv
