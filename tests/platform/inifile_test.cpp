// Initialisation files read and written with the Windows profile semantics.

#include "platform/codec/cp1252.h"
#include "platform/ini/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using pv::IniError;
using pv::IniFile;

namespace {

// Returns the raw bytes, so the write tests can compare CRLF endings and the single-byte encoding
// exactly instead of decoded text.
QByteArray readAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Writes the fixture bytes verbatim, so the parser sees exactly the CRLF endings and code page
// given in each test.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// Each test gets its own temporary folder; path names a file inside it that does not exist until a
// test writes it, and the folder is removed with the fixture.
class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // Members initialise in declaration order, so folder already exists when filePath is called
    // here; declaring path first would use an unconstructed directory.
    QString path = folder.filePath(QStringLiteral("pulvana.ini"));
};

TEST_F(IniFileTest, ReadsValuesAsTheProfileFunctionsDo) {
    writeAll(path, "; comment\r\n"
                   "[General]\r\n"
                   "PathDb = C:\\Pulvana\\pulvana.db \r\n"
                   "Empty=\r\n"
                   "Quoted=\"  spaced  \"\r\n"
                   "Single='x'\r\n"
                   "Half=\"x\r\n"
                   "Eq=a=b\r\n"
                   "Dup=first\r\n"
                   "dup=second\r\n"
                   "Hex=$1F\r\n"
                   "Hex2=0x10\r\n"
                   "Neg=-12\r\n"
                   "Bad=12abc\r\n"
                   "Big=99999999999\r\n"
                   "NoEquals\r\n"
                   "[general]\r\n"
                   "Other=ignored, the first section wins\r\n"
                   "[Otra Sección]\r\n"
                   "Clave=ñandú\r\n");
    const IniFile ini(path);
    // Each row gives a lookup and its expected text; "<default>" marks lookups that must fall back
    // to the default argument. Half keeps its lone opening quote, Single and Quoted lose one
    // matching pair of quotes, Dup returns the first of the two case-variant keys, and Other is
    // not found because the second [general] header repeats the first section.
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } strings[] = {
        {"General", "PathDb", "C:\\Pulvana\\pulvana.db"},
        {"GENERAL", "pathdb", "C:\\Pulvana\\pulvana.db"},
        {"General", "Empty", ""},
        {"General", "Quoted", "  spaced  "},
        {"General", "Single", "x"},
        {"General", "Half", "\"x"},
        {"General", "Eq", "a=b"},
        {"General", "Dup", "first"},
        {"General", "Other", "<default>"},
        {"General", "Missing", "<default>"},
        {"Missing", "PathDb", "<default>"},
        {"otra sección", "CLAVE", "ñandú"},
    };
    for (const auto& c : strings) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                 QStringLiteral("<default>")),
                  QString::fromUtf8(c.expected));
    }
    // All lookups use 7 as the default: $1F gives 31 and 0x10 gives 16, while trailing letters, a
    // value beyond int range, an empty value and a missing key all give 7 rather than a partial or
    // truncated number.
    const struct {
        const char* key;
        int expected;
    } integers[] = {{"Hex", 31}, {"Hex2", 16}, {"Neg", -12},  {"Bad", 7},
                    {"Big", 7},  {"Empty", 7}, {"Missing", 7}};
    for (const auto& c : integers) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.readInteger(QStringLiteral("General"), QString::fromUtf8(c.key), 7), c.expected);
    }
    // Hex holds 31, and a non-zero integer reads as true; a missing key returns the given default.
    EXPECT_TRUE(ini.readBool(QStringLiteral("General"), QStringLiteral("Hex"), false));
    EXPECT_FALSE(ini.readBool(QStringLiteral("General"), QStringLiteral("Missing"), false));
    EXPECT_TRUE(ini.valueExists(QStringLiteral("general"), QStringLiteral("EMPTY")));
    // A line without "=" is not a value, while "Empty=" is one even though its text is empty.
    EXPECT_FALSE(ini.valueExists(QStringLiteral("general"), QStringLiteral("NoEquals")));
    EXPECT_EQ(ini.sections(), (QStringList{QStringLiteral("General"), QStringLiteral("Otra Sección")}));
    // The 12 keys of General are PathDb through Big; "dup" repeats Dup, NoEquals has no "=", and
    // Other sits in the repeated section.
    EXPECT_EQ(ini.keys(QStringLiteral("General")).size(), 12)
        << "duplicates and lines without \"=\" are not keys";
}

