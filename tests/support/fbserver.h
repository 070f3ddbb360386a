#pragma once

#include "platform/fb/credentials.h"

#include <QString>

namespace pvtest {

// The Firebird server on loopback of one test executable, started by the project's script on
// first use and stopped when the executable ends.
class FirebirdServer {
public:
    static FirebirdServer& shared();
    static void stopShared();

    bool running() const { return port_ > 0; }
    const QString& failure() const { return failure_; }
    // "127.0.0.1/<port>:<data folder>/<file>"
    QString databasePath(const QString& fileName) const;
    pv::fb::Credentials credentials() const;
    // A file of the data folder named by an alias of the server, as a server that keeps its
    // databases under names only it knows: "127.0.0.1/<port>:<alias>". Empty when the alias could
    // not be added to the server's configuration.
    QString aliasPath(const QString& alias, const QString& fileName) const;
    // Ends the server's process, keeping its databases, and starts it again on the same port:
    // a server that died under the workstations and came back.
    bool pause();
    bool resume();

private:
    FirebirdServer();
    void stop();

    QString folder_;
    QString dataFolder_;
    int port_ = 0;
    QString failure_;
};

} // namespace pvtest
