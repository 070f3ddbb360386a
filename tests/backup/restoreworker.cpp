// A restore in a process of its own, for the tests that kill one half way. Arguments: the backup
// folder, where to stop, then each database's location and backup name. The stop is a line of the
// report, or "liberar" for the moment the live databases are about to be replaced; there the
// worker writes "PARADO" and waits for its input, which the test never gives: it kills the worker
// instead. Every line of the report goes to the output as it is written. The credentials come
// from the environment.

#include "backup/backupfolder.h"
#include "backup/backupreport.h"
#include "backup/restorerun.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 9)
        return 2;
    pv::BackupSetup setup;
    setup.folder = args[1];
    const QString stopAt = args[2];
    for (int i = 3; i + 1 < args.size(); i += 2)
        setup.databases.push_back({args[i], args[i + 1]});
    setup.credentials = pv::fb::Credentials::configured();

    const auto stop = [] {
        std::puts("PARADO");
        std::fflush(stdout);
        std::getchar();
    };
    pv::BackupReport report;
    report.setListener([&](const QString& line) {
        std::puts(line.toUtf8().constData());
        std::fflush(stdout);
        if (line == stopAt)
            stop();
    });
    pv::RestoreRun restore(setup, report);
    return restore.run([&] {
        if (stopAt == QLatin1String("liberar"))
            stop();
    })
               ? 0
               : 1;
}
