// Rich text: the plain-text fast path over a year of visit reports (what calculated fields and
// searches pay), beside a full read into a document and a write, for scale.

#include "platform/rtf/rtf.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

// The number of reports built once and shared by all three benchmarks.
constexpr int kReports = 10000;

// A visit report as the rich-edit control stores it: accented Spanish, bold headings, a coloured
// warning, a bulleted list and a few paragraphs of findings, about 3 KB.
QByteArray visitReport(int n) {
    // The header declares the fonts and a colour table; \cf1 later picks that table's first colour
    // for the warning. The accented letters stay as escapes, which the reader has to decode.
    QByteArray r = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang3082{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
                   "{\\f1\\fnil\\fcharset2 Symbol;}}\r\n{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
                   "\\viewkind4\\uc1\\pard\\lang3082\\b\\f0\\fs24 Informe de la visita n\\'ba ";
    r += QByteArray::number(n);
    r += "\\b0\\fs20\\par\r\n\\par\r\n\\cf1\\b Alergias:\\cf0\\b0  penicilina y \\'e1cido "
         "acetilsalic\\'edlico\\par\r\n";
    for (int p = 0; p < 8; ++p) {
        r +=
            "\\pard\\qj Exploraci\\'f3n f\\'edsica sin hallazgos relevantes. El paciente refiere mejor\\'eda "
            "desde la \\'faltima revisi\\'f3n, con dolor ocasional en la regi\\'f3n lumbar que cede con "
            "reposo. Se recomienda continuar con el tratamiento pautado y ejercicios de estiramiento "
            "diarios; control en ";
        // The weeks vary with n and p from 2 to 7, so the reports differ in more than their
        // number; for example n = 10 and p = 3 give 2 + 13 % 6 = 3.
        r += QByteArray::number(2 + (n + p) % 6);
        r += " semanas. Tensi\\'f3n arterial 12/8, peso estable, auscultaci\\'f3n normal.\\par\r\n";
    }
    r += "\\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-720\\li720 "
         "Ibuprofeno 600 mg cada 8 horas\\par\r\n{\\pntext\\f1\\'b7\\tab}Omeprazol 20 mg en ayunas\\par\r\n"
         "{\\pntext\\f1\\'b7\\tab}Revisi\\'f3n con anal\\'edtica completa\\par\r\n"
         "\\pard\\qr\\i Dra. Mu\\~noz Pe\\'f1a\\i0\\par\r\n}\r\n";
    return r;
}

// The reports are built lazily on first use and kept for the whole run. reserve sizes the vector
// once before the kReports pushes.
const std::vector<QByteArray>& reports() {
    static const std::vector<QByteArray> all = [] {
        std::vector<QByteArray> v;
        v.reserve(kReports);
        for (int n = 0; n < kReports; ++n)
            v.push_back(visitReport(n));
        return v;
    }();
    return all;
}

// The sum of all report sizes, used so throughput is reported in bytes per second.
qint64 totalBytes(const std::vector<QByteArray>& all) {
    qint64 bytes = 0;
    for (const QByteArray& r : all)
        bytes += r.size();
    return bytes;
}

// Each iteration converts every report, so bytes processed is the number of iterations times the
// total size.
void PlainTextOfAllReports(benchmark::State& state) {
    const auto& all = reports();
    for (auto _ : state)
        for (const QByteArray& r : all)
            benchmark::DoNotOptimize(pv::rtf::toPlainText(r));
    state.SetBytesProcessed(state.iterations() * totalBytes(all));
    state.counters["reports"] = kReports;
}
BENCHMARK(PlainTextOfAllReports)->Unit(benchmark::kMillisecond);

void ReadAllReportsIntoDocuments(benchmark::State& state) {
    const auto& all = reports();
    for (auto _ : state)
        for (const QByteArray& r : all) {
            // A new document for each report, so every read starts from an empty document.
            QTextDocument document;
            pv::rtf::read(r, document);
            benchmark::DoNotOptimize(document.blockCount());
        }
    state.SetBytesProcessed(state.iterations() * totalBytes(all));
}
BENCHMARK(ReadAllReportsIntoDocuments)->Unit(benchmark::kMillisecond);

// The first report is read once, outside the loop, so only writing the document is timed.
void WriteOneReport(benchmark::State& state) {
    QTextDocument document;
    pv::rtf::read(reports().front(), document);
    for (auto _ : state)
        benchmark::DoNotOptimize(pv::rtf::write(document));
}
BENCHMARK(WriteOneReport)->Unit(benchmark::kMicrosecond);

} // namespace

// An existing non-empty QT_QPA_PLATFORM is kept; otherwise offscreen is used. Arguments the
// benchmark library does not recognise end the program with 1.
int main(int argc, char** argv) {
    // Documents need a font database, hence a GUI application (offscreen is enough).
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
