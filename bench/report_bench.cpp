// Reports: a 200-page listing (10,000 rows under a page header and footer) laid out, and laid
// out and written to PDF, as the long lists of the statistics and billing screens are.

#include "platform/report/engine.h"
#include "platform/report/render.h"

#include <QDate>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace pv::report;

// The number of rows in the services table that the listing prints.
constexpr int kRows = 10000;

// Each cell is a single text line of size 8, placed at x with the given width, 0.5 from the band's
// top and 4.5 high, so it fits inside the 5-high data band.
ReportObject cell(const char* name, double x, double width, const QString& content, bool bold = false) {
    return textLine(QLatin1String(name), QRectF(x, 0.5, width, 4.5), content, 8, bold);
}

// The template has a page header, a data band repeated for each row of the "Servicios" data set,
// and a page footer. Bracketed text is filled in when the report is prepared: nomreg comes from
// prepareListing's variables, and the Servicios fields come from the data set of that name.
ReportTemplate listing() {
    Band header;
    header.type = BandType::PageHeader;
    header.name = QStringLiteral("PageHeader1");
    header.height = 15;
    header.objects = {cell("Titulo", 0, 120, QStringLiteral("[nomreg] - Relación de servicios"), true),
                      cell("Pagina", 140, 50, QStringLiteral("Pag. [Page] / [TotalPages]"))};
    Band rows;
    rows.type = BandType::MasterData;
    rows.name = QStringLiteral("MasterData1");
    rows.dataSet = QStringLiteral("Servicios");
    rows.height = 5;
    rows.objects = {cell("Historia", 0, 20, QStringLiteral("[Servicios.\"HISTORIA\"]")),
                    cell("Paciente", 20, 80, QStringLiteral("[Servicios.\"PACIENTE\"]")),
                    cell("Fecha", 100, 25, QStringLiteral("[Servicios.\"FECHA\"]")),
                    cell("Servicio", 125, 45, QStringLiteral("[Servicios.\"SERVICIO\"]")),
                    cell("Importe", 170, 20, QStringLiteral("[Servicios.\"IMPORTE\"]"))};
    Band footer;
    footer.type = BandType::PageFooter;
    footer.name = QStringLiteral("PageFooter1");
    footer.height = 12;
    footer.objects = {cell("Fecha", 0, 100, QStringLiteral("Impreso el [Date] a las [Time]"))};
    TemplatePage page;
    page.bands = {header, rows, footer};
    ReportTemplate tpl;
    tpl.name = QStringLiteral("Relación de servicios");
    tpl.pages.push_back(page);
    return tpl;
}

// The table is built on the first call only, as a function-local static. The benchmarks call
// services() before their loops, so building it is never timed. For example row 3500 gets HISTORIA
// 1500, FECHA 2026-01-01 plus 215 days, and IMPORTE 45.5.
const MemoryTable& services() {
    static const MemoryTable table = [] {
        MemoryTable t({"HISTORIA", "PACIENTE", "FECHA", "SERVICIO", "IMPORTE"});
        for (int i = 0; i < kRows; ++i) {
            const int r = t.append();
            t.setValue(r, QStringLiteral("HISTORIA"), 1000 + i % 3000);
            t.setValue(r, QStringLiteral("PACIENTE"), QStringLiteral("MUÑOZ PEÑA, JOSÉ ÁNGEL %1").arg(i));
            t.setValue(r, QStringLiteral("FECHA"), QDate(2026, 1, 1).addDays(i % 365));
            t.setValue(r, QStringLiteral("SERVICIO"), QStringLiteral("Consulta de revisión"));
            t.setValue(r, QStringLiteral("IMPORTE"), 45.5 + i % 20);
        }
        return t;
    }();
    return table;
}

// Each call rebuilds the template and prepares it against the shared table. now is fixed, so the
// date and time text is the same in every run. The problems list is collected and then dropped.
PreparedReport prepareListing() {
    PrepareInputs inputs;
    inputs.variables[QStringLiteral("nomreg")] = QStringLiteral("Clínica Sur");
    inputs.dataSets[QStringLiteral("Servicios")] = &services();
    inputs.now = QDateTime(QDate(2026, 12, 13), QTime(9, 0));
    QStringList problems;
    return prepareReport(listing(), inputs, problems);
}

void PrepareTwoHundredPages(benchmark::State& state) {
    services();
    int pages = 0;
    for (auto _ : state)
        pages = prepareListing().pageCount();
    // This holds the page count of the last prepared report, reported beside the timing.
    state.counters["pages"] = pages;
}
BENCHMARK(PrepareTwoHundredPages)->Unit(benchmark::kMillisecond);

void TwoHundredPagesToPdf(benchmark::State& state) {
    services();
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("relacion.pdf"));
    int pages = 0;
    // Each iteration prepares the report again and writes the same file, replacing the previous
    // one. A failed write marks the benchmark as skipped with an error.
    for (auto _ : state) {
        const PreparedReport report = prepareListing();
        pages = report.pageCount();
        if (!writePdf(report, pdf,
                      {QStringLiteral("Relación de servicios"), QStringLiteral("Clínica Sur"), {}, {}}))
            state.SkipWithError("the PDF could not be written");
    }
    state.counters["pages"] = pages;
}
BENCHMARK(TwoHundredPagesToPdf)->Unit(benchmark::kMillisecond);

} // namespace

// An existing non-empty QT_QPA_PLATFORM is kept. Otherwise offscreen is used.
int main(int argc, char** argv) {
    // Text layout needs a font database, hence a GUI application (offscreen is enough).
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Arguments left over after the benchmark library takes its own make the program exit with 1
    // before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
