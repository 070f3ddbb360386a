#pragma once

#include <QString>

namespace pv::fb {

// A database location as the initialisation file holds it: a local file, opened by the
// embedded engine ("/data/pulvana.db"), or a file on a server ("host:/path",
// "host/3051:/path", "[::1]/3051:/path"). A Windows drive path ("C:\Pulvana\x.db") is local.
struct DatabasePath {
    QString host; // empty for a local file
    QString port; // empty for the default port
    QString file;

    static DatabasePath parse(const QString& location);

    bool isRemote() const { return !host.isEmpty(); }
    // The location as the client library takes it.
    QString location() const;
    // The services manager that serves this database.
    QString serviceManager() const;
};

} // namespace pv::fb
