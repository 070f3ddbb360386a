// Databases brought from the Windows installations: default character set NONE or WIN1252, text
// stored as Windows-1252. The connection talks WIN1252 to them, so their bytes survive a read and
// a write, a name fills its column to the last character, and a character Windows-1252 cannot hold
// is refused before anything is written.

#include "fbfixture.h"
#include "platform/codec/cp1252.h"
#include "platform/fb/attachment.h"
#include "platform/fb/error.h"
#include "platform/fb/script.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pv::fb;

namespace {

// Ú and Ñ lie outside ASCII, so this name shows whether the bytes written as Windows-1252 in SetUp
// come back as the same characters.
const QString kNunez = QStringLiteral("NÚÑEZ MUÑOZ");

// Each run builds a new database in its own temporary folder, with the default character set named
// by the parameter, and seeds row 1 with raw bytes. It then leaves a separate attachment in db for
// the test body, so every test starts from the same committed row.
class LegacyCharsetTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath(QStringLiteral("legacy.fdb"));
        CreateOptions options;
        // The parameter ("NONE" or "WIN1252") becomes the database default, so the schema's text
        // columns take that character set.
        options.charset = QString::fromLatin1(GetParam());
        Attachment created = Attachment::create(path, Credentials::configured(), options);
        executeScript(created, QString::fromUtf8(pvtest::kSampleSchema));
        created.detach();
        // The rows an old workstation wrote: Windows-1252 bytes, put in as they are.
        Attachment raw = Attachment::attach(path);
        Transaction tr(raw);
        // Casting name and code to OCTETS stores the encoded bytes without any conversion; the
        // widths 30 and 5 are the column sizes the tests below rely on (a 30-character name fills
        // name, and "ÁÉ" comes back padded to 5).
        Statement insert(tr, QStringLiteral("insert into sample (id, name, code, notes, data) values (1, "
                                            "cast(? as varchar(30) character set octets), "
                                            "cast(? as varchar(5) character set octets), ?, ?)"));
        // All four values are Windows-1252 byte arrays; notes and data get no cast, yet the first
        // test still expects to read them back as the original text.
        insert.execute({pv::cp1252::encode(kNunez), pv::cp1252::encode(QStringLiteral("ÁÉ")),
                        pv::cp1252::encode(QStringLiteral("Alérgico a la penicilina")),
                        pv::cp1252::encode(QStringLiteral("Observación\r\nsegunda línea"))});
        tr.commit();
        // db is attached only after the seed is committed, so the row is visible to every
        // statement the test body runs.
        db = Attachment::attach(path);
    }

    // The stored bytes of a text column, whatever the connection would make of them.
    QByteArray storedBytes(const char* column, int id = 1) {
        // A second attachment reads the column cast to OCTETS, so the bytes come back as stored
        // rather than as the connection would convert them. column is pasted into the SQL text, so
        // only literal column names are passed. An id with no row gives an empty array.
        Attachment other = Attachment::attach(path);
        Transaction tr(other);
        Statement s(tr, QStringLiteral("select cast(%1 as varchar(300) character set octets) from sample "
                                       "where id=?")
                            .arg(QLatin1String(column)));
        s.execute({id});
        return s.next() ? s.value(0).toByteArray() : QByteArray();
    }

    QTemporaryDir folder;
    QString path;
    Attachment db;
};

// Every TEST_P below runs twice: once on a NONE database and once on a WIN1252 one.
INSTANTIATE_TEST_SUITE_P(DefaultCharacterSets, LegacyCharsetTest, ::testing::Values("NONE", "WIN1252"));

