// A session that logs out, or a system going down, sends the program SIGTERM: it must end
// whatever window is up, the sign-in window included, through its own shutdown.

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {

TEST(TerminationTest, ASignalEndsTheProgramWhileTheSignInWindowIsUp) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A program folder of its own: the folder of the executable is the program folder.
    const QString exe = folder.filePath(QStringLiteral("pulvana"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PV_PROGRAM), exe));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_GB.UTF-8"));
    env.remove(QStringLiteral("PULVANA_STOP_AT_SIGNIN"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(exe, {});
    ASSERT_TRUE(program.waitForStarted());

    // The databases of a new installation are made before the sign-in window opens, well after
    // the program holds the signal for its own handler.
    const QDeadlineTimer made(60000);
    while (!QFile::exists(folder.filePath(QStringLiteral("pulvana.db"))) && !made.hasExpired() &&
           program.state() == QProcess::Running)
        QThread::msleep(50);
    ASSERT_EQ(program.state(), QProcess::Running) << "the program ended on its own";
    ASSERT_TRUE(QFile::exists(folder.filePath(QStringLiteral("pulvana.db"))));

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(30000)) << "the program went on after SIGTERM";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

} // namespace
