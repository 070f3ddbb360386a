/*
 * Creates the three databases the program carries, from creation scripts in its resources. A
 * script is split into statements and run on a newly created file. When a statement fails, the
 * file is dropped or deleted. CreateMissingDatabases decides whether anything may be created, then
 * creates each missing file behind a busy indicator and gathers the failures into one message.
 */
#include "db/dbcreation.h"

#include "config/runstate.h"
#include "config/tpvconfig.h"
#include "platform/fb/attachment.h"
#include "platform/fb/error.h"
#include "platform/fb/script.h"
#include "platform/runtime/busy.h"
#include "platform/runtime/uiservice.h"

#include <QDir>

#include <QFile>
#include <QFileInfo>

namespace pv {

QStringList creationStatements(const QString& script) {
    QStringList statements;
    QString current;
    auto finish = [&] {
        // Each chunk is trimmed and loses one trailing ';', and chunks left blank are dropped:
        // "a;\n----------\n\n----------\nb" gives the two statements "a" and "b".
        QString sql = current.trimmed();
        if (sql.endsWith(u';'))
            sql.chop(1);
        if (!sql.trimmed().isEmpty())
            statements << sql.trimmed();
        current.clear();
    };
    const QStringList lines =
        QString(script).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("----------"))) {
            finish();
            continue;
        }
        current += line + u'\n';
    }
    finish();
    return statements;
}

QString creationScript(CarriedDatabase database) {
    // Any value other than Main and Documents selects the log script.
    const char* name = database == CarriedDatabase::Main        ? ":/db/main.sql"
                       : database == CarriedDatabase::Documents ? ":/db/documents.sql"
                                                                : ":/db/log.sql";
    QFile file(QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        throw fb::Error(
            QStringLiteral("The program's creation script %1 is missing.").arg(QLatin1String(name)));
    return QString::fromUtf8(file.readAll());
}

void createCarriedDatabase(const QString& path, CarriedDatabase database,
                           const fb::Credentials& credentials) {
    createDatabaseWith(path, creationStatements(creationScript(database)), credentials);
}

void createDatabaseWith(const QString& path, const QStringList& statements,
                        const fb::Credentials& credentials) {
    fb::Attachment db = fb::Attachment::create(path, credentials);
    try {
        // If a statement fails, the partly built database is dropped; when even that fails, it is
        // detached and its file removed, and the original error is rethrown in both cases.
        fb::executeStatements(db, statements, false);
        db.detach();
    } catch (const fb::Error&) {
        try {
            db.dropDatabase();
        } catch (const fb::Error&) {
            db.detach();
            QFile::remove(path);
        }
        throw;
    }
}

bool CreateMissingDatabases(const TpvConfig& config, const RunState& run, const fb::Credentials& credentials,
                            const std::function<void(const QString&)>& progress) {
    const struct {
        QString path;
        CarriedDatabase database;
        const char* what;
    } files[] = {
        {config.PathExe + config.NomGdb, CarriedDatabase::Main, "la base de datos principal"},
        {config.PathExe + config.NomGdb2, CarriedDatabase::Documents, "la base de datos de documentos"},
        {config.PathExe + QStringLiteral("logs.db"), CarriedDatabase::Log,
         "la base de datos del registro de actividad"},
    };
    bool allThere = true;
    for (const auto& f : files)
        allThere = allThere && QFileInfo::exists(f.path);
    // Nothing is created when all three files exist, or when PathDb is not exactly the program
    // folder's main database path.
    if (allThere || run.PathDb != files[0].path)
        return true;

    // The documents or the log of an installation are there and its main database is not: an
    // empty one would hide the loss, so the practice is told what is missing instead.
    if (!QFileInfo::exists(files[0].path) &&
        (QFileInfo::exists(files[1].path) || QFileInfo::exists(files[2].path))) {
        ui().message(
            MessageKind::Error, QStringLiteral("¡ Atención !"),
            QStringLiteral("No se encuentra la base de datos principal ") +
                QDir::toNativeSeparators(files[0].path) + QStringLiteral(".") + blankLine() +
                QStringLiteral("Las demás bases de datos de esta instalación sí están, así que no se "
                               "creará una base de datos principal vacía. Recupérela de una copia de "
                               "seguridad o revise la configuración en pulvana.ini.") +
                lineBreak() + cannotGoOn());
        return false;
    }

    QString errors;
    {
        // The block ends the busy indicator before any error box appears.
        BusyIndicator busy; // hourglass while the databases are created
        for (const auto& f : files) {
            if (QFileInfo::exists(f.path))
                continue;
            // The progress callback is optional and is told about each database just before it is
            // created.
            if (progress)
                progress(QStringLiteral("Creando ") + QString::fromUtf8(f.what) + QStringLiteral("…"));
            try {
                // The screen goes on painting meanwhile: a first start is never a frozen window.
                whileBusy([&] { createCarriedDatabase(f.path, f.database, credentials); });
            } catch (const fb::Error& e) {
                // Main is first in the list, so errors is still empty when its failure is stored;
                // each later failure is appended after a blank line.
                if (f.database == CarriedDatabase::Main || errors.isEmpty())
                    errors = e.message();
                else
                    errors += blankLine() + e.message();
            }
        }
    }
    if (errors.isEmpty())
        return true;
    ui().message(MessageKind::Error, QStringLiteral("¡ Atención !"),
                 QStringLiteral("Ha ocurrido un error al crear las bases de datos.") + blankLine() + errors);
    return false;
}

} // namespace pv
