#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>

namespace pv {

// The report of a backup or a restore as its window shows it, line by line, and as it is kept in
// "Copias.log". Lines may come from the thread that does the work; the listener is called on
// that thread for each one.
class BackupReport {
public:
    void setListener(std::function<void(const QString&)> listener);

    // A line as it is (an empty one by default).
    void line(const QString& text = {});
    // A line that begins with the moment it was written: "2026/12/13 10:00:00 text".
    void stamped(const QString& text);
    // Three stamped lines: 100 "-", the text, 100 "-".
    void heading(const QString& text);

    QStringList lines() const;
    // Writes the report to a file; false when it cannot be written.
    bool saveTo(const QString& file) const;
    // Adds the report at the end of a file (made when missing), after an empty line when the file
    // already holds something; false, with the file as it was, when it cannot be written.
    bool appendTo(const QString& file) const;

private:
    mutable std::mutex mutex_;
    QStringList lines_;
    std::function<void(const QString&)> listener_;
};

} // namespace pv
