/*
 * Builds and shows the appointment book's printouts: a list of the shown day from a template built
 * in code, and a reminder sheet for the selected appointment from a template file in the templates
 * folder, which PlantillaCitas opens for design. Both prints set named variables, prepare the
 * report and hand it to output, which writes a PDF when a PDF path is set and otherwise opens a
 * preview.
 */
#include "agenda/tfagenda.h"

#include "agenda/bookprint.h"
#include "common/defaulttemplates.h"
#include "common/templatedesign.h"
#include "platform/report/report.h"
#include "platform/runtime/uiservice.h"

// The book's prints: the day list, the reminder sheet of an appointment and its template.

namespace pv {

// Exporting takes precedence: with pdfOutput_ set, no preview window opens, and the title becomes
// the PDF's metadata title.
void TfAgenda::output(report::Report& printed, const QString& title) {
    if (!pdfOutput_.isEmpty()) {
        report::PdfMetadata metadata;
        metadata.title = title;
        printed.exportPdf(pdfOutput_, metadata);
        return;
    }
    printed.preview(this, report::PreviewOptions{true, true, title});
}

void TfAgenda::ImprimirDia() {
    // Agenda 0 means none is selected; the day list needs one for its name, day and rows.
    if (book_->agenda() == 0) {
        ui().info(QStringLiteral("Seleccione una agenda"));
        return;
    }
    report::Report printed;
    printed.setTemplate(dayListTemplate());
    // The surrounding spaces are part of the value, so an agenda named X prints as "  Agenda X  ".
    printed.setVariable(QStringLiteral("agenda"),
                        QStringLiteral("  Agenda ") + book_->agendaName() + QStringLiteral("  "));
    printed.setVariable(QStringLiteral("dia"),
                        QStringLiteral("  ") + longDate(book_->shownDay()) + QStringLiteral("  "));
    printed.setVariable(QStringLiteral("obs"), book_->agendaObservations().trimmed());
    printed.setVariable(QStringLiteral("logo"), book_->store().practiceLogo());
    printed.setDataSet(QStringLiteral("Citas"), dayListRows(book_->day()));
    printed.prepare();
    output(printed, QStringLiteral("Agenda del dia"));
}

void TfAgenda::ImprimirCita() {
    if (book_->agenda() == 0) {
        ui().info(QStringLiteral("Seleccione una agenda"));
        return;
    }
    // No value when the current line holds no appointment, which is reported as "select an
    // appointment".
    const std::optional<ReminderValues> values =
        reminderFor(book_->day(), currentLine(), book_->shownDay(), book_->agendaName());
    if (!values) {
        ui().info(QStringLiteral("Seleccione una cita"));
        return;
    }
    report::Report printed;
    // A template that does not load ends the print here, with no message from this method.
    if (!printed.load(context_.templatesFolder + kAppointmentFile))
        return;
    printed.setVariable(QStringLiteral("agenda"), values->agenda);
    printed.setVariable(QStringLiteral("dia"), values->dia);
    printed.setVariable(QStringLiteral("hora"), values->hora);
    printed.setVariable(QStringLiteral("paciente"), values->paciente);
    printed.setVariable(QStringLiteral("logo"), book_->store().practiceLogo());
    printed.prepare();
    output(printed, QStringLiteral("Cita"));
}

void TfAgenda::PlantillaCitas() {
    designTemplate(kAppointmentFile, this);
}

} // namespace pv
