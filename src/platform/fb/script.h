#pragma once

#include <QString>
#include <QStringList>

namespace pv::fb {

class Attachment;

// Splits an SQL script into its statements: ";" ends a statement unless SET TERM chose another
// terminator; terminators inside quotes and comments do not count. SET TERM itself and the
// other SET commands of the command-line tool are left out.
QStringList splitScript(const QString& script);

// Runs a script in a transaction of its own. Each DDL statement is committed as it runs (as the
// command-line tool does) so later statements can use what it created; COMMIT and ROLLBACK
// statements act on the script's transaction; the rest is committed at the end. A failing
// statement throws Error with the server's message and the statement's text, after rolling back
// what was not yet committed.
void executeScript(Attachment& attachment, const QString& script);
// The same for statements already split. With `commitEachDefinition` false the whole list runs
// in one transaction, committed at the end (a creation script whose objects need each other only
// at commit).
void executeStatements(Attachment& attachment, const QStringList& statements,
                       bool commitEachDefinition = true);

} // namespace pv::fb
