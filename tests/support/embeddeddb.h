#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace pvtest {

// Creates an embedded database at `path` and runs `script` in it.
void createDatabase(const QString& path, const QString& script = {});

// A database created from a script once per test executable; every test gets a copy of the
// file, which is much faster than creating it again.
class DatabaseTemplate {
public:
    explicit DatabaseTemplate(QString script);
    void copyTo(const QString& path);

private:
    QString script_;
    std::unique_ptr<QTemporaryDir> folder_;
    QString file_;
};

} // namespace pvtest