TEST_P(LegacyCharsetTest, TheConnectionTalksWin1252AndReadsTheOldText) {
    // Both defaults are expected to make the connection talk WIN1252.
    EXPECT_TRUE(db.talksWin1252());
    Transaction tr(db);
    Statement s(tr, QStringLiteral("select name, code, notes, data from sample where id=1"));
    ASSERT_TRUE(s.executeAndFetch());
    EXPECT_EQ(s.asString("NAME"), kNunez);
    // A 5-character fixed-width column that holds two letters reads back with three trailing
    // spaces.
    EXPECT_EQ(s.asString("CODE"), QStringLiteral("ÁÉ   "));
    EXPECT_EQ(s.asString("NOTES"), QStringLiteral("Alérgico a la penicilina"));
    // The CR LF pair in the blob must survive unchanged.
    EXPECT_EQ(s.asString("DATA"), QStringLiteral("Observación\r\nsegunda línea"))
        << "a binary blob holding text reads as text";
}

TEST_P(LegacyCharsetTest, WritesKeepWindows1252BytesAndFillAColumnToItsLength) {
    // Twenty accented letters, one space and nine more characters make 30, one byte each in
    // Windows-1252, so the stored value is exactly 30 bytes.
    const QString full = QStringLiteral("ÁÉÍÓÚÑÜÇÀÈáéíóúñüçàè ÑAÑEZ MUÑ"); // 30 characters
    ASSERT_EQ(full.size(), 30);
    {
        Transaction tr(db);
        Statement update(tr, QStringLiteral("update sample set name=?, data=? where id=1"));
        update.execute({full, QStringLiteral("Añadido")});
        Statement insert(tr, QStringLiteral("insert into sample (id, name) values (2, ?)"));
        insert.execute({kNunez});
        tr.commit();
    }
    // The check goes through storedBytes and not through db, so it sees the bytes that were
    // written rather than a round trip through the same conversion.
    EXPECT_EQ(storedBytes("name"), pv::cp1252::encode(full));
    EXPECT_EQ(storedBytes("name", 2), pv::cp1252::encode(kNunez));
    EXPECT_EQ(storedBytes("data"), pv::cp1252::encode(QStringLiteral("Añadido")));

    Transaction tr(db);
    // Here the WHERE comparison goes through the same conversion as the writes, with the value as
    // a bound parameter.
    Statement s(tr, QStringLiteral("select name from sample where name=?"));
    s.execute({full});
    ASSERT_TRUE(s.next()) << "a bound value compares with what is stored";
}

TEST_P(LegacyCharsetTest, ACharacterOutsideWindows1252IsRefusedBeforeAnythingIsWritten) {
    Transaction tr(db);
    Statement update(tr, QStringLiteral("update sample set name=? where id=1"));
    try {
        // Ș and ✓ have no Windows-1252 byte, but € does. The message must name the first two and
        // must not list € beside Ș.
        update.execute({QStringLiteral("ȘTEFAN € ✓")});
        FAIL() << "a character the database cannot hold was sent";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Ș"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("✓"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("Ș€"))) << "€ is Windows-1252";
    }
    // Committing after the refusal shows that nothing was half-written: name still holds the
    // seeded bytes.
    tr.commit();
    EXPECT_EQ(storedBytes("name"), pv::cp1252::encode(kNunez));
}

// A database created with default options reports UTF8, and its connection keeps UTF8, so text
// outside Windows-1252 round-trips intact.
TEST(Utf8CharsetTest, TheProgramsOwnDatabasesTalkUtf8) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("own.fdb"));
    Attachment created = Attachment::create(path);
    EXPECT_FALSE(created.talksWin1252());
    executeScript(created, QStringLiteral("create table t (name varchar(10));"));
    created.detach();
    Attachment db = Attachment::attach(path);
    EXPECT_EQ(db.defaultCharacterSet(), QStringLiteral("UTF8"));
    EXPECT_FALSE(db.talksWin1252());
    Transaction tr(db);
    Statement(tr, QStringLiteral("insert into t values (?)")).execute({QStringLiteral("Ștefan ✓")});
    Statement s(tr, QStringLiteral("select name from t"));
    ASSERT_TRUE(s.executeAndFetch());
    EXPECT_EQ(s.asString(0), QStringLiteral("Ștefan ✓"));
}

} // namespace
