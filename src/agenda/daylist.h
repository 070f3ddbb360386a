#pragma once

#include "agenda/agendaday.h"

#include <QString>
#include <vector>

namespace pv {

// An appointment as the day list reads it: its APUNTES row with its insurer's name and colour.
struct Appointment {
    int id = 0;
    QString horaini; // "08"
    QString minini;  // "05"
    int historia = 0;
    QString nombre, app1, app2;
    QString movil, telefono;
    QString obs;
    QString primera;
    int seguro = 0;
    int tiempo = 0;
    int smsEnviado = 0;
    int emailEnviado = 0;
    QString motivoc;
    QString nomSeguro;
    qint64 colorSeguro = 0; // a Windows colour value; 0 none

    // "HH:MM"
    QString hora() const { return horaini.trimmed() + u':' + minini.trimmed(); }
};

// One line of the day list. ID 0 is a free slot, -1 the separator between morning and afternoon,
// and otherwise the appointment it shows (on its continuation lines too).
struct DayLine {
    int id = 0;
    QString hora;
    QString texto;
    QString telefono;
    QString movil;
    QString obs;
    QString primera;
    int seguro = 0;
    int smsEnviado = 0;
    QChar manTar;      // 'M' morning, 'T' afternoon, 'X' the separator
    int intervalo = 0; // minutes the line stands for
    int tiempo = 0;
    QString descolocao; // "N" on the slot grid, "S" displaced or out of schedule, empty otherwise
    QString calcSeguro;
    qint64 colorSeguro = 0;
    int historia = 0;
    int emailEnviado = 0;
    QString motivoc;

    bool isSeparator() const { return id == -1; }
    bool isFree() const { return texto.isEmpty() && id != -1; }
    // The "!" mark: displaced, out of schedule, or a second appointment above a taken slot.
    bool marked() const { return !isSeparator() && descolocao != u"N"; }
    bool operator==(const DayLine&) const = default;
};

inline const QString kContinuationText = QStringLiteral("* * * * *");

// A day's list: a line per slot of the day's schedule (none when the agenda does not consult
// that day), the separator between morning and afternoon, and the appointments in their slots,
// spread over the following slots as long as they last; an appointment whose time is no slot of
// the day's schedule (moved schedule, out-of-schedule entry) goes between the slots by its time.
struct DayList {
    std::vector<DayLine> lines;
    // Some appointment's time does not match the day's current schedule.
    bool displaced = false;
};
DayList CargaApuntes(const TDatosDia& day, const std::vector<Appointment>& appointments);

// Minutes from one "HH:MM" to another.
int minutesBetween(const QString& from, const QString& to);

} // namespace pv