// An existing key keeps its own spelling ("A", though written as "a"), a new key goes after the
// last key of its section and before the blank line, a new section is appended at the end, and
// integers and booleans are written as decimal text, true as 1.
TEST_F(IniFileTest, WritesKeepEverythingElseInPlace) {
    writeAll(path, "; cabecera\r\n[General]\r\nA=1\r\n\r\n[Otra]\r\nB=2\r\n");
    IniFile ini(path);
    ini.writeString(QStringLiteral("general"), QStringLiteral("a"), QStringLiteral("uno"));
    ini.writeString(QStringLiteral("General"), QStringLiteral("New"), QStringLiteral(""));
    ini.writeInteger(QStringLiteral("Otra"), QStringLiteral("C"), -3);
    ini.writeBool(QStringLiteral("Nueva"), QStringLiteral("D"), true);
    EXPECT_EQ(readAll(path),
              QByteArray("; cabecera\r\n[General]\r\nA=uno\r\nNew=\r\n\r\n[Otra]\r\nB=2\r\nC=-3\r\n"
                         "[Nueva]\r\nD=1\r\n"));
    // Deletion matches the key and section names case-insensitively, and erasing a section removes
    // its header together with all its keys.
    ini.deleteKey(QStringLiteral("Otra"), QStringLiteral("b"));
    ini.eraseSection(QStringLiteral("NUEVA"));
    EXPECT_EQ(readAll(path),
              QByteArray("; cabecera\r\n[General]\r\nA=uno\r\nNew=\r\n\r\n[Otra]\r\nC=-3\r\n"));
}

// Without a file no section exists; the first write creates it with CRLF endings, a null QString
// is stored as an empty value, and a second IniFile on the same path finds it.
TEST_F(IniFileTest, NewFileIsCreatedOnFirstWrite) {
    IniFile ini(path);
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("General")));
    ini.writeString(QStringLiteral("General"), QStringLiteral("PathDb"), QString());
    EXPECT_EQ(readAll(path), QByteArray("[General]\r\nPathDb=\r\n"));
    EXPECT_TRUE(IniFile(path).valueExists(QStringLiteral("General"), QStringLiteral("PathDb")));
}

// A file read as single-byte text is written back in the same code page, including the new value,
// rather than switching to UTF-8.
TEST_F(IniFileTest, SingleByteFilesStaySingleByte) {
    writeAll(path, pv::cp1252::encode(QStringLiteral("[General]\r\nRuta=C:\\Médico\r\n")));
    IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("General"), QStringLiteral("Ruta")),
              QStringLiteral("C:\\Médico"));
    ini.writeString(QStringLiteral("General"), QStringLiteral("Otra"), QStringLiteral("ñ€"));
    EXPECT_EQ(readAll(path),
              pv::cp1252::encode(QStringLiteral("[General]\r\nRuta=C:\\Médico\r\nOtra=ñ€\r\n")));
}

// Two objects on the same path: the reader sees each write by the other, so its values are not
// taken from a copy read once.
TEST_F(IniFileTest, ChangesByAnotherWriterAreSeen) {
    IniFile reader(path);
    IniFile writer(path);
    writer.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1"));
    EXPECT_EQ(reader.readString(QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("1"));
    writer.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("22"));
    EXPECT_EQ(reader.readString(QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("22"));
}

// The folders on this path do not exist, so the write throws IniError; the read that follows still
// returns its default, so the failed write left no value behind.
TEST_F(IniFileTest, UnwritableFileThrows) {
    IniFile ini(folder.filePath(QStringLiteral("no/such/folder/x.ini")));
    EXPECT_THROW(ini.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")), IniError);
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")),
              QStringLiteral("d"));
}

} // namespace
