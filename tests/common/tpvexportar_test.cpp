// The exporter: the exact bytes of the text forms, the XML form, the row filter, the column
// choice, and what LibreOffice reads from the files.

#include "common/tpvexportar.h"
#include "platform/codec/cp1252.h"
#include "platform/fb/attachment.h"
#include "platform/fb/dataset.h"
#include "platform/fb/script.h"
#include "platform/fb/transaction.h"
#include "support/embeddeddb.h"
#include "support/scriptedui.h"

#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pv;

namespace {

// Three rows picked for edge cases. Row 1 has a name with a semicolon, double quotes and an
// apostrophe, a negative amount and a bigint above 32 bits. Row 2 has CR LF inside its name and
// valido = 0. Row 3 is NULL everywhere except id and valido.
const char* kTable = R"sql(
CREATE TABLE EXPO (
  ID INTEGER NOT NULL PRIMARY KEY,
  NOMBRE VARCHAR(60),
  IMPORTE NUMERIC(15,2),
  CUENTA BIGINT,
  RATIO DOUBLE PRECISION,
  FECHA DATE,
  MOMENTO TIMESTAMP,
  NOTAS BLOB SUB_TYPE 1,
  "valido" INTEGER
);
INSERT INTO EXPO VALUES (1, 'Ñúñez; García "Pepe" D''Angelo', -1234.5, 9000000000, 0.125,
  '2016-03-25', '2016-03-25 14:30:05', 'nota', 1);
INSERT INTO EXPO VALUES (2, 'Dolor; fiebre' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'tos', 12345678.9, -7, 1e20,
  '2024-02-29', '2024-02-29 00:00:00', NULL, 0);
INSERT INTO EXPO VALUES (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1);
)sql";

// Each test works on a fresh copy of a database built from kTable, so no export sees another
// test's changes. The scripted UI records every message shown and answers file dialogs from its
// script.
class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui = &pvtest::ScriptedUi::install();
        // Static, so the template database is built once per run and only copied for each test.
        static pvtest::DatabaseTemplate db(QString::fromUtf8(kTable));
        path = folder.filePath(QStringLiteral("e.fdb"));
        db.copyTo(path);
        att = fb::Attachment::attach(path);
        tr = std::make_unique<fb::Transaction>(att);
        ds = std::make_unique<fb::DataSet>(*tr);
    }
    void open(const QString& select) {
        ds->setSelectSql(select);
        ds->open();
    }
    // Runs one export into the temporary folder and returns the raw bytes written, so the encoding
    // can be compared exactly.
    QByteArray exportTo(TTipoExportacion type, const QString& name) {
        TpvExportar e;
        e.Tabla = ds.get();
        e.TipoExportacion = type;
        e.Fichero = folder.filePath(name);
        EXPECT_TRUE(e.Exportar());
        QFile f(e.Fichero);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    QTemporaryDir folder;
    QString path;
    fb::Attachment att;
    std::unique_ptr<fb::Transaction> tr;
    std::unique_ptr<fb::DataSet> ds;
    pvtest::ScriptedUi* ui = nullptr;
};

TEST_F(ExportTest, SemicolonFileBytes) {
    open(QStringLiteral(
        "SELECT ID, NOMBRE, IMPORTE, CUENTA, RATIO, FECHA, MOMENTO, \"valido\" FROM EXPO ORDER BY ID"));
    // Row 2 is dropped because its valido is 0, and the valido column itself is not written. The
    // semicolon in the name becomes a comma so it can't split the cell, while the double quotes
    // stay. Decimals use a comma, dates are dd/mm/yyyy, NULL is an empty cell, and every line,
    // header included, ends with a separator and then CR LF.
    const QString expected = QStringLiteral(
        "ID;NOMBRE;IMPORTE;CUENTA;RATIO;FECHA;MOMENTO;\r\n"
        "1;Ñúñez, García \"Pepe\" D'Angelo;-1234,5;9000000000;0,125;25/03/2016;25/03/2016 14:30:05;\r\n"
        "3;;;;;;;\r\n");
    const QByteArray written = exportTo(TTipoExportacion::CSV, QStringLiteral("a.csv"));
    EXPECT_EQ(cp1252::decode(written), expected)
        << "row 2 is not valid; the valido column is left out; NULL is empty";
    // Comparing the raw bytes with the cp1252 encoding shows that Ñ, ú and ñ are each written as
    // one byte, not as UTF-8.
    EXPECT_EQ(written, cp1252::encode(expected)) << "written in the single-byte code page";
    EXPECT_TRUE(ui->shown().empty());
}

