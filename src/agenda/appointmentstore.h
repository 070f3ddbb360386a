#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace pv {

class Tdm;

// What the form needs of a patient to link an appointment to the file.
struct PatientForAppointment {
    QString nombre, app1, app2, movil, telefono, email;
    int seguro = 0;
    bool desactivado = false;
    bool lopdno = false;
};

// An appointment row as the form edits it.
struct AppointmentRow {
    int id = 0; // 0: not saved yet
    int idagenda = 0;
    QDate fecha;
    QString horaini; // "09"
    QString minini;  // "30"
    int historia = 0;
    QString nombre, app1, app2;
    QString movil, telefono;
    QString obs;
    QString primera = QStringLiteral(".");
    int seguro = 0;
    int tiempo = 0;
    int smsEnviado = 0;
    int emailEnviado = 0;
    QString email;
    QString motivoc;
    int usrins = 0;
    QDateTime fecins;
    int usrmod = 0;
    QDateTime fecmod;
    // The patient asked for the cancellation of their data and the user is not the administrator.
    bool patientHidden = false;

    QString hora() const { return horaini + u':' + minini; }
    QString displayName() const;
    // The name the lists show this user: the display name, or the mark of a patient who asked for
    // the cancellation of their data.
    QString shownName() const;
    // Links the patient: their names always; their phones, e-mail (in lower case) and insurer where
    // the appointment has none. A file's e-mail that is not an address is left out: false then.
    bool takePatient(int patientHistoria, const PatientForAppointment& patient);
    bool operator==(const AppointmentRow&) const = default;
};

// The note of a patient's e-mail left out of an appointment because it is not an address.
QString emailLeftOutNote(const QString& fileEmail);

// A hit of the appointment search.
struct AppointmentHit {
    int id = 0;
    int idagenda = 0;
    QDate fecha;
    QString hora;
    QString paciente;
    QString agenda;
};

// A slot that another workstation (or tab) booked since the day was read.
struct SlotTaken : std::exception {
    const char* what() const noexcept override { return "slot taken"; }
};

// The appointments' reads and writes, each write one unit of work with its web-agenda queue rows.
// A write that finds the appointment changed or deleted elsewhere since it was read throws
// fb::RowChangedElsewhere and writes nothing.
class AppointmentStore {
public:
    explicit AppointmentStore(Tdm& dm);

    std::optional<AppointmentRow> read(int id);
    bool slotFree(int agenda, const QDate& date, const QString& hora);

    // A new appointment (USRINS/FECINS stamped); on a slot of the schedule (`checkSlot`) it is
    // refused with SlotTaken when the slot was booked meanwhile. Its number.
    int insert(AppointmentRow row, bool checkSlot, bool queueWeb);
    // The form's changes (USRMOD/FECMOD stamped), only where the row still holds what was read.
    void update(const AppointmentRow& before, AppointmentRow after, bool queueWeb);
    // Marks that an SMS was sent for the appointment (SMSENVIADO 1) when it was not marked yet:
    // a mark, like the day's reminders leave, not a change of the appointment's data. Whether it
    // was marked now.
    bool markSmsSent(int id);
    // The same mark on every appointment a day's reminders reached, as one unit of work: all
    // marked, or none. An appointment deleted meanwhile is passed over.
    void markSmsSent(const std::vector<int>& ids);
    // Sets a duration that was never set (TIEMPO 0).
    void setDurationIfUnset(int id, int tiempo);
    // Deletes an appointment that is still as the day list shows it, with its e-mail log.
    void remove(const AppointmentRow& shown, bool queueWeb);
    // Moves an appointment (cut and paste) as one unit of work; the queue rows of both agendas
    // with it. Refused when it moved or vanished since it was cut, or when the target slot holds
    // another appointment.
    void move(const AppointmentRow& cut, int agenda, const QDate& date, const QString& hora, int tiempo,
              bool queueSource, bool queueTarget);

    std::optional<PatientForAppointment> patient(int historia);
    // The insurer's warning period and the patient's last visit with the practitioner.
    int agdias(int seguro);
    QDate lastVisit(int historia, int agenda);

    // Appointments whose names hold every word, whatever its case and accents, in the agendas given
    // (or one), from today on or all; by date and time. Those of a patient who asked for the
    // cancellation of their data are found only by the administrator.
    std::vector<AppointmentHit> search(const std::vector<int>& agendas, int agenda, const QStringList& words,
                                       bool fromToday, const QDate& today);
    // A day's appointments of an agenda by time (the visit screen's picker).
    std::vector<AppointmentRow> dayByTime(int agenda, const QDate& date);
    // Insurers by name, and user names by number.
    std::vector<std::pair<int, QString>> insurers();
    QString userName(int id);

private:
    Tdm& dm_;
};

} // namespace pv
