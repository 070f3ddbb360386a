/*
 * Builds a temporary program folder for a test, holding the example documents from the source tree
 * and, when asked, copies of the three carried databases. Each kind of database is created once
 * per test executable in a static temporary folder. Every later folder gets a file copy instead of
 * a new database.
 */
#include "support/programfolder.h"

#include "db/dbcreation.h"
#include "support/embeddeddb.h"

#include <QDir>
#include <QFile>
#include <map>
#include <stdexcept>

namespace pvtest {

namespace {

// One template file per carried database, made on first use.
const QString& templateOf(pv::CarriedDatabase database) {
    // These statics outlive every test; the map holds one file per database kind, named by the
    // enumerator's integer value.
    static std::map<pv::CarriedDatabase, QString> files;
    static QTemporaryDir folder;
    auto found = files.find(database);
    if (found == files.end()) {
        const QString path =
            folder.filePath(QStringLiteral("template%1.fdb").arg(static_cast<int>(database)));
        pv::createCarriedDatabase(path, database, pv::fb::Credentials::configured());
        found = files.emplace(database, path).first;
    }
    return found->second;
}

void copyTemplate(pv::CarriedDatabase database, const QString& to) {
    // QFile::copy refuses an existing target, so copying into a folder that already holds the file
    // throws.
    if (!QFile::copy(templateOf(database), to))
        throw std::runtime_error("cannot copy a database template to " + to.toStdString());
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
}

} // namespace

ProgramFolder::ProgramFolder(Databases databases) {
    if (!folder_.isValid())
        throw std::runtime_error("cannot create a temporary program folder");
    // The example documents an installation carries.
    QDir().mkpath(file(QStringLiteral("ejemplos")));
    const QDir examples(QStringLiteral(PV_SOURCE_DIR "/resources/ejemplos"));
    // A failed copy of an example document is not reported.
    for (const QString& name : examples.entryList(QDir::Files))
        QFile::copy(examples.filePath(name), file(QStringLiteral("ejemplos/") + name));
    if (databases == Databases::Created) {
        copyTemplate(pv::CarriedDatabase::Main, mainDatabase());
        copyTemplate(pv::CarriedDatabase::Documents, documentsDatabase());
        copyTemplate(pv::CarriedDatabase::Log, logDatabase());
    }
}

void ProgramFolder::writeIni(const QByteArray& content) const {
    QFile f(file(QStringLiteral("pulvana.ini")));
    // A short write counts as a failure too.
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        throw std::runtime_error("cannot write the initialisation file");
}

QByteArray ProgramFolder::readFile(const QString& name) const {
    QFile f(file(name));
    // A file that cannot be opened reads as empty, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace pvtest
