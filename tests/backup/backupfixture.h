/*
 * A gtest fixture that gives each backup test a program folder with its three databases, a run
 * state pointing at them, one patient row and a fixed clock. Helpers write to and read the main
 * database through short-lived attachments. Other helpers build the backup setup from the config
 * and run state, and run a backup the way the window does. `generations` digests every generation
 * file so a test can compare the folders before and after a run. SetUp resets the run state before
 * it assigns paths, and TearDown clears the clock and config before resetting it again.
 */
#pragma once

#include "support/programfolder.h"
#include "support/scriptedui.h"

#include "backup/backupfolder.h"
#include "backup/backupreport.h"
#include "backup/backuprun.h"
#include "config/runstate.h"
#include "config/tpvconfig.h"
#include "platform/fb/attachment.h"
#include "platform/fb/fieldvalue.h"
#include "platform/fb/query.h"
#include "platform/fb/unitofwork.h"
#include "platform/runtime/clock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

namespace pvtest {

using namespace pv;

// A program folder with the three databases and the run's paths on them, a patient, and the
// clock at a known moment.
class BackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui = &ScriptedUi::install();
        // Clears whatever an earlier test left in the shared run state before this test's paths
        // are assigned.
        resetRunState();
        config = std::make_unique<TpvConfig>(folder.path());
        RunState& run = runState();
        run.PathDb = folder.mainDatabase();
        run.PathDbDoc = folder.documentsDatabase();
        run.PathDbLog = folder.logDatabase();
        clock = std::make_shared<FixedClock>(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        setClock(clock);
        // The row a test later changes, for example to 'CAMBIADA', and expects back as 'ANA' after
        // a restore.
        write(QStringLiteral("insert into pacientes (historia, nombre) values (1, 'ANA')"));
    }
    void TearDown() override {
        setClock(nullptr);
        config.reset();
        resetRunState();
    }
    // Rebuilt on each call, so a change to the config or run state after SetUp shows up in the
    // next setup.
    BackupSetup setup() const { return backupSetup(*config, runState(), fb::Credentials::configured()); }
    void write(const QString& sql) {
        fb::Attachment db = fb::Attachment::attach(runState().PathDb);
        fb::UnitOfWork unit(db);
        // Each write commits its own unit of work, so a later attachment, such as the backup's,
        // sees it.
        fb::execute(unit.main(), sql);
        unit.commit();
    }
    QString patientName(int historia) {
        fb::Attachment db = fb::Attachment::attach(runState().PathDb);
        fb::Transaction tr(db, fb::TransactionOptions::readOnlyCommitted());
        return fb::value::toString(
            fb::queryValue(tr, QStringLiteral("select nombre from pacientes where historia=?"), {historia}));
    }
    // Every file of the nine generations with a digest of its content.
    QMap<QString, QByteArray> generations() const {
        QMap<QString, QByteArray> out;
        const QString b = setup().folder;
        for (int n = 1; n <= kBackupGenerations; ++n)
            for (const QString& name : QDir(generationFolder(b, n)).entryList(QDir::Files)) {
                QFile file(generationFolder(b, n) + u'/' + name);
                file.open(QIODevice::ReadOnly);
                out[QStringLiteral("Copia%1/%2").arg(n).arg(name)] =
                    QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
            }
        return out;
    }
    // The report kept in the newest generation.
    QByteArray newestReport() const {
        QFile file(generationFolder(setup().folder, 1) + u'/' + kBackupReportFile);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    // After a backup that failed: every generation as `before`, but for the failed run's report
    // added to the newest generation's, which held `newestBefore`.
    void expectKeptWithFailedReport(QMap<QString, QByteArray> before, const QByteArray& newestBefore,
                                    const BackupReport& failed) const {
        QMap<QString, QByteArray> now = generations();
        const QString newest = QStringLiteral("Copia1/") + kBackupReportFile;
        // The newest report is left out of both maps because a failed run appends its own report
        // to it.
        now.remove(newest);
        before.remove(newest);
        EXPECT_EQ(now, before);
        const QByteArray report = newestReport();
        EXPECT_TRUE(report.startsWith(newestBefore));
        // With newestBefore "A\n" and failed lines "x" and "y", the tail must be "\nx\ny\n"; with
        // an empty newestBefore it must be "x\ny\n".
        EXPECT_EQ(QString::fromUtf8(report.mid(newestBefore.size())),
                  (newestBefore.isEmpty() ? QString() : QStringLiteral("\n")) + failed.lines().join(u'\n') +
                      u'\n');
    }
    static QByteArray digest(const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    // A backup as the window runs it; its report stays in `lastReport`.
    bool backUp() {
        BackupReport report;
        BackupRun run(setup(), report);
        // `run` is called only when `prepare` succeeds, and the report lines are kept either way.
        const bool done = run.prepare() && run.run();
        lastReport = report.lines();
        return done;
    }

    ProgramFolder folder;
    ScriptedUi* ui = nullptr;
    std::unique_ptr<TpvConfig> config;
    std::shared_ptr<FixedClock> clock;
    QStringList lastReport;
};

} // namespace pvtest
