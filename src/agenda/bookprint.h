#pragma once

#include "agenda/daylist.h"
#include "platform/report/reportdata.h"
#include "platform/report/reporttemplate.h"

#include <QDate>
#include <memory>
#include <optional>

namespace pv {

// A date as the book writes it out: "lunes 14 diciembre 2026".
QString longDate(const QDate& date);

// "Imprimir Dia": the practice's logo, the agenda and the day ([agenda], [dia]) and the
// agenda's observations ([obs]) at the top, then a line per line of the day list (data set
// "Citas") with its reason and observations under it when it has them, and the page numbers and
// the moment it was printed at the foot.
report::ReportTemplate dayListTemplate();
std::unique_ptr<report::MemoryTable> dayListRows(const DayList& day);

// What the reminder sheet ("Cita.fr3") is given for a line: the appointment that owns it (a
// continuation line gives its appointment's), or nullopt on a line without one.
struct ReminderValues {
    QString agenda;
    QString dia;
    QString hora;
    QString paciente;
};
std::optional<ReminderValues> reminderFor(const DayList& day, int line, const QDate& date,
                                          const QString& agenda);

} // namespace pv
