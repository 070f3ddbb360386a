// A backup of the practice's three databases with 100,000 patients and 500,000 visits (the
// patients benchmark's database, which must have been built by a run of pv_patients_bench): the
// new generation written and read back, beside the engine's bare backup of the same files; and
// the restore that checks each database beside the live one before replacing it, beside the
// engine's bare restore.

#include "backup/backupfolder.h"
#include "backup/backupreport.h"
#include "backup/backuprun.h"
#include "backup/restorerun.h"
#include "config/runstate.h"
#include "config/tpvconfig.h"
#include "db/dbcreation.h"
#include "platform/fb/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <stdexcept>

using namespace pv;

namespace {

// A program folder with the three databases: the patients benchmark's as the main one.
struct Practice {
    Practice() {
        const QString source = QDir::temp().filePath(QStringLiteral("pulvana_patients_bench_2/pulvana.db"));
        if (!QFile::exists(source))
            throw std::runtime_error("run pv_patients_bench first: it builds the practice's database");
        config = std::make_unique<TpvConfig>(folder.path());
        run.PathDb = folder.filePath(QStringLiteral("pulvana.db"));
        run.PathDbDoc = folder.filePath(QStringLiteral("pulvanadoc.db"));
        run.PathDbLog = folder.filePath(QStringLiteral("logs.db"));
        QFile::copy(source, run.PathDb);
        QFile(run.PathDb).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        createCarriedDatabase(run.PathDbDoc, CarriedDatabase::Documents, fb::Credentials::configured());
        createCarriedDatabase(run.PathDbLog, CarriedDatabase::Log, fb::Credentials::configured());
    }
    BackupSetup setup() const { return backupSetup(*config, run, fb::Credentials::configured()); }

    QTemporaryDir folder;
    RunState run;
    std::unique_ptr<TpvConfig> config;
};

void BM_BackupWrittenAndReadBack(benchmark::State& state) {
    Practice practice;
    for (auto _ : state) {
        BackupReport report;
        BackupRun backup(practice.setup(), report);
        if (!backup.prepare() || !backup.run())
            state.SkipWithError("the backup failed");
    }
}
BENCHMARK(BM_BackupWrittenAndReadBack)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_BareBackup(benchmark::State& state) {
    Practice practice;
    const BackupSetup setup = practice.setup();
    for (auto _ : state)
        for (const BackupDatabase& database : setup.databases)
            fb::backupDatabase(database.path, setup.folder + u'/' + database.backupName);
}
BENCHMARK(BM_BareBackup)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RestoreCheckedBeside(benchmark::State& state) {
    Practice practice;
    {
        BackupReport report;
        BackupRun backup(practice.setup(), report);
        backup.prepare();
        backup.run();
    }
    for (auto _ : state) {
        BackupReport report;
        RestoreRun restore(practice.setup(), report);
        if (!restore.prepare() || !restore.run([] {}))
            state.SkipWithError("the restore failed");
    }
}
BENCHMARK(BM_RestoreCheckedBeside)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_BareRestore(benchmark::State& state) {
    Practice practice;
    const BackupSetup setup = practice.setup();
    for (const BackupDatabase& database : setup.databases)
        fb::backupDatabase(database.path, setup.folder + u'/' + database.backupName);
    fb::RestoreOptions replace;
    replace.replace = true;
    for (auto _ : state)
        for (const BackupDatabase& database : setup.databases)
            fb::restoreDatabase(setup.folder + u'/' + database.backupName, database.path,
                                fb::Credentials::configured(), replace);
}
BENCHMARK(BM_BareRestore)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