TEST_F(ExportTest, TabFileAndTextCleaning) {
    open(QStringLiteral("SELECT ID, NOMBRE, IMPORTE, RATIO, MOMENTO FROM EXPO WHERE ID = 2"));
    // The XLS type writes tab-separated text. The CR LF inside the name turns into two spaces and
    // its semicolon into a comma, 1e20 prints as 1E20, and a timestamp at midnight shows only its
    // date.
    EXPECT_EQ(exportTo(TTipoExportacion::XLS, QStringLiteral("a.xls")),
              QByteArray("ID\tNOMBRE\tIMPORTE\tRATIO\tMOMENTO\t\r\n"
                         "2\tDolor, fiebre  tos\t12345678,9\t1E20\t29/02/2024\t\r\n"));
}

TEST_F(ExportTest, ChosenColumnsWithTheirTitles) {
    open(QStringLiteral("SELECT ID, NOMBRE, IMPORTE FROM EXPO ORDER BY ID"));
    TpvExportar e;
    e.Tabla = ds.get();
    // Columns come out in the data set's order, not this list's: ID and then IMPORTE. Each caption
    // pairs with the CheckListBox entry at the same position, so ID is titled Número and IMPORTE
    // is titled Importe (€). NOMBRE is unchecked and left out, and without a valido column all
    // three rows are written.
    e.CheckListBox = {
        {QStringLiteral("IMPORTE"), true}, {QStringLiteral("NOMBRE"), false}, {QStringLiteral("ID"), true}};
    e.slCaption = {QStringLiteral("Importe (€)"), QStringLiteral("Nombre"), QStringLiteral("Número")};
    e.Fichero = folder.filePath(QStringLiteral("c.csv"));
    std::vector<int> progress;
    e.OnRecordSave = [&](int n) { progress.push_back(n); };
    ASSERT_TRUE(e.Exportar());
    QFile f(e.Fichero);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), cp1252::encode(QStringLiteral(
                               "Número;Importe (€);\r\n1;-1234,5;\r\n2;12345678,9;\r\n3;;\r\n")));
    // OnRecordSave is called once per written row, with the running count.
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3}));
}

TEST_F(ExportTest, UnknownTypesAreReportedOnceAndLeftOut) {
    open(QStringLiteral("SELECT ID, NOTAS FROM EXPO ORDER BY ID"));
    // A BLOB text column has no export form: the header keeps its name, but the rows get no cell
    // for it.
    EXPECT_EQ(exportTo(TTipoExportacion::CSV, QStringLiteral("n.csv")),
              QByteArray("ID;NOTAS;\r\n1;\r\n2;\r\n3;\r\n"));
    // Reported once, although three rows hold the column.
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].text, QStringLiteral("Campo NOTAS tipo desconocido."));
}

TEST_F(ExportTest, XmlKeepsTheValidoAttribute) {
    open(QStringLiteral("SELECT ID, NOMBRE, FECHA, \"valido\" FROM EXPO ORDER BY ID"));
    // Unlike the text forms, XML keeps the valido attribute and leaves the text as stored,
    // semicolon included. Row 2 is still filtered out, which leaves two linea elements.
    const QByteArray xml = exportTo(TTipoExportacion::XML, QStringLiteral("a.xml"));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(xml));
    EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("datos"));
    const QDomNodeList lines = doc.documentElement().elementsByTagName(QStringLiteral("linea"));
    ASSERT_EQ(lines.size(), 2);
    const QDomElement first = lines.at(0).toElement();
    EXPECT_EQ(first.attribute(QStringLiteral("NOMBRE")), QStringLiteral("Ñúñez; García \"Pepe\" D'Angelo"));
    EXPECT_EQ(first.attribute(QStringLiteral("FECHA")), QStringLiteral("25/03/2016"));
    EXPECT_EQ(first.attribute(QStringLiteral("valido")), QStringLiteral("1"));
}

