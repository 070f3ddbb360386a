// A practice's database brought from its Windows installation: default character set NONE and
// Windows-1252 text. The patient file reads it, saves an edit without touching the bytes of what
// was not changed, stores a name at its column's full length, and refuses a character that the
// database cannot hold before writing anything.

#include "support/programfolder.h"
#include "support/scriptedui.h"
#include "support/widgets.h"

#include "config/runstate.h"
#include "db/datamod.h"
#include "db/dbcreation.h"
#include "db/upgrade.h"
#include "patients/customfields.h"
#include "patients/tdmpax.h"
#include "patients/tfpacientes.h"
#include "patients/tfpacientes2.h"
#include "platform/codec/cp1252.h"
#include "platform/fb/attachment.h"
#include "platform/fb/script.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <gtest/gtest.h>

using namespace pv;

namespace {

// The text columns of the old row and what they hold.
const std::vector<std::pair<const char*, QString>> kOldRow = {
    {"NOMBRE", QStringLiteral("JOSÉ")},
    {"APP1", QStringLiteral("NÚÑEZ")},
    {"APP2", QStringLiteral("MUÑOZ")},
    {"APELLIDOS", QStringLiteral("NÚÑEZ MUÑOZ")},
    {"APPNOM", QStringLiteral("NÚÑEZ MUÑOZ, JOSÉ")},
    {"DIRECCION", QStringLiteral("C/ Peñalba, 3º")},
    {"POBLACION", QStringLiteral("LEÓN")},
    {"OBS", QStringLiteral("Alérgico a la penicilina.\r\nRevisión en años alternos.")},
};

// Builds a main database with character set NONE and no PACIENTES_APPNOM_AI index, writes row 7 as
// raw Windows-1252 bytes through its own attachment, then opens Tdm and upgrades it. Each test
// starts from that one row.
class LegacyDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scripted UI is installed before anything else, so every message shown during the
        // upgrade and the saves is recorded and can be read back through ui->texts().
        ui = &pvtest::ScriptedUi::install();
        resetRunState();
        // SetUp requires the program folder to already hold a main database file. It is deleted so
        // that create can make a new one at the same path with the old character set.
        ASSERT_TRUE(QFile::remove(folder.mainDatabase()));
        fb::CreateOptions options;
        // With NONE, Firebird stores and returns text bytes without conversion, so the test
        // controls exactly which bytes end up on disk.
        options.charset = QStringLiteral("NONE");
        fb::Attachment created =
            fb::Attachment::create(folder.mainDatabase(), fb::Credentials::configured(), options);
        // The older installations' database lacks the index of names without accents.
        QStringList statements = creationStatements(creationScript(CarriedDatabase::Main));
        // Every creation statement that mentions the index is dropped, which reproduces the older
        // schema. The upgrade asserted at the end of SetUp has to add the index back.
        statements.removeIf(
            [](const QString& sql) { return sql.contains(QLatin1String("PACIENTES_APPNOM_AI")); });
        fb::executeStatements(created, statements, false);
        created.detach();

        // The row as the old workstations wrote it: Windows-1252 bytes.
        fb::Attachment raw = fb::Attachment::attach(folder.mainDatabase());
        fb::Transaction tr(raw);
        QStringList columns{QStringLiteral("HISTORIA"), QStringLiteral("TELEFONO")};
        QStringList marks{QStringLiteral("?"), QStringLiteral("?")};
        std::vector<QVariant> values{7, QStringLiteral("555")};
        for (const auto& [column, text] : kOldRow) {
            columns << QLatin1String(column);
            // Every text column except OBS is bound through a cast to character set octets, so
            // Firebird takes the parameter as bytes and does not transliterate them.
            marks << (column == std::string("OBS")
                          ? QStringLiteral("?")
                          : QStringLiteral("cast(? as varchar(100) character set octets)"));
            // Each value is the Windows-1252 encoding of the expected text. For example, "É"
            // becomes a single byte, where UTF-8 would need two.
            values.emplace_back(cp1252::encode(text));
        }
        // The statement lists ten columns: HISTORIA, TELEFONO and the eight from kOldRow, with the
        // markers and values built in that same order.
        fb::Statement insert(tr, QStringLiteral("insert into pacientes (%1) values (%2)")
                                     .arg(columns.join(u','), marks.join(u',')));
        insert.bindAll(values);
        insert.execute();
        tr.commit();

        run.PathDb = folder.mainDatabase();
        run.PathDbDoc = folder.documentsDatabase();
        run.PathDbLog = folder.logDatabase();
        dm = std::make_unique<Tdm>(run, fb::Credentials::configured());
        ASSERT_TRUE(dm->isConnected());
        // The tests below rely on Tdm treating this NONE database as Windows-1252 text. Without
        // that, the names shown and the bytes saved would not match kOldRow.
        ASSERT_TRUE(dm->mainDatabase().talksWin1252());
        // The upgrade gives it that index, in the collation of its own character set.
        ASSERT_EQ(UpgradeMainDatabase(*dm, run), std::vector<int>{107});
    }
    void TearDown() override {
        dm.reset();
        resetRunState();
    }

    // What is stored in a text column, as bytes.
    QByteArray storedBytes(int historia, const char* column) {
        fb::Attachment other = fb::Attachment::attach(folder.mainDatabase());
        fb::Transaction tr(other);
        const QString cast =
            column == std::string("OBS")
                ? QStringLiteral("obs")
                : QStringLiteral("cast(%1 as varchar(100) character set octets)").arg(QLatin1String(column));
        fb::Statement s(tr, QStringLiteral("select %1 from pacientes where historia=?").arg(cast));
        s.execute({historia});
        return s.next() ? s.value(0).toByteArray() : QByteArray("<no row>");
    }

    pvtest::ProgramFolder folder;
    RunState run;
    pvtest::ScriptedUi* ui = nullptr;
    std::unique_ptr<Tdm> dm;
};

