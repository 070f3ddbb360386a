// The databases at start: the upgrade's checks on an up-to-date database (every start pays for
// them), and the creation of the three databases with the first-run content (a new installation).

#include "config/runstate.h"
#include "config/tpvconfig.h"
#include "db/datamod.h"
#include "db/dbcreation.h"
#include "db/firstrun.h"
#include "db/upgrade.h"
#include "platform/runtime/uiservice.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

// Nothing is shown while measuring; a message would mean the run went wrong.
class FailingUi : public pv::UiService {
public:
    // Any message, question, input prompt or file dialog during a run throws std::runtime_error
    // carrying its text or caption, so the benchmark stops with the reason instead of waiting for
    // an answer. Because fail is [[noreturn]], the overrides that return a value can end without a
    // return statement.
    [[noreturn]] static void fail(const QString& text) { throw std::runtime_error(text.toStdString()); }
    void message(pv::MessageKind, const QString&, const QString& text) override { fail(text); }
    pv::Answer ask(pv::MessageKind, const QString&, const QString& text, const std::vector<pv::Answer>&,
                   pv::Answer) override {
        fail(text);
    }
    std::optional<QString> inputText(const QString&, const QString& p, const QString&,
                                     const pv::InputOptions&) override {
        fail(p);
    }
    QString openFileName(const QString& c, const QString&, const QString&) override { fail(c); }
    QStringList openFileNames(const QString& c, const QString&, const QString&) override { fail(c); }
    QString saveFileName(const QString& c, const QString&, const QString&) override { fail(c); }
    QString folderName(const QString& c, const QString&) override { fail(c); }
};

// The three database names are appended straight to the folder, so it must end with a separator;
// for example "/tmp/x/" gives "/tmp/x/pulvana.db", "/tmp/x/pulvanadoc.db" and "/tmp/x/logs.db".
pv::RunState runStateFor(const QString& folder) {
    pv::RunState run;
    run.PathDb = folder + QStringLiteral("pulvana.db");
    run.PathDbDoc = folder + QStringLiteral("pulvanadoc.db");
    run.PathDbLog = folder + QStringLiteral("logs.db");
    return run;
}

// The databases are created and attached once, outside the loop, so only UpgradeMainDatabase is
// timed, run again and again on a database that is already current.
void BM_UpgradeCheckOnACurrentDatabase(benchmark::State& state) {
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    pv::TpvConfig config(folder);
    pv::RunState run = runStateFor(folder);
    pv::CreateMissingDatabases(config, run, pv::fb::Credentials::configured());
    // The Tdm is built from the same run state after creation, so it attaches to the files just
    // made.
    pv::Tdm dm(run, pv::fb::Credentials::configured());
    for (auto _ : state) {
        const auto ran = pv::UpgradeMainDatabase(dm, run);
        // A non-empty result means upgrade steps ran on a database that should already be current,
        // so the run is stopped rather than timing real upgrades.
        if (!ran.empty())
            throw std::runtime_error("the new database was not current");
    }
}
BENCHMARK(BM_UpgradeCheckOnACurrentDatabase)->Unit(benchmark::kMillisecond);

// Each iteration gets a new temporary folder, so creation always starts with no databases. Making
// the folder and copying the examples is paused; creating, attaching and writing the first-run
// content is timed.
void BM_CreateDatabasesWithFirstRunContent(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        pv::TpvConfig config(folder);
        pv::RunState run = runStateFor(folder);
        // The installation's example documents, as the first run reads them.
        QDir().mkpath(folder + QStringLiteral("ejemplos"));
        // PV_SOURCE_DIR is joined to the literal at compile time. Only plain files are copied,
        // into the folder's "ejemplos" folder, where WriteFirstRunContent(dm, folder) reads them.
        const QDir examples(QStringLiteral(PV_SOURCE_DIR "/resources/ejemplos"));
        for (const QString& name : examples.entryList(QDir::Files))
            QFile::copy(examples.filePath(name), folder + QStringLiteral("ejemplos/") + name);
        state.ResumeTiming();
        pv::CreateMissingDatabases(config, run, pv::fb::Credentials::configured());
        pv::Tdm dm(run, pv::fb::Credentials::configured());
        pv::WriteFirstRunContent(dm, folder);
    }
}
BENCHMARK(BM_CreateDatabasesWithFirstRunContent)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is set only when QT_QPA_PLATFORM is unset, so a platform chosen by
    // the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // the default logo is drawn with fonts
    // FailingUi is installed before any benchmark runs, so a dialog during set-up fails too.
    pv::setUi(std::make_unique<FailingUi>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
