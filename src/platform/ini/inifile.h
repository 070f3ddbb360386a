#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace pv {

class IniError : public std::runtime_error {
public:
    explicit IniError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// An initialisation file with the semantics of the Windows profile functions, which the
// practice's files were written for: section and key names are case-insensitive, "[General]"
// is a section like any other, values are text taken as written (blanks around them trimmed,
// one pair of enclosing quotes removed), the first of duplicated sections or keys wins, and
// every write goes to disk at once, keeping the other lines, their order and comments.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return path_; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Decimal, or hexadecimal with "$" or "0x"; anything else gives the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Writers throw IniError when the file cannot be written.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

private:
    void reloadIfChanged() const;
    void save();
    // Index of the section's header line, or -1.
    int findSection(const QString& section) const;
    // Index of the key's line inside the section that starts at `header`, or -1.
    int findKey(int header, const QString& key) const;
    int sectionEnd(int header) const;

    QString path_;
    mutable std::vector<QString> lines_;
    mutable bool utf8_ = true;
    mutable bool crlf_ = true;
    mutable QDateTime loadedModified_;
    mutable qint64 loadedSize_ = -1;
    mutable bool loadedExists_ = false;
    mutable bool loaded_ = false;
};

} // namespace pv
