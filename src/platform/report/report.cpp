/*
 * Keeps a report's template and its inputs (variables and named data sets), lays them out into
 * pages through prepareReport, and passes those pages on to the preview window, the printer or a
 * PDF file. Printing runs from printPrepared, which picks the printer by index or through the
 * chooser, and then printPages, which scales each page from dots to the printer's resolution. The
 * printer chooser and the default PDF metadata are function-local statics shared by every Report.
 * After design, the template is read again from its file.
 */
#include "platform/report/report.h"

#include "platform/report/templatexml.h"
#include "platform/report/tfdesigner.h"
#include "platform/report/tfpreview.h"
#include "platform/report/units.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/uiservice.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace pv::report {

namespace {

// The default chooser: true only when the dialog is accepted, and the dialog writes its choices
// into `printer`.
bool dialogChooser(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// Built on first use and shared by every Report; setPrinterChooser writes into this same object.
Report::PrinterChooser& chooser() {
    static Report::PrinterChooser current = dialogChooser;
    return current;
}

// Prints every page `copies` times on a printer that is set up already.
void printPages(const PreparedReport& report, QPrinter& printer, int copies) {
    if (report.pageCount() == 0)
        return;
    // Zero or negative copies print once.
    copies = std::max(1, copies);
    int rounds = copies;
    // When the driver makes the copies itself, the pages are painted once; otherwise they are
    // painted `copies` times in sequence. For example, 3 copies on a printer without that support
    // give rounds 3, so pages 1..n are painted three times.
    if (printer.supportsMultipleCopies()) {
        printer.setCopyCount(copies);
        rounds = 1;
    }
    // Full page puts the painter's origin at the paper's corner, which is where paintPage's
    // coordinates start.
    printer.setFullPage(true);
    // The first page's paper must be set before begin(); each later page sets its own before
    // newPage().
    printer.setPageLayout(pageLayoutOf(report.page(0)));
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    // Printer pixels per dot: a 600 dpi printer with 1200 dots per inch gives 0.5.
    const double scale = printer.resolution() / kDotsPerInch;
    bool first = true;
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < report.pageCount(); ++i) {
            // newPage only goes between pages, so the job never starts with a blank sheet, and
            // each page can have its own paper or orientation.
            if (!first) {
                printer.setPageLayout(pageLayoutOf(report.page(i)));
                printer.newPage();
            }
            first = false;
            // save/restore keeps the scale from compounding from one page to the next.
            painter.save();
            painter.scale(scale, scale);
            paintPage(painter, report, i);
            painter.restore();
        }
    }
    painter.end();
}

// Empty until setDefaultPdfMetadata is called.
PdfMetadata& pdfDefaults() {
    static PdfMetadata metadata;
    return metadata;
}

} // namespace

void setDefaultPdfMetadata(const PdfMetadata& metadata) {
    pdfDefaults() = metadata;
}

const PdfMetadata& defaultPdfMetadata() {
    return pdfDefaults();
}

Report::Report() = default;
Report::~Report() = default;

void Report::setPrinterChooser(PrinterChooser replacement) {
    // An empty replacement puts the dialog back, so chooser() never holds an empty function.
    chooser() = replacement ? std::move(replacement) : PrinterChooser(dialogChooser);
}

bool Report::load(const QString& path) {
    // Checked first so that a missing file gets its own message, not the reader's generic one.
    if (!QFileInfo::exists(path)) {
        ui().warning(QStringLiteral("No se ha encontrado la plantilla ") + path);
        return false;
    }
    TemplateError error;
    std::optional<ReportTemplate> loaded = readTemplateFile(path, error);
    if (!loaded) {
        ui().warning(error.text());
        return false;
    }
    setTemplate(std::move(*loaded), path);
    return true;
}

void Report::setTemplate(ReportTemplate tpl, const QString& fileName) {
    template_ = std::move(tpl);
    fileName_ = fileName;
    // Pictures named by file are looked up in the template's folder; a template without a file
    // name has no folder.
    inputs_.pictureFolder = fileName.isEmpty() ? QString() : QFileInfo(fileName).absolutePath();
}

void Report::setVariable(const QString& name, const QVariant& value) {
    inputs_.variables[name] = value;
}

// Only the pointer is kept; a later call with the same name replaces it.
void Report::setDataSet(const QString& name, const DataSource* source) {
    inputs_.dataSets[name] = source;
}

// Moving the unique_ptr does not move the source, so the stored pointer stays valid while owned_
// holds it. A source that is replaced under the same name stays in owned_ until the Report is
// destroyed.
void Report::setDataSet(const QString& name, std::unique_ptr<DataSource> source) {
    inputs_.dataSets[name] = source.get();
    owned_.push_back(std::move(source));
}

void Report::prepare(bool append) {
    // Taken once per preparation, so every page of it shows the same time.
    inputs_.now = clock().now();
    QStringList problems;
    PreparedReport pages = prepareReport(template_, inputs_, problems);
    if (append)
        prepared_.append(std::move(pages));
    else
        prepared_ = std::move(pages);
    // Replaced even when appending: only the latest preparation's problems are kept.
    problems_ = problems;
    if (!problems.isEmpty())
        ui().warning(
            QStringLiteral("El informe %1 tiene datos que no se pueden mostrar:").arg(template_.name) +
            QStringLiteral("\n\n") + problems.join(u'\n'));
}

void Report::preview(QWidget* parent, const PreviewOptions& options) {
    // Shows prepared_ as it stands, so prepare() must run first or the window has no pages.
    TfPreview window(prepared_, options, parent);
    window.exec();
}

bool Report::print(const PrintOptions& options, QWidget* parent) {
    return printPrepared(prepared_, options, parent);
}

bool Report::exportPdf(const QString& path, const PdfMetadata& metadata) {
    return writePdf(prepared_, path, metadata);
}

void Report::design(QWidget* parent) {
    TfDesigner designer(template_, fileName_, parent);
    // The sample report gets the same variables and the same data set pointers. The sources are
    // not copied, and the ones in owned_ stay owned by this report.
    if (!inputs_.variables.empty() || !inputs_.dataSets.empty())
        designer.setSampleData([this](Report& sample) {
            sample.inputs_.variables = inputs_.variables;
            sample.inputs_.dataSets = inputs_.dataSets;
        });
    designer.exec();
    // Re-reads fileName_ after the designer closes. If it cannot be read, as when fileName_ is
    // empty, the template in memory stays as it was.
    TemplateError error;
    if (std::optional<ReportTemplate> saved = readTemplateFile(fileName_, error))
        template_ = std::move(*saved);
}

bool printPrepared(const PreparedReport& report, const PrintOptions& options, QWidget* parent) {
    // An empty report returns before any dialog opens.
    if (report.pageCount() == 0)
        return false;
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    QPrinter printer(QPrinter::HighResolution);
    // Set before the chooser so the dialog starts with this count; printPages then takes
    // printer.copyCount(), which the dialog may have changed.
    printer.setCopyCount(std::max(1, options.copies));
    // The default -1, or any index past the installed printers, falls through to the chooser.
    if (options.printerIndex >= 0 && options.printerIndex < printers.size()) {
        printer.setPrinterName(printers[options.printerIndex]);
    } else if (!chooser()(printer, parent)) {
        return false;
    }
    printPages(report, printer, printer.copyCount());
    return true;
}

} // namespace pv::report
