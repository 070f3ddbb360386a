#pragma once

#include "platform/report/reporttemplate.h"

#include <QString>

namespace pv {

// The three templates a new installation starts with, as the program builds them. Users may
// change the files with the designer; an existing file is never overwritten.
inline const QString kVisitLabelFile = QStringLiteral("EtiquetaVisita.fr3");
inline const QString kPatientLabelFile = QStringLiteral("EtiquetaPaciente.fr3");
inline const QString kAppointmentFile = QStringLiteral("Cita.fr3");

report::ReportTemplate visitLabelTemplate();
report::ReportTemplate patientLabelTemplate();
// A4 in two identical halves; variables "paciente", "dia", "hora", "agenda" and the picture
// "logo" (the practice's logo, as image bytes).
report::ReportTemplate appointmentTemplate();

// Writes each missing default template into `folder` (ending with a delimiter). A file that
// cannot be written is reported and the others are still written.
void writeMissingDefaultTemplates(const QString& folder);

} // namespace pv
