/*
 * Collects report lines under a mutex and hands each new line to the listener. saveTo writes the
 * whole report in place of a file, and appendTo adds it after whatever the file already holds.
 */
#include "backup/backupreport.h"

#include "common/tpvfecha.h"
#include "platform/runtime/clock.h"

#include <QFile>
#include <QSaveFile>

namespace pv {

void BackupReport::setListener(std::function<void(const QString&)> listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

void BackupReport::line(const QString& text) {
    std::function<void(const QString&)> listener;
    {
        std::lock_guard lock(mutex_);
        lines_ << text;
        // The listener is copied under the lock and called after the lock is released, so a
        // listener that calls line() or lines() does not lock the non-recursive mutex a second
        // time.
        listener = listener_;
    }
    if (listener)
        listener(text);
}

void BackupReport::stamped(const QString& text) {
    line(TpvFecha(clock().now()).yyyymmddhhmmss() + u' ' + text);
}

void BackupReport::heading(const QString& text) {
    const QString rule(100, u'-');
    stamped(rule);
    stamped(text);
    stamped(rule);
}

QStringList BackupReport::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool BackupReport::saveTo(const QString& file) const {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier report whole.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    out.write(lines().join(u'\n').toUtf8() + '\n');
    return out.commit();
}

bool BackupReport::appendTo(const QString& file) const {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    // The size before writing decides whether a separating empty line is needed, and it is the
    // size the file is cut back to on failure.
    const qint64 before = out.size();
    const QByteArray text =
        (before > 0 ? QByteArray("\n") : QByteArray()) + lines().join(u'\n').toUtf8() + '\n';
    if (out.write(text) == text.size() && out.flush())
        return true;
    // A disk that filled up keeps the file as it was, not with part of the report.
    out.resize(before);
    return false;
}

} // namespace pv