TEST_F(LegacyDatabaseTest, AnEditSavesWithoutChangingTheBytesOfWhatWasNotEdited) {
    TfPacientes list(*dm);
    ASSERT_EQ(list.pax().IbdPac().recordCount(), 1);
    EXPECT_EQ(list.grid()->model()->index(0, 1).data().toString(), QStringLiteral("NÚÑEZ MUÑOZ, JOSÉ"));
    CustomFieldStore store(dm->mainDatabase());
    {
        // The file window lives in an inner block, so it is destroyed before storedBytes reads the
        // database.
        TfPacientes2 file(list.pax(), store, false, false);
        EXPECT_EQ(pvtest::child<QLineEdit>(file, "EdApp1")->text(), QStringLiteral("NÚÑEZ"));
        // The editor shows the stored "\r\n" as "\n". The loop after saving still expects the
        // original "\r\n" bytes in OBS, so the untouched memo must not be rewritten.
        EXPECT_EQ(file.findChild<QPlainTextEdit*>(QStringLiteral("MemoObs"))->toPlainText(),
                  QStringLiteral("Alérgico a la penicilina.\nRevisión en años alternos."));
        pvtest::child<QLineEdit>(file, "EdTelefono")->setText(QStringLiteral("987 654 321"));
        // If the save fails, the messages the scripted UI received are printed to explain why.
        ASSERT_TRUE(file.Guardar()) << ui->texts().join(u'|').toStdString();
    }
    for (const auto& [column, text] : kOldRow) {
        SCOPED_TRACE(column);
        // SCOPED_TRACE adds the column name to any failure. All eight old columns must keep their
        // exact bytes although only TELEFONO was edited.
        EXPECT_EQ(storedBytes(7, column), cp1252::encode(text));
    }
    EXPECT_EQ(storedBytes(7, "TELEFONO"), QByteArray("987 654 321"));
}

TEST_F(LegacyDatabaseTest, NamesAreFoundWhateverTheirCaseAndAccents) {
    TfPacientes list(*dm);
    list.sortColumn().ColActiva = QStringLiteral("APPNOM");
    // The search text filters the active sort column only. "peñalba" appears in DIRECCION, not in
    // APPNOM, so it is expected to find 0 rows, while "nunez" and "jose" find the row despite case
    // and accents.
    for (const char* typed : {"nunez", "NÚÑEZ MUÑOZ", "jose", "peñalba"}) {
        list.searchBox()->setText(QString::fromUtf8(typed));
        ASSERT_TRUE(list.refresh());
        EXPECT_EQ(list.pax().IbdPac().recordCount(), std::string(typed) == "peñalba" ? 0 : 1) << typed;
    }
    list.sortColumn().ColActiva = QStringLiteral("POBLACION");
    // Switching the active column to POBLACION lets plain "leon" find "LEÓN".
    list.searchBox()->setText(QStringLiteral("leon"));
    ASSERT_TRUE(list.refresh());
    EXPECT_EQ(list.pax().IbdPac().recordCount(), 1);
}

TEST_F(LegacyDatabaseTest, AnAccentedNameAtTheColumnsFullLengthSaves) {
    TfPacientes list(*dm);
    CustomFieldStore store(dm->mainDatabase());
    TfPacientes2 file(list.pax(), store, false, true);
    // Seven of these letters are accented. That makes 37 bytes in UTF-8 but exactly 30 in
    // Windows-1252, which is what the stored bytes are compared with.
    const QString name = QStringLiteral("MARÍA DE LOS ÁNGELES ÑUÑEZ ÉÍÓ"); // 30 characters
    ASSERT_EQ(name.size(), 30);
    pvtest::child<QLineEdit>(file, "EdNombre")->setText(name);
    pvtest::child<QLineEdit>(file, "EdApp1")->setText(QStringLiteral("PEÑA"));
    pvtest::child<QLineEdit>(file, "EdHistoria")->setText(QStringLiteral("8"));
    ASSERT_TRUE(file.Guardar()) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(storedBytes(8, "NOMBRE"), cp1252::encode(name));
    // APPNOM is expected as APP1, a comma and a space, then the name, encoded byte for byte in
    // Windows-1252.
    EXPECT_EQ(storedBytes(8, "APPNOM"), cp1252::encode(QStringLiteral("PEÑA, ") + name));
}

TEST_F(LegacyDatabaseTest, ACharacterTheDatabaseCannotHoldIsRefusedBeforeAnythingIsWritten) {
    TfPacientes list(*dm);
    CustomFieldStore store(dm->mainDatabase());
    TfPacientes2 file(list.pax(), store, false, true);
    // "Ș" (S with comma below) is not among the Windows-1252 characters, so the name cannot be
    // encoded for this database.
    pvtest::child<QLineEdit>(file, "EdNombre")->setText(QStringLiteral("ȘTEFAN"));
    pvtest::child<QLineEdit>(file, "EdApp1")->setText(QStringLiteral("POPESCU"));
    pvtest::child<QLineEdit>(file, "EdHistoria")->setText(QStringLiteral("9"));
    EXPECT_FALSE(file.Guardar());
    // The last message names the field's label and the offending character.
    EXPECT_EQ(ui->texts().last(),
              QStringLiteral("La base de datos no puede guardar estos caracteres:\nNombre: "
                             "Ș\n\nCámbielos y vuelva a guardar."));
    // After the refusal swAlta is still true and no row 9 exists, which shows the check ran before
    // any insert.
    EXPECT_TRUE(file.swAlta);
    EXPECT_EQ(storedBytes(9, "NOMBRE"), QByteArray("<no row>"));
}

} // namespace
