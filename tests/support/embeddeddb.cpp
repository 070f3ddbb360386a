/*
 * Makes embedded databases from scripts, and lets a template database built once be copied for
 * each test.
 */
#include "support/embeddeddb.h"

#include "platform/fb/attachment.h"
#include "platform/fb/script.h"

#include <QFile>
#include <stdexcept>

namespace pvtest {

void createDatabase(const QString& path, const QString& script) {
    pv::fb::Attachment att = pv::fb::Attachment::create(path);
    if (!script.isEmpty())
        pv::fb::executeScript(att, script);
    att.detach();
}

DatabaseTemplate::DatabaseTemplate(QString script) : script_(std::move(script)) {}

void DatabaseTemplate::copyTo(const QString& path) {
    // The template is built on the first copy only; folder_ is set after creation succeeds, so a
    // failed build is tried again on the next call.
    if (!folder_) {
        auto folder = std::make_unique<QTemporaryDir>();
        const QString file = folder->filePath(QStringLiteral("template.fdb"));
        createDatabase(file, script_);
        folder_ = std::move(folder);
        file_ = file;
    }
    // QFile::copy does not overwrite, so any old file at the target is removed first.
    QFile::remove(path);
    if (!QFile::copy(file_, path))
        throw std::runtime_error("cannot copy the template database to " + path.toStdString());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
}

} // namespace pvtest
