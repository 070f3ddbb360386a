/*
 * Runs one shared database server per test executable through a shell script under the source
 * tree, and reads its folder, data folder and port from the script's output. shared() starts it on
 * first use; stopShared() stops it and drops the instance, so a later shared() starts another. A
 * failed start does not throw: failure_ is set and running() stays false.
 */
#include "support/fbserver.h"

#include <QFile>
#include <QProcess>
#include <memory>

namespace pvtest {

namespace {

std::unique_ptr<FirebirdServer>& instance() {
    static std::unique_ptr<FirebirdServer> server;
    return server;
}

QString script() {
    return QStringLiteral(PV_SOURCE_DIR "/scripts/fbserver.sh");
}

} // namespace

FirebirdServer& FirebirdServer::shared() {
    if (!instance())
        instance().reset(new FirebirdServer());
    return *instance();
}

void FirebirdServer::stopShared() {
    if (instance())
        instance()->stop();
    instance().reset();
}

FirebirdServer::FirebirdServer() {
    QProcess p;
    p.start(script(), {QStringLiteral("start")});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        failure_ = QStringLiteral("the Firebird server could not be started: ") +
                   QString::fromUtf8(p.readAllStandardError()).trimmed();
        return;
    }
    // Output lines are KEY=VALUE and unknown keys are ignored; section takes everything after the
    // first '=' as the value, so "PV_FB_SERVER_PORT=3051" sets port_ to 3051.
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
        const QString key = line.section(u'=', 0, 0);
        const QString value = line.section(u'=', 1);
        if (key == QLatin1String("PV_FB_SERVER_DIR"))
            folder_ = value;
        else if (key == QLatin1String("PV_FB_SERVER_DATA"))
            dataFolder_ = value;
        else if (key == QLatin1String("PV_FB_SERVER_PORT"))
            port_ = value.toInt();
    }
    if (!running())
        failure_ = QStringLiteral("the server script did not report a port");
}

// Clearing folder_ turns a second stop into a no-op.
void FirebirdServer::stop() {
    if (folder_.isEmpty())
        return;
    QProcess::execute(script(), {QStringLiteral("stop"), folder_});
    folder_.clear();
    port_ = 0;
}

QString FirebirdServer::databasePath(const QString& fileName) const {
    return QStringLiteral("127.0.0.1/%1:%2/%3").arg(port_).arg(dataFolder_, fileName);
}

QString FirebirdServer::aliasPath(const QString& alias, const QString& fileName) const {
    // The server reads its list of aliases again when the file changes.
    QFile aliases(folder_ + QStringLiteral("/root/databases.conf"));
    if (!aliases.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return {};
    // Newlines on both sides keep the entry on a line of its own even when the file did not end
    // with one.
    const QByteArray line =
        '\n' + (alias + QStringLiteral(" = ") + dataFolder_ + u'/' + fileName).toUtf8() + '\n';
    if (aliases.write(line) != line.size())
        return {};
    return QStringLiteral("127.0.0.1/%1:%2").arg(port_).arg(alias);
}

// Both report success only when the script exits with 0.
bool FirebirdServer::pause() {
    return QProcess::execute(script(), {QStringLiteral("pause"), folder_}) == 0;
}

bool FirebirdServer::resume() {
    return QProcess::execute(script(), {QStringLiteral("resume"), folder_}) == 0;
}

pv::fb::Credentials FirebirdServer::credentials() const {
    return pv::fb::Credentials::configured();
}

} // namespace pvtest
