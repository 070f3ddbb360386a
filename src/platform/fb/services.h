#pragma once

#include "platform/fb/credentials.h"

#include <QString>
#include <functional>

namespace pv::fb {

// Receives the services manager's progress lines, one at a time.
using ServiceOutput = std::function<void(const QString& line)>;

struct RestoreOptions {
    bool replace = false; // overwrite an existing database file
    int pageSize = 0;     // 0: the page size the backup was made with
    // The indexes are left inactive, not built: a restore that only proves the backup can be
    // read back whole, in far less time than a full one.
    bool withoutIndexes = false;
};

// Backup and restore through the services manager: the embedded engine's for a local path, the
// server's for "host:/path" (the backup file is then a path on that server). Both wait until the
// service has finished and throw Error with the server's message when it fails. A backup leaves
// out transactions in limbo, so that one left by a broken two-database commit does not stop it.
void backupDatabase(const QString& database, const QString& backupFile,
                    const Credentials& credentials = Credentials::configured(),
                    const ServiceOutput& output = {});
void restoreDatabase(const QString& backupFile, const QString& database,
                     const Credentials& credentials = Credentials::configured(),
                     const RestoreOptions& options = {}, const ServiceOutput& output = {});

} // namespace pv::fb
