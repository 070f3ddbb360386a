#pragma once

#include <QString>
#include <QTemporaryDir>

namespace pvtest {

// A temporary program folder, as an installation has it: the folder of the executable, where
// the initialisation file and, by default, the three databases live. The databases are copies
// of ones made once per test executable from the program's carried creation scripts; the
// example documents of the installation are in "ejemplos".
class ProgramFolder {
public:
    enum class Databases { None, Created };
    explicit ProgramFolder(Databases databases = Databases::Created);

    // With the trailing delimiter, as TpvConfig.PathExe.
    QString path() const { return folder_.path() + u'/'; }
    QString file(const QString& name) const { return path() + name; }
    QString mainDatabase() const { return file(QStringLiteral("pulvana.db")); }
    QString documentsDatabase() const { return file(QStringLiteral("pulvanadoc.db")); }
    QString logDatabase() const { return file(QStringLiteral("logs.db")); }
    void writeIni(const QByteArray& content) const;
    QByteArray readFile(const QString& name) const;

private:
    QTemporaryDir folder_;
};

} // namespace pvtest
