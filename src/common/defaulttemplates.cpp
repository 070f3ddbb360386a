/*
 * Builds the built-in printout templates in code (two labels and a two-half appointment reminder)
 * and writes each one whose file is missing to a folder. The label builder fixes the page size and
 * one data band. The reminder builder makes one half and is called twice with different prefixes.
 * writeMissingDefaultTemplates walks a fixed table of file, builder and error text. It builds a
 * template only when its file is missing and leaves existing files untouched. It warns about each
 * file it could not write, then goes on to the next.
 */
#include "common/defaulttemplates.h"

#include "config/runstate.h"
#include "platform/report/templatexml.h"
#include "platform/runtime/uiservice.h"

#include <QFileInfo>

namespace pv {

namespace {

using report::Band;
using report::BandType;
using report::HAlign;
using report::makeObject;
using report::ObjectType;
using report::ReportObject;
using report::ReportTemplate;
using report::TemplatePage;
using report::textLine;

// A 100 x 70 mm label: one page per row of "Etiquetas".
ReportTemplate label(const QString& name, std::vector<ReportObject> objects) {
    TemplatePage page;
    page.setup.width = 100;
    page.setup.height = 70;
    // With 4 mm margins the printable area is 92 x 62, which is the width every label line uses
    // and the band's height.
    page.setup.left = page.setup.top = page.setup.right = page.setup.bottom = 4;
    Band band;
    band.type = BandType::MasterData;
    band.name = QStringLiteral("MasterData1");
    band.dataSet = QStringLiteral("Etiquetas");
    band.height = 62;
    band.objects = std::move(objects);
    page.bands.push_back(std::move(band));
    ReportTemplate report;
    report.name = name;
    report.pages.push_back(std::move(page));
    return report;
}

// One half of the reminder sheet.
Band appointmentHalf(const char* name, const char* prefix) {
    Band band;
    band.type = BandType::MasterData;
    band.name = QLatin1String(name);
    band.height = 138.5;
    const QString p = QLatin1String(prefix);
    // The prefix keeps object names distinct between the two halves, since both are made by this
    // function.
    band.objects.push_back(makeObject(ObjectType::Picture, p + QStringLiteral("Logo"), QRectF(0, 5, 60, 30),
                                      QStringLiteral("[logo]")));
    auto line = [&](const char* suffix, double y, const QString& content, double size, bool bold) {
        ReportObject o = textLine(p + QLatin1String(suffix), QRectF(10, y, 170, 9), content, size, bold);
        o.wordWrap = true;
        band.objects.push_back(o);
    };
    line("Saludo", 50, QStringLiteral("Estimado/a [paciente]"), 13, true);
    line("Dia", 66, QStringLiteral("Le recordamos que el [dia] a las [hora]"), 12, false);
    line("Medico", 78, QStringLiteral("tiene cita con el Dr. [agenda]"), 12, false);
    // A grey line at 137 of the 138.5-high band marks where the sheet is cut between the halves.
    ReportObject cut = makeObject(ObjectType::Line, p + QStringLiteral("Corte"), QRectF(0, 137, 190, 0));
    cut.color = Qt::gray;
    band.objects.push_back(cut);
    return band;
}

} // namespace

ReportTemplate visitLabelTemplate() {
    return label(QStringLiteral("EtiquetaVisita"),
                 {textLine(QStringLiteral("Apellidos"), QRectF(0, 2, 92, 8),
                           QStringLiteral("[Etiquetas.\"APELLIDOS\"]"), 14, true),
                  textLine(QStringLiteral("Nombre"), QRectF(0, 11, 92, 7),
                           QStringLiteral("[Etiquetas.\"NOMBRE\"]"), 12),
                  textLine(QStringLiteral("Visita"), QRectF(0, 24, 92, 6),
                           QStringLiteral("Visita nº [Etiquetas.\"VISITA\"]"), 11),
                  textLine(QStringLiteral("Fecha"), QRectF(0, 32, 92, 6),
                           QStringLiteral("Fecha [Etiquetas.\"FECHA\"]"), 11),
                  textLine(QStringLiteral("Historia"), QRectF(0, 40, 92, 6),
                           QStringLiteral("Historia nº [Etiquetas.\"HISTORIA\"]"), 11)});
}

ReportTemplate patientLabelTemplate() {
    return label(
        QStringLiteral("EtiquetaPaciente"),
        {textLine(QStringLiteral("Titulo"), QRectF(0, 0, 92, 5), QStringLiteral("Etiqueta de pacientes"), 8),
         textLine(QStringLiteral("Apellidos"), QRectF(0, 8, 92, 8),
                  QStringLiteral("[Etiquetas.\"APELLIDOS\"]"), 14, true),
         textLine(QStringLiteral("Nombre"), QRectF(0, 17, 92, 7), QStringLiteral("[Etiquetas.\"NOMBRE\"]"),
                  12),
         textLine(QStringLiteral("Historia"), QRectF(0, 30, 92, 6),
                  QStringLiteral("Historia nº [Etiquetas.\"HISTORIA\"]"), 11)});
}

ReportTemplate appointmentTemplate() {
    TemplatePage page;
    // Only the margins are set; the page size stays at TemplatePage's default.
    page.setup.left = page.setup.right = page.setup.top = page.setup.bottom = 10;
    page.bands.push_back(appointmentHalf("MitadSuperior", "Arriba"));
    page.bands.push_back(appointmentHalf("MitadInferior", "Abajo"));
    ReportTemplate report;
    report.name = QStringLiteral("Cita");
    report.pages.push_back(std::move(page));
    return report;
}

void writeMissingDefaultTemplates(const QString& folder) {
    // Each entry pairs a file name with its builder and the start of its error message; both
    // labels share one message.
    const struct {
        const QString& file;
        ReportTemplate (*build)();
        const char* failure;
    } defaults[] = {
        {kVisitLabelFile, visitLabelTemplate,
         "Se ha producido un error al crear la plantilla de etiquetas en"},
        {kPatientLabelFile, patientLabelTemplate,
         "Se ha producido un error al crear la plantilla de etiquetas en"},
        {kAppointmentFile, appointmentTemplate, "Se ha producido un error al crear la plantilla de citas en"},
    };
    for (const auto& d : defaults) {
        // The folder is joined as is, so it must end in a separator.
        const QString path = folder + d.file;
        // An existing file is never overwritten or checked.
        if (QFileInfo::exists(path))
            continue;
        // A failed write is reported with its path, and the loop goes on with the next template.
        if (!report::writeTemplateFile(d.build(), path))
            ui().warning(QString::fromUtf8(d.failure) + blankLine() + path + blankLine() +
                         QStringLiteral("Compruebe que tiene permisos."));
    }
}

} // namespace pv
