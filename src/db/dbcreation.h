#pragma once

#include "platform/fb/credentials.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace pv {

class TpvConfig;
struct RunState;

enum class CarriedDatabase { Main, Documents, Log };

// The statements of a carried creation script: a line whose first ten characters are dashes
// separates two statements; each statement loses its closing ";".
QStringList creationStatements(const QString& script);
// The creation script the program carries for a database.
QString creationScript(CarriedDatabase database);

// Creates the database file and runs its carried script. A database that fails half way is
// removed again, so that the next start creates it whole; the server's error is thrown.
void createCarriedDatabase(const QString& path, CarriedDatabase database, const fb::Credentials& credentials);
void createDatabaseWith(const QString& path, const QStringList& statements,
                        const fb::Credentials& credentials);

// Creates whichever of the three default database files of the program folder is missing, when
// the installation uses the default main database (nothing is ever created for a database
// elsewhere or on a server). Only a new installation gets a new main database: one that is
// missing beside the installation's documents or log database is reported, and nothing is
// created. Each database is created on a thread of its own while the screen keeps painting;
// `progress`, when given, hears which one is being made. Shows the errors and returns false when
// the run cannot go on.
bool CreateMissingDatabases(const TpvConfig& config, const RunState& run, const fb::Credentials& credentials,
                            const std::function<void(const QString&)>& progress = {});

} // namespace pv
