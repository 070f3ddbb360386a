// Whole-process time from launch to the sign-in step, on a new installation (the three databases
// are created) and on an existing one. The program runs headless (QT_QPA_PLATFORM=offscreen)
// with PULVANA_STOP_AT_SIGNIN=1, which ends the run cleanly at that point.

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

QProcessEnvironment headless() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("PULVANA_STOP_AT_SIGNIN"), QStringLiteral("1"));
    // A workstation whose short date format is the one the program expects: no warning to answer.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_GB.UTF-8"));
    return env;
}

// A program folder with its own copy of the executable (the folder of the executable is the
// program folder).
QString installInto(const QTemporaryDir& folder) {
    const QString exe = folder.filePath(QStringLiteral("pulvana"));
    if (!QFile::copy(QStringLiteral(PV_PROGRAM), exe))
        throw std::runtime_error("cannot copy the program");
    return exe;
}

void launchToSignIn(const QString& exe) {
    QProcess p;
    p.setProcessEnvironment(headless());
    p.start(exe, {});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        throw std::runtime_error("the program did not reach the sign-in step");
}

void BM_StartNewInstallation(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        const QString exe = installInto(folder);
        state.ResumeTiming();
        launchToSignIn(exe);
    }
}
BENCHMARK(BM_StartNewInstallation)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartExistingInstallation(benchmark::State& state) {
    QTemporaryDir folder;
    const QString exe = installInto(folder);
    launchToSignIn(exe); // creates the databases once
    for (auto _ : state)
        launchToSignIn(exe);
}
BENCHMARK(BM_StartExistingInstallation)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
