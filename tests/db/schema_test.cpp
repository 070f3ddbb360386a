// The structure of new databases against the tables' descriptions: every table, column, type,
// default and NOT NULL; the indexes, foreign keys, generators, the view and the trigger.

#include "db/dbcreation.h"
#include "db/upgradesteps.h"
#include "platform/fb/attachment.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "support/programfolder.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

using namespace pv;

namespace {

// A column as the creation script declares it, read back from the system tables.
QString declaredType(const fb::Statement& c) {
    // Rebuilds the declared SQL type from the system-table codes, using the pairs the switch below
    // lists. Any other code comes out as "type N", so an unfamiliar type shows up in the
    // comparison rather than being hidden.
    const int type = c.asInt("FTYPE");
    const int scale = c.asInt("FSCALE");
    const int precision = c.asInt("FPRECISION");
    const int chars = c.asInt("FCHARS");
    // A negative scale on one of the three integer codes means a NUMERIC with -scale decimals. For
    // example, code 8 with scale -2 and precision 9 gives "NUMERIC(9,2)". This check must come
    // before the switch, which would otherwise name such a column by its integer type.
    if ((type == 7 || type == 8 || type == 16) && scale < 0)
        return QStringLiteral("NUMERIC(%1,%2)").arg(precision).arg(-scale);
    switch (type) {
    case 7:
        return QStringLiteral("SMALLINT");
    case 8:
        return QStringLiteral("INTEGER");
    case 16:
        return QStringLiteral("BIGINT");
    case 10:
        return QStringLiteral("FLOAT");
    case 27:
        return QStringLiteral("DOUBLE PRECISION");
    case 12:
        return QStringLiteral("DATE");
    case 13:
        return QStringLiteral("TIME");
    case 35:
        return QStringLiteral("TIMESTAMP");
    case 14:
        return QStringLiteral("CHAR(%1)").arg(chars);
    case 37:
        return QStringLiteral("VARCHAR(%1)").arg(chars);
    case 261:
        return QStringLiteral("BLOB SUB_TYPE %1").arg(c.asInt("FSUBTYPE"));
    default:
        return QStringLiteral("type %1").arg(type);
    }
}

// Returns one line per column of the database's user tables, as "TABLE COLUMN TYPE [DEFAULT ...]
// [NOT NULL]". The query excludes system relations and views (views have VIEW_BLR set). The
// column's own NOT NULL flag and default win over the domain's, and a missing flag counts as 0.
QStringList columnsOf(const QString& database) {
    fb::Attachment db = fb::Attachment::attach(database);
    fb::Transaction tr(db);
    fb::Statement c(
        tr, QStringLiteral(
                "SELECT TRIM(RF.RDB$RELATION_NAME) AS TNAME, TRIM(RF.RDB$FIELD_NAME) AS CNAME, "
                "F.RDB$FIELD_TYPE AS FTYPE, F.RDB$FIELD_SUB_TYPE AS FSUBTYPE, F.RDB$FIELD_SCALE AS FSCALE, "
                "F.RDB$FIELD_PRECISION AS FPRECISION, F.RDB$CHARACTER_LENGTH AS FCHARS, "
                "COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) AS NOTNULL, "
                "COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE) AS DEF "
                "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL"));
    c.execute();
    QStringList lines;
    while (c.next()) {
        QString line = c.asString("TNAME") + u' ' + c.asString("CNAME") + u' ' + declaredType(c);
        // An empty default source means the column has no default, and nothing is added to the
        // line.
        const QString def = c.asString("DEF").trimmed();
        if (!def.isEmpty())
            line += u' ' + def;
        if (c.asInt("NOTNULL") != 0)
            line += QStringLiteral(" NOT NULL");
        lines << line;
    }
    // Sorting makes the result independent of the order the system tables return rows in.
    lines.sort();
    return lines;
}

// Reads the expected lines from the source tree, skipping blank lines and '#' comments, and sorts
// them like columnsOf. Opening is checked with EXPECT rather than ASSERT because gtest's ASSERT
// macros only work in functions that return void.
QStringList expectedColumns() {
    QFile f(QStringLiteral(PV_SOURCE_DIR "/tests/db/expected_schema.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList lines;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.isEmpty() && !line.startsWith(u'#'))
            lines << line;
    }
    lines.sort();
    return lines;
}

// Returns the first column of every row, trimmed of the padding that CHAR names carry, sorted.
QStringList namesOf(const QString& database, const QString& sql) {
    fb::Attachment db = fb::Attachment::attach(database);
    fb::Transaction tr(db);
    fb::Statement s(tr, sql);
    s.execute();
    QStringList names;
    while (s.next())
        names << s.asString(0).trimmed();
    names.sort();
    return names;
}

// ProgramFolder provides the freshly created main, documents and log databases the checks read.
class SchemaTest : public ::testing::Test {
protected:
    pvtest::ProgramFolder folder;
};

// Whole lines are compared, so a column whose type, default or NOT NULL differs appears once under
// missing and once under not described.
TEST_F(SchemaTest, EveryColumnOfTheMainDatabaseIsAsDescribed) {
    const QStringList actual = columnsOf(folder.mainDatabase());
    const QStringList expected = expectedColumns();
    QStringList missing, unexpected;
    for (const QString& line : expected)
        if (!actual.contains(line))
            missing << line;
    for (const QString& line : actual)
        if (!expected.contains(line))
            unexpected << line;
    EXPECT_TRUE(missing.isEmpty()) << "missing or different:\n" << missing.join(u'\n').toStdString();
    EXPECT_TRUE(unexpected.isEmpty()) << "not described:\n" << unexpected.join(u'\n').toStdString();
    QSet<QString> tables;
    for (const QString& line : actual)
        tables.insert(line.section(u' ', 0, 0));
    // The table count is taken from the first word of each line, the table name.
    EXPECT_EQ(tables.size(), 50);
}

// The index query leaves out indexes that back a constraint and the RDB$ ones, so only explicitly
// created indexes are listed.
TEST_F(SchemaTest, IndexesForeignKeysGeneratorsAndTheView) {
    const QString db = folder.mainDatabase();
    EXPECT_EQ(namesOf(db, QStringLiteral(
                              "SELECT RDB$INDEX_NAME FROM RDB$INDICES I WHERE COALESCE(RDB$SYSTEM_FLAG,0)=0 "
                              "AND RDB$INDEX_NAME NOT STARTING WITH 'RDB$' AND NOT EXISTS (SELECT 1 FROM "
                              "RDB$RELATION_CONSTRAINTS C WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME)")),
              (QStringList{"APUNTESNOMBRES_VALOR", "APUNTES_APP1",        "APUNTES_APP2",
                           "APUNTES_IDAGFEC",      "CIEDIA_CODIGO",       "CIEPAX_CODDIAG",
                           "CIEPAX_HISTORIA",      "CIEPAX_IDVIS",        "COBLIN_IDCAB",
                           "COBLIN_IDFRA",         "CPDATOS_T1",          "EMAILLOG_IDAPUNTE",
                           "FRACAB_IDVISITA",      "FRACAB_SERIEFACTURA", "FRALIN_IDFRA",
                           "FRALIN_IDVISITA",      "HONORARIOS_MS",       "HORARIOSA_AGFEC",
                           "PACIENTES_APPNOM",     "PACIENTES_APPNOM_AI", "PACIENTES_HISTORIA_DESC",
                           "VISITAS_FECHA",        "VISITAS_FECHA_DESC",  "VISITAS_HISTFECHA",
                           "VISITAS_ID_DESC"}));
    // Each foreign key is listed with its delete rule.
    EXPECT_EQ(
        namesOf(
            db,
            QStringLiteral(
                "SELECT TRIM(RDB$CONSTRAINT_NAME) || ' ' || TRIM(RDB$DELETE_RULE) FROM RDB$REF_CONSTRAINTS")),
        (QStringList{"HISTCLILIN_HISTCLICAB CASCADE", "IMPLIN_IMPCAB CASCADE", "INFLIN_INFCAB CASCADE",
                     "PLAN_PARR CASCADE", "RES_VIS CASCADE", "VIS_PAC CASCADE"}));
    EXPECT_EQ(
        namesOf(db, QStringLiteral(
                        "SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS WHERE "
                        "RDB$CONSTRAINT_TYPE='UNIQUE' AND RDB$CONSTRAINT_NAME NOT STARTING WITH 'RDB$'")),
        (QStringList{"UN_SERVICIOCIA_CIATARCOD", "UN_SERVICIOS_CODIGO"}));
    const QStringList generators = namesOf(
        db,
        QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG,0)=0"));
    // Only the total and a few names of generators are checked, not the full list.
    EXPECT_EQ(generators.size(), 41);
    for (const char* g : {"IDHISTORIA", "IDMEDICO", "IDCONFIG", "IDPLANTILLA", "IDCABIMPRESOS",
                          "IDLININFORMES", "IDWAGENDA", "IDTECLASTXT"})
        EXPECT_TRUE(generators.contains(QString::fromLatin1(g))) << g;
    fb::Attachment main = fb::Attachment::attach(db);
    fb::Transaction tr(main);
    // The stored view source lacks the CREATE header. It is compared with the part of
    // serviceViewStatement() after its first " AS\n".
    fb::Statement view(
        tr, QStringLiteral("SELECT RDB$VIEW_SOURCE FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='VW_SERCIA'"));
    ASSERT_TRUE(view.executeAndFetch());
    EXPECT_EQ(view.asString(0).trimmed(),
              serviceViewStatement().section(QStringLiteral(" AS\n"), 1).trimmed());
    fb::Statement trigger(tr, QStringLiteral("SELECT RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE "
                                             "RDB$TRIGGER_NAME='APUNTES_NOMBRES'"));
    ASSERT_TRUE(trigger.executeAndFetch());
    // The stored trigger source likewise lacks its header, so the header is prepended before
    // comparing with the statement the upgrade uses.
    EXPECT_EQ(QStringLiteral("CREATE TRIGGER APUNTES_NOMBRES FOR APUNTES AFTER INSERT OR UPDATE ") +
                  trigger.asString(0).trimmed(),
              appointmentNamesTriggerStatement())
        << "the upgrade makes the trigger the creation script makes";
}

// These two small databases are listed in full inline instead of in the description file.
TEST_F(SchemaTest, TheDocumentsAndLogDatabases) {
    EXPECT_EQ(
        columnsOf(folder.documentsDatabase()),
        (QStringList{"DOCUMENTOS ARCHIVO VARCHAR(255)", "DOCUMENTOS DESCRIPCION VARCHAR(255)",
                     "DOCUMENTOS DOCUMENTO BLOB SUB_TYPE 0", "DOCUMENTOS FECHA TIMESTAMP",
                     "DOCUMENTOS ID INTEGER NOT NULL", "DOCUMENTOS IDTIPO1 INTEGER",
                     "DOCUMENTOS IDTIPO2 INTEGER", "DOCUMENTOS IDTIPO3 INTEGER", "DOCUMENTOS INDICE INTEGER",
                     "DOCUMENTOS ORIGEN VARCHAR(8)", "DOCUMENTOS TIPO VARCHAR(5)"}));
    EXPECT_EQ(
        namesOf(folder.documentsDatabase(),
                QStringLiteral(
                    "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG,0)=0")),
        QStringList{QStringLiteral("IDDOCUMENTOS")});
    EXPECT_EQ(columnsOf(folder.logDatabase()),
              (QStringList{"TABLA ACCION INTEGER", "TABLA COMENTARIO VARCHAR(512)", "TABLA FECHA TIMESTAMP",
                           "TABLA IP SMALLINT", "TABLA IP4 VARCHAR(20)", "TABLA PC VARCHAR(30)",
                           "TABLA USUARIO INTEGER"}));
}

} // namespace
