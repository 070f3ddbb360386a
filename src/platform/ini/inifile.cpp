/*
 * Reads and writes a Windows-style INI file held in memory as its list of lines. The list is
 * reloaded whenever the file's existence, modification time or size differs from what was last
 * loaded or saved. Lookups find a section's header, bound the section at the next header and match
 * section and key names case-insensitively. Every write edits the lines in place, keeping
 * comments, blank lines and unrecognised lines, and then saves the whole file at once, in the
 * encoding and line ending it was read with.
 */
#include "platform/ini/inifile.h"

#include "platform/codec/cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <climits>

namespace pv {

namespace {

// A header is recognised by its leading "[" alone. A line with no "]" still counts, and headerName
// then takes the rest of the line.
bool isHeader(const QString& trimmed) {
    return trimmed.startsWith(u'[');
}

QString headerName(const QString& trimmed) {
    // Example: "[ Printer ] ; note" has close at 10, so mid(1, 9) gives " Printer ", trimmed to
    // "Printer".
    const qsizetype close = trimmed.indexOf(u']');
    return (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
}

bool isComment(const QString& trimmed) {
    return trimmed.startsWith(u';');
}

// Splits "key=value"; false for lines that hold no key.
bool splitKey(const QString& line, QString* key, QString* value) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || isComment(trimmed) || isHeader(trimmed))
        return false;
    // The first "=" splits the line, so a value may itself contain "=". Key and value are trimmed
    // separately: "  Port = 3050 " gives "Port" and "3050", while "=x" holds no key.
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return !key->isEmpty();
}

QString unquote(const QString& value) {
    // Only the same quote character at both ends is stripped: "\"abc\"" gives abc, but "'abc\""
    // and a lone quote stay as they are.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool parseInteger(QString text, int* out) {
    text = text.trimmed();
    bool negative = false;
    // The sign comes before any hex prefix. Example: "-$10" gives negative, base 16 and v 16, so
    // the result is -16.
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text.startsWith(u'-');
        text.remove(0, 1);
    }
    int base = 10;
    if (text.startsWith(u'$')) {
        base = 16;
        text.remove(0, 1);
    } else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text.remove(0, 2);
    }
    if (text.isEmpty())
        return false;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, base);
    if (!ok)
        return false;
    const qlonglong signedValue = negative ? -v : v;
    // A decimal value outside int range is rejected, so the caller falls back to its default:
    // "2147483648" does not wrap.
    if (base == 10 && (signedValue < INT_MIN || signedValue > INT_MAX))
        return false;
    // Hexadecimal values wrap to 32 bits, as a Windows integer does ($FFFFFFFF is -1).
    *out = static_cast<int>(static_cast<quint32>(signedValue));
    return true;
}

} // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

void IniFile::reloadIfChanged() const {
    const QFileInfo info(path_);
    const bool exists = info.exists();
    // This const reader refreshes the cache. A file that is still missing is not looked for again,
    // and an existing one is reread only when its time or size has changed.
    if (loaded_ && exists == loadedExists_ &&
        (!exists || (info.lastModified() == loadedModified_ && info.size() == loadedSize_)))
        return;

    lines_.clear();
    // The defaults hold for a missing or unreadable file, so a file created by a later write is
    // UTF-8 with CRLF.
    utf8_ = true;
    crlf_ = true;
    loaded_ = true;
    loadedExists_ = exists;
    loadedModified_ = exists ? info.lastModified() : QDateTime();
    loadedSize_ = exists ? info.size() : -1;
    if (!exists)
        return;

    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return; // an unreadable file reads as empty, as the profile functions do
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);

    // utf8_ records which decoding was taken, so save() writes the file back in the same encoding.
    QString text = cp1252::decodeUtf8OrCp1252(bytes, &utf8_);
    // CRLF is kept when any CRLF occurs or when there is no newline at all; only a file with bare
    // LF alone is saved with LF.
    crlf_ = bytes.contains("\r\n") || !bytes.contains('\n');
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList split = text.split(u'\n');
    // A trailing newline leaves an empty last element, which is dropped so that each save does not
    // add a blank line. Stray "\r" at line ends (mixed endings) are chopped below.
    if (!split.isEmpty() && split.back().isEmpty())
        split.removeLast();
    for (QString& l : split) {
        if (l.endsWith(u'\r'))
            l.chop(1);
        lines_.push_back(std::move(l));
    }
}