TEST_F(ExportTest, FileProblemsAndMisuseAreReported) {
    open(QStringLiteral("SELECT ID FROM EXPO"));
    TpvExportar e;
    e.Tabla = ds.get();
    // A path inside folders that don't exist can't be created, so Exportar shows the file message
    // and returns false.
    e.Fichero = folder.filePath(QStringLiteral("no/such/folder/x.csv"));
    EXPECT_FALSE(e.Exportar());
    TpvExportar wrong;
    wrong.Tabla = ds.get();
    // Setting titles without a column list is refused with its own message.
    wrong.slCaption = {QStringLiteral("x")};
    EXPECT_FALSE(wrong.Exportar());
    ASSERT_EQ(ui->shown().size(), 2u);
    EXPECT_EQ(ui->shown()[0].text,
              QStringLiteral("Ha ocurrido un error al crear el fichero. Compruebe que no lo tiene "
                             "abierto y que tiene permisos de escritura."));
    EXPECT_EQ(ui->shown()[1].text,
              QStringLiteral("Error en ClaseExportar : slCaption asignado pero CheckListBox no."));
}

TEST_F(ExportTest, TheUserChoosesTheFileAndItsExtensionTheFormat) {
    open(QStringLiteral("SELECT ID FROM EXPO WHERE ID = 1"));
    // With no Fichero set, Exportar asks for a file. The first scripted pick is a .xls name, which
    // sets TipoExportacion to XLS; the second is an empty name, as a cancelled dialog gives.
    ui->thenPick(folder.filePath(QStringLiteral("elegido.xls"))).thenPick(QString());
    TpvExportar e;
    e.Tabla = ds.get();
    EXPECT_TRUE(e.Exportar());
    EXPECT_EQ(e.TipoExportacion, TTipoExportacion::XLS);
    TpvExportar cancelled;
    cancelled.Tabla = ds.get();
    EXPECT_FALSE(cancelled.Exportar()) << "cancelling the dialog exports nothing";
    // Both scripted picks were used, so each export asked for a file.
    EXPECT_TRUE(ui->scriptFinished());
}

TEST_F(ExportTest, LibreOfficeReadsTheSameCells) {
    // Skipped where LibreOffice is absent, so the rest of the suite runs without it.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    open(QStringLiteral("SELECT ID, NOMBRE, IMPORTE, FECHA FROM EXPO WHERE ID = 1"));
    exportTo(TTipoExportacion::CSV, QStringLiteral("lo.csv"));
    // Read as a practice's spreadsheet would (semicolons, Windows-1252) and written back as
    // tab-separated UTF-8 to compare the cells.
    QTemporaryDir out;
    QProcess p;
    // HOME points at a throwaway folder, so LibreOffice keeps its profile there instead of in the
    // user's home.
    p.setProcessEnvironment([&] {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), out.path());
        return env;
    }());
    p.start(soffice,
            {QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:59,34,1,1"),
             QStringLiteral("--convert-to"), QStringLiteral("txt:Text - txt - csv (StarCalc):9,34,76,1"),
             QStringLiteral("--outdir"), out.path(), folder.filePath(QStringLiteral("lo.csv"))});
    ASSERT_TRUE(p.waitForFinished(120000));
    QFile converted(out.filePath(QStringLiteral("lo.txt")));
    ASSERT_TRUE(converted.open(QIODevice::ReadOnly)) << p.readAllStandardError().toStdString();
    const QStringList rows =
        QString::fromUtf8(converted.readAll()).split(QStringLiteral("\n"), Qt::SkipEmptyParts);
    ASSERT_GE(rows.size(), 2);
    // Row 0 is the header. Quotes are stripped before splitting on tabs, and that also removes the
    // quotes inside the name, which is why Pepe appears bare.
    const QStringList cells = rows[1].trimmed().remove(u'"').split(u'\t');
    ASSERT_GE(cells.size(), 4);
    EXPECT_EQ(cells[0], QStringLiteral("1"));
    EXPECT_EQ(cells[1], QStringLiteral("Ñúñez, García Pepe D'Angelo"));
    EXPECT_EQ(cells[3], QStringLiteral("25/03/2016"));
}

// Numbers print in a general form with a decimal comma. Trailing zeros are dropped and very large
// or small values take an exponent. The binary error of 0.1 + 0.2 (0.30000000000000004) is rounded
// away to 0,3, while a 15-digit whole number prints in full.
TEST(ExportNumber, GeneralFormatWithADecimalComma) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.0, "0"},        {12.5, "12,5"}, {-1234.5, "-1234,5"},
                 {1e20, "1E20"},    {1e-5, "1E-5"}, {123456789012345.0, "123456789012345"},
                 {0.1 + 0.2, "0,3"}};
    for (const auto& c : cases)
        EXPECT_EQ(exportNumber(c.value), QString::fromUtf8(c.text)) << c.text;
}

} // namespace
