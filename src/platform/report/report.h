#pragma once

#include "platform/report/engine.h"
#include "platform/report/render.h"
#include "platform/report/reporttemplate.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QPrinter;
class QWidget;

namespace pv::report {

struct PreviewOptions {
    bool print = true;     // the preview's "Imprimir"
    bool exportPdf = true; // the preview's "Exportar a PDF"
    QString title;
};

struct PrintOptions {
    int copies = 1;
    // A printer by its place among the installed printers; outside them the print dialog asks.
    int printerIndex = -1;
};

// A report as the screens use it: a template (from a file or built in code), its variables and
// data sets, prepared into pages (appending to the pages prepared before when asked), then
// previewed, printed or written to PDF.
class Report {
public:
    Report();
    ~Report();

    // Loads a template file. A missing file shows "No se ha encontrado la plantilla <path>"
    // (caption "¡ Atención !"); a file that is not a good template shows where it is wrong.
    bool load(const QString& path);
    void setTemplate(ReportTemplate tpl, const QString& fileName = {});
    const ReportTemplate& reportTemplate() const { return template_; }
    const QString& fileName() const { return fileName_; }

    void setVariable(const QString& name, const QVariant& value);
    // The source must outlive the report's preparation.
    void setDataSet(const QString& name, const DataSource* source);
    // A source the report keeps.
    void setDataSet(const QString& name, std::unique_ptr<DataSource> source);

    // Lays the report out. With `append`, the pages go after those prepared before and their
    // numbers run on. Problems that do not stop it (a field that is not there) are shown once.
    void prepare(bool append = false);
    const PreparedReport& prepared() const { return prepared_; }
    const QStringList& problems() const { return problems_; }

    // The preview window, modal.
    void preview(QWidget* parent, const PreviewOptions& options = {});
    // Prints the prepared pages; false when nothing was printed (cancelled, no pages).
    bool print(const PrintOptions& options, QWidget* parent = nullptr);
    bool exportPdf(const QString& path, const PdfMetadata& metadata);
    // The template designer on this report's template, previewing with this report's data when
    // it has any. What the designer saves to the file is what the report prints from then on.
    void design(QWidget* parent);

    // How a printer is chosen when none is fixed: the print dialog. Tests replace it.
    using PrinterChooser = std::function<bool(QPrinter& printer, QWidget* parent)>;
    static void setPrinterChooser(PrinterChooser chooser);

private:
    ReportTemplate template_;
    QString fileName_;
    PrepareInputs inputs_;
    PreparedReport prepared_;
    QStringList problems_;
    std::vector<std::unique_ptr<DataSource>> owned_;
};

// What PDFs written from the preview say about themselves, unless a screen says otherwise.
void setDefaultPdfMetadata(const PdfMetadata& metadata);
const PdfMetadata& defaultPdfMetadata();

// Prints prepared pages: on the installed printer at `printerIndex` when there is one, otherwise
// on the printer the chooser gives. False when cancelled or empty.
bool printPrepared(const PreparedReport& report, const PrintOptions& options, QWidget* parent);

} // namespace pv::report