void IniFile::save() {
    // After a failed write the next read goes back to the file, so nothing unsaved is reported.
    const auto fail = [this] {
        loaded_ = false;
        throw IniError(QStringLiteral("No se puede escribir en el archivo %1").arg(path_));
    };
    const QFileInfo info(path_);
    // An existing read-only file fails before anything is written.
    if (info.exists() && !info.isWritable())
        fail();

    QString text;
    // Every line, the last one included, ends with the line ending, so a saved file always ends
    // with one.
    const QLatin1String eol(crlf_ ? "\r\n" : "\n");
    for (const QString& l : lines_) {
        text += l;
        text += eol;
    }
    const QByteArray bytes = utf8_ ? text.toUtf8() : cp1252::encode(text);

    QSaveFile file(path_);
    // QSaveFile writes to a temporary file and renames it on commit. The fallback writes in place
    // where no temporary file can be created in the folder.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail();

    // The new time and size are recorded, so the next reloadIfChanged sees this program's own
    // write as already loaded.
    const QFileInfo written(path_);
    loadedExists_ = true;
    loadedModified_ = written.lastModified();
    loadedSize_ = written.size();
}

int IniFile::findSection(const QString& section) const {
    // The first matching header wins. A later section with the same name is never read or written,
    // though sections() lists the name once.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const QString trimmed = lines_[i].trimmed();
        if (isHeader(trimmed) && sameName(headerName(trimmed), section))
            return static_cast<int>(i);
    }
    return -1;
}

int IniFile::sectionEnd(int header) const {
    std::size_t i = static_cast<std::size_t>(header) + 1;
    while (i < lines_.size() && !isHeader(lines_[i].trimmed()))
        ++i;
    // One past the section's last line: the next header's index, or the line count.
    return static_cast<int>(i);
}

int IniFile::findKey(int header, const QString& key) const {
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        QString k;
        if (splitKey(lines_[static_cast<std::size_t>(i)], &k, nullptr) && sameName(k, key))
            return i;
    }
    return -1;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    reloadIfChanged();
    const int header = findSection(section);
    if (header < 0)
        return defaultValue;
    const int line = findKey(header, key);
    if (line < 0)
        return defaultValue;
    QString k, value;
    // The result is not checked because findKey already matched this line.
    splitKey(lines_[static_cast<std::size_t>(line)], &k, &value);
    return unquote(value);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    int value = 0;
    // An absent key reads as empty, which parseInteger rejects, so the default is returned.
    return parseInteger(readString(section, key), &value) ? value : defaultValue;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
    // Booleans are read as integers: "0" is false and any other valid integer is true, while text
    // such as "true" fails to parse and gives the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::sectionExists(const QString& section) const {
    reloadIfChanged();
    return findSection(section) >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    reloadIfChanged();
    const int header = findSection(section);
    return header >= 0 && findKey(header, key) >= 0;
}

QStringList IniFile::sections() const {
    reloadIfChanged();
    QStringList out;
    for (const QString& l : lines_) {
        const QString trimmed = l.trimmed();
        if (isHeader(trimmed)) {
            const QString name = headerName(trimmed);
            if (!out.contains(name, Qt::CaseInsensitive))
                out << name;
        }
    }
    return out;
}

QStringList IniFile::keys(const QString& section) const {
    reloadIfChanged();
    QStringList out;
    const int header = findSection(section);
    if (header < 0)
        return out;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        QString k;
        if (splitKey(lines_[static_cast<std::size_t>(i)], &k, nullptr) &&
            !out.contains(k, Qt::CaseInsensitive))
            out << k;
    }
    return out;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    reloadIfChanged();
    int header = findSection(section);
    if (header < 0) {
        // A new section goes at the end of the file with the key as its only line, and no blank
        // separator is added.
        lines_.push_back(QLatin1Char('[') + section + QLatin1Char(']'));
        lines_.push_back(key + QLatin1Char('=') + value);
        save();
        return;
    }
    const int line = findKey(header, key);
    if (line >= 0) {
        QString existingKey;
        splitKey(lines_[static_cast<std::size_t>(line)], &existingKey, nullptr);
        // The key keeps its spelling as found, and the spaces around "=" go: "Port = 3050" becomes
        // "Port=4000". The value is written without quotes.
        lines_[static_cast<std::size_t>(line)] = existingKey + QLatin1Char('=') + value;
    } else {
        // After the section's last non-blank line, so a blank separator stays in place.
        int insertAt = sectionEnd(header);
        while (insertAt > header + 1 && lines_[static_cast<std::size_t>(insertAt - 1)].trimmed().isEmpty())
            --insertAt;
        lines_.insert(lines_.begin() + insertAt, key + QLatin1Char('=') + value);
    }
    save();
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString& section, const QString& key) {
    reloadIfChanged();
    const int header = findSection(section);
    if (header < 0)
        return;
    const int line = findKey(header, key);
    if (line < 0)
        return;
    // Only the first matching line goes; a later duplicate of the key then becomes the one that is
    // read.
    lines_.erase(lines_.begin() + line);
    save();
}

void IniFile::eraseSection(const QString& section) {
    reloadIfChanged();
    const int header = findSection(section);
    if (header < 0)
        return;
    // Removes the header and every line up to the next header, comments and blank lines included.
    lines_.erase(lines_.begin() + header, lines_.begin() + sectionEnd(header));
    save();
}

} // namespace pv
