/*
 * Holds the main database's upgrade steps, together with the SQL and data-copying code they use.
 * Each step pairs a number with a check on a SchemaStructure and a list of statements, and may add
 * a function to run afterwards. runUpgradeSteps walks the list in order, runs only the steps whose
 * check holds, and re-reads the structure after each one, so a later check sees what earlier steps
 * made. The check factories turn table, column and object names into such checks, and indexes()
 * keeps every plain index's creation statement in one map. A kCommitMark inside a statement list
 * commits, so that the statements after it can use objects just created.
 */
#include "db/upgradesteps.h"

#include "db/schemastructure.h"
#include "platform/fb/generator.h"
#include "platform/fb/statement.h"
#include "platform/fb/textsearch.h"
#include "platform/fb/transaction.h"

#include <map>

namespace pv {

namespace {

using Check = std::function<bool(const SchemaStructure&)>;

// The lambda captures the literal pointers by value, and the QLatin1String views are built at each
// call of the check. It holds when the column is absent, which is also the case when its whole
// table is absent.
Check noColumn(const char* table, const char* column) {
    return [=](const SchemaStructure& s) {
        return !s.columnExists(QLatin1String(table), QLatin1String(column));
    };
}
// Used by the steps that drop obsolete columns: once the column is dropped the check fails, so the
// step does not run again.
Check hasColumn(const char* table, const char* column) {
    return
        [=](const SchemaStructure& s) { return s.columnExists(QLatin1String(table), QLatin1String(column)); };
}
// The usual check for a step that creates a table and its generator; only the table is looked up,
// and its presence stands for both.
Check noTable(const char* table) {
    return [=](const SchemaStructure& s) { return !s.tableExists(QLatin1String(table)); };
}
// Holds only for a user table and not for a view of that name, since tableExists looks in the
// tables set alone; step 29 uses it to drop HISTCLI only while HISTCLI is still there.
Check hasTable(const char* table) {
    return [=](const SchemaStructure& s) { return s.tableExists(QLatin1String(table)); };
}
// The index names are read from RDB$INDICES without a system-flag filter, so this check also sees
// indexes that the engine made for keys.
Check noIndex(const char* index) {
    return [=](const SchemaStructure& s) { return !s.indexExists(QLatin1String(index)); };
}
// Only user triggers are read into the structure, so an engine trigger of the same name does not
// count.
Check noTrigger(const char* trigger) {
    return [=](const SchemaStructure& s) { return !s.triggerExists(QLatin1String(trigger)); };
}
// A missing column has length 0 and so counts as shorter. For example, with FORMULARIOS.TIPO at 20
// characters, 20 < 30 holds and step 17 widens it to 35; on the next read 35 < 30 fails, so the
// step runs only once.
Check shorterThan(const char* table, const char* column, int length) {
    return [=](const SchemaStructure& s) {
        return s.columnLength(QLatin1String(table), QLatin1String(column)) < length;
    };
}
// Unquoted constraint names are held in upper case in the catalogue, which matches the upper-cased
// lookup.
Check noConstraint(const char* constraint) {
    return [=](const SchemaStructure& s) { return !s.constraintExists(QLatin1String(constraint)); };
}

// Every password column is widened to this length, and step 105 compares each column's declared
// length with it.
constexpr int kPasswordColumnLength = 128;

// The six columns that hold sign-in passwords, as table and column pairs. Both the check and the
// statements of step 105 read this one list, so a pair added here is covered by both.
const std::vector<std::pair<QString, QString>>& passwordColumns() {
    static const std::vector<std::pair<QString, QString>> columns = {
        {QStringLiteral("MEDICOS"), QStringLiteral("CONTRAS")},
        {QStringLiteral("MEDICOS"), QStringLiteral("UACPWD2")},
        {QStringLiteral("MEDICOS"), QStringLiteral("UACPWD3")},
        {QStringLiteral("MEDICOS"), QStringLiteral("UACPWD4")},
        {QStringLiteral("MEDICOS"), QStringLiteral("UACPWD5")},
        {QStringLiteral("CONFIG"), QStringLiteral("PWDADM")},
    };
    return columns;
}

// Builds one ALTER per pair, e.g. ALTER TABLE CONFIG ALTER PWDADM TYPE VARCHAR(128): the
// two-string arg fills %1 and %2, and the following arg fills %3. Every pair gets a statement,
// including columns that are already wide enough.
QStringList passwordWideningStatements() {
    QStringList statements;
    for (const auto& [table, column] : passwordColumns())
        statements << QStringLiteral("ALTER TABLE %1 ALTER %2 TYPE VARCHAR(%3)")
                          .arg(table, column)
                          .arg(kPasswordColumnLength);
    return statements;
}

// Maps each index name to its CREATE statement, built once on first use. The keys must be upper
// case, because indexStatement upper-cases its argument before the lookup.
const std::map<QString, QString>& indexes() {
    static const std::map<QString, QString> list = {
        {"APUNTES_APP1", "CREATE INDEX APUNTES_APP1 ON APUNTES (APP1)"},
        {"APUNTES_APP2", "CREATE INDEX APUNTES_APP2 ON APUNTES (APP2)"},
        {"APUNTES_IDAGFEC", "CREATE INDEX APUNTES_IDAGFEC ON APUNTES (IDAGENDA, FECHA)"},
        {"APUNTESNOMBRES_VALOR", "CREATE INDEX APUNTESNOMBRES_VALOR ON APUNTESNOMBRES (VALOR, CAMPO)"},
        {"CIEDIA_CODIGO", "CREATE UNIQUE INDEX CIEDIA_CODIGO ON CIEDIA (CODIGO)"},
        {"CIEPAX_CODDIAG", "CREATE INDEX CIEPAX_CODDIAG ON CIEPAX (CODDIAG)"},
        {"CIEPAX_IDVIS", "CREATE INDEX CIEPAX_IDVIS ON CIEPAX (IDVIS)"},
        {"CIEPAX_HISTORIA", "CREATE INDEX CIEPAX_HISTORIA ON CIEPAX (HISTORIA)"},
        {"COBLIN_IDCAB", "CREATE INDEX COBLIN_IDCAB ON COBLIN (IDCAB)"},
        {"COBLIN_IDFRA", "CREATE INDEX COBLIN_IDFRA ON COBLIN (IDFRA)"},
        {"CPDATOS_T1", "CREATE INDEX CPDATOS_T1 ON CPDATOS (TABLA, ID1)"},
        {"EMAILLOG_IDAPUNTE", "CREATE INDEX EMAILLOG_IDAPUNTE ON EMAILLOG (IDAPUNTE)"},
        {"FRACAB_IDVISITA", "CREATE INDEX FRACAB_IDVISITA ON FRACAB (IDVISITA)"},
        {"FRACAB_SERIEFACTURA", "CREATE INDEX FRACAB_SERIEFACTURA ON FRACAB (SERIE, FACTURA)"},
        {"FRALIN_IDFRA", "CREATE INDEX FRALIN_IDFRA ON FRALIN (IDFRA)"},
        {"FRALIN_IDVISITA", "CREATE INDEX FRALIN_IDVISITA ON FRALIN (IDVISITA)"},
        {"HONORARIOS_MS", "CREATE INDEX HONORARIOS_MS ON HONORARIOS (IDMED, IDSEG)"},
        {"HORARIOSA_AGFEC", "CREATE INDEX HORARIOSA_AGFEC ON HORARIOSA (AGENDA, FECHA)"},
        {"PACIENTES_APPNOM", "CREATE INDEX PACIENTES_APPNOM ON PACIENTES (APPNOM)"},
        {"PACIENTES_HISTORIA_DESC",
         "CREATE DESCENDING INDEX PACIENTES_HISTORIA_DESC ON PACIENTES (HISTORIA)"},
        {"VISITAS_FECHA", "CREATE INDEX VISITAS_FECHA ON VISITAS (FECHA)"},
        {"VISITAS_FECHA_DESC", "CREATE DESCENDING INDEX VISITAS_FECHA_DESC ON VISITAS (FECHA)"},
        {"VISITAS_HISTFECHA", "CREATE INDEX VISITAS_HISTFECHA ON VISITAS (HISTORIA, FECHA)"},
        {"VISITAS_ID_DESC", "CREATE DESCENDING INDEX VISITAS_ID_DESC ON VISITAS (ID)"},
    };
    return list;
}

// Step 78: the personalised paragraphs move to the general table of hidden items.
void copyPersonalParagraphs(fb::Transaction& tr) {
    // Runs only when step 78 found no PERSONALIZADO and has just created it, so the new table
    // starts empty and the ids can start at 1.
    fb::Statement rows(tr, QStringLiteral("select IDMED, IDPAR from parrafospers"));
    fb::Statement insert(
        tr, QStringLiteral("insert into PERSONALIZADO (id,idmed,idobj,tipo) values (?,?,?,'PAR')"));
    rows.execute();
    qint64 n = 0;
    // Each parrafospers row becomes a 'PAR' row, with IDMED as idmed and IDPAR as idobj.
    while (rows.next())
        insert.execute({++n, rows.value(0), rows.value(1)});
    // The ids are consecutive from 1. With three source rows they are 1, 2 and 3 and the generator
    // is set to 3, so the next value it hands out follows them; with no rows it is set to 0.
    fb::setGeneratorValue(tr, QStringLiteral("IDPERSONALIZADO"), n);
}

// Step 80: each coded diagnosis learns the history number of its visit.
void fillDiagnosisHistories(fb::Transaction& tr) {
    // The inner join to VISITAS skips any diagnosis whose visit is missing; its HISTORIA stays
    // NULL until step 101 sets it to 0.
    fb::Statement rows(tr,
                       QStringLiteral("select c.id,v.historia from ciepax c, visitas v where c.idvis=v.id"));
    fb::Statement update(tr, QStringLiteral("update ciepax set historia=? where id=?"));
    rows.execute();
    // The parameters go in the update's placeholder order: the visit's history first, then the
    // diagnosis id.
    while (rows.next())
        update.execute({rows.value(1), rows.value(0)});
}

} // namespace

// Upper-cases the name, so callers may use any case. at() throws std::out_of_range for a name
// missing from the map. Because the steps call this while their static list is being built, such a
// name makes the first call of mainUpgradeSteps throw.
QString indexStatement(const QString& index) {
    return indexes().at(index.toUpper());
}

// The view joins each company service to the general service with the same code. The LEFT OUTER
// JOIN keeps company rows that have no general service, and their NOMGEN is NULL. SC.NOMBRE is
// exposed as NOMCOM.
QString serviceViewStatement() {
    return QStringLiteral(
        "CREATE VIEW \"VW_SERCIA\" (\n"
        "\"CIA\",\n\"TARIFA\",\n\"CODIGO\",\n\"NOMCOM\",\n\"CODIGOEXT\",\n\"PRECIO\",\n\"NOMGEN\"\n"
        ") AS\n"
        "SELECT SC.CIA,SC.TARIFA,SC.CODIGO,SC.NOMBRE,SC.CODIGOEXT,SC.PRECIO,SS.NOMBRE AS NOMGEN "
        "FROM SERVICIOCIA SC\n"
        "LEFT OUTER JOIN SERVICIOS SS\n"
        "ON SC.CODIGO=SS.CODIGO");
}

// Builds one IF per name column: NOMBRE is filed under kind 'N', while APP1 and APP2 both go under
// 'A'. A value is added to APUNTESNOMBRES only when it is non-empty (> '' is not true for '' or
// NULL), differs from the old value, and is not yet listed for that kind.
QString appointmentNamesTriggerStatement() {
    QString names;
    for (const auto& [column, kind] : {std::pair{"NOMBRE", "N"}, {"APP1", "A"}, {"APP2", "A"}})
        names +=
            QStringLiteral("  IF (NEW.%1 > '' AND NEW.%1 IS DISTINCT FROM OLD.%1 AND\n"
                           "      NOT EXISTS (SELECT 1 FROM APUNTESNOMBRES WHERE VALOR = NEW.%1 AND CAMPO "
                           "= '%2')) THEN\n"
                           "    INSERT INTO APUNTESNOMBRES (VALOR, CAMPO) VALUES (NEW.%1, '%2');\n")
                .arg(QLatin1String(column), QLatin1String(kind));
    // On insert the OLD values read as NULL, so a new appointment with APP1 = 'ABC' adds ('ABC',
    // 'A') unless that pair is already listed. An update that leaves APP1 unchanged adds nothing
    // for it.
    return QStringLiteral("CREATE TRIGGER APUNTES_NOMBRES FOR APUNTES AFTER INSERT OR UPDATE AS\nBEGIN\n") +
           names + QStringLiteral("END");
}

// Built once, on the first call, and then shared. The order matters, because each check is tested
// against the structure left by the steps before it. For example, step 3 creates SMSLOG without
// REMITENTE, so step 5 then finds that column missing and adds it. Step 34 adds IMPCOBRADOINC, so
// on a database that step 34 upgraded, step 38, which checks that same column, is skipped. Many
// steps check one marker column or table and take the rest of what they add as coming with it:
// step 14 checks UACMAXTRY alone and adds seven columns.
const std::vector<UpgradeStep>& mainUpgradeSteps() {
    // The commit marks let data statements use the columns they follow. Step 65 adds BIMP1,
    // IRPFIMP and IRPFPOR, commits, and then fills them for existing invoices, with BIMP1 taken
    // from IMPORTE. Step 85 creates TARIFAS and its generator, inserts tariff 0 and sets the
    // generator to 0. Step 91 then adds CIA, sets it to 1 on every tariff and deletes tariff 0.
    // Step 69 creates the four CIE tables and their generators, and creates CIEDIA_CODIGO last,
    // once CIEDIA exists.
    static const std::vector<UpgradeStep> steps = {
        {1,
         noColumn("CONFIG", "SMSUSU"),
         {"ALTER TABLE CONFIG ADD SMSUSU VARCHAR(100)", "ALTER TABLE CONFIG ADD SMSPWD VARCHAR(100)"},
         true},
        {2,
         noTable("SMSPLAN"),
         {"CREATE TABLE SMSPLAN (ID INTEGER NOT NULL, NOMBRE VARCHAR(80), TEXTO VARCHAR(300), PRIMARY KEY "
          "(ID))",
          "CREATE GENERATOR IDSMSPLAN"},
         true},
        {3,
         noTable("SMSLOG"),
         {"CREATE TABLE SMSLOG (ID INTEGER NOT NULL, TIPO VARCHAR(5), IDTIPO1 INTEGER, IDTIPO2 INTEGER, "
          "IDTIPO3 "
          "INTEGER, FECHA TIMESTAMP, MOVIL VARCHAR(15), TEXTO VARCHAR(300), RESULTADO VARCHAR(300), PRIMARY "
          "KEY (ID))",
          "CREATE GENERATOR IDSMSLOG"},
         true},
        {4, noColumn("APUNTES", "SMSENVIADO"), {"ALTER TABLE APUNTES ADD SMSENVIADO SMALLINT"}, true},
        {5, noColumn("SMSLOG", "REMITENTE"), {"ALTER TABLE SMSLOG ADD REMITENTE VARCHAR(12)"}, true},
        {6,
         noTable("MENUSU"),
         {"CREATE TABLE MENUSU (IDUSU INTEGER NOT NULL, OPCION VARCHAR(30), DESACTIVADO CHAR(1), PRIMARY KEY "
          "(IDUSU,OPCION))"},
         true},
        {7, noColumn("MEDICOS", "DNI"), {"ALTER TABLE MEDICOS ADD DNI VARCHAR(12)"}, true},
        {8, noColumn("MEDICOS", "PERMISOS"), {"ALTER TABLE MEDICOS ADD PERMISOS CHAR(10)"}, true},
        {9, noColumn("MEDICOS", "ESPECIALIDAD"), {"ALTER TABLE MEDICOS ADD ESPECIALIDAD VARCHAR(35)"}, true},
        {10,
         noTable("FORMASPAGO"),
         {"CREATE TABLE FORMASPAGO (ID INTEGER NOT NULL, NOMBRE VARCHAR(12), PRIMARY KEY (ID))",
          "CREATE GENERATOR IDFORMASPAGO"},
         true},
        {11, noColumn("SEGUROS", "FORMAP"), {"ALTER TABLE SEGUROS ADD FORMAP SMALLINT"}, true},
        {12, noColumn("FRALIN", "FORMAP"), {"ALTER TABLE FRALIN ADD FORMAP SMALLINT"}, true},
        {13, noColumn("CONFIG", "PWDZIP"), {"ALTER TABLE CONFIG ADD PWDZIP VARCHAR(70)"}, false},
        {14,
         noColumn("CONFIG", "UACMAXTRY"),
         {"ALTER TABLE CONFIG ADD UACMAXTRY SMALLINT", "ALTER TABLE CONFIG ADD UACMINLONG SMALLINT",
          "ALTER TABLE CONFIG ADD UACPWDTIMEOUT SMALLINT", "ALTER TABLE CONFIG ADD UACSWLETRAS CHAR(1)",
          "ALTER TABLE CONFIG ADD UACSWNUM CHAR(1)", "ALTER TABLE CONFIG ADD UACSWSIM CHAR(1)",
          "ALTER TABLE CONFIG ADD UACSWPWDNOREPEAT CHAR(1)"},
         true},
        {15,
         noColumn("MEDICOS", "UACPWD2"),
         {"ALTER TABLE MEDICOS ADD UACPWD2 CHAR(30)", "ALTER TABLE MEDICOS ADD UACPWD3 CHAR(30)",
          "ALTER TABLE MEDICOS ADD UACPWD4 CHAR(30)", "ALTER TABLE MEDICOS ADD UACPWD5 CHAR(30)",
          "ALTER TABLE MEDICOS ADD UACPWDFECHA TIMESTAMP"},
         true},
        {16, noColumn("MEDICOS", "BLOQUEADO"), {"ALTER TABLE MEDICOS ADD BLOQUEADO CHAR(1)"}, true},
        {17,
         shorterThan("FORMULARIOS", "TIPO", 30),
         {"ALTER TABLE FORMULARIOS ALTER TIPO TYPE VARCHAR(35)"},
         true},
        {18,
         noTable("TECLASTXT2"),
         {"CREATE TABLE TECLASTXT2 (ID INTEGER NOT NULL, IDMEDICO INTEGER NOT NULL, TECLA CHAR(1) NOT NULL, "
          "TXT "
          "VARCHAR(255), PRIMARY KEY (ID))",
          "CREATE GENERATOR IDTECLASTXT"},
         true},
        {19, hasColumn("CONFIG", "COPIAS"), {"ALTER TABLE CONFIG DROP COPIAS"}, true},
        {20,
         noColumn("CONFIG", "SEG_VISITAS_BORRAR"),
         {"ALTER TABLE CONFIG ADD SEG_VISITAS_BORRAR SMALLINT",
          "ALTER TABLE CONFIG ADD SEG_VISITAS_MODIFICAR SMALLINT",
          "ALTER TABLE CONFIG ADD SEG_PARRAFO_MODIFICAR SMALLINT",
          "ALTER TABLE CONFIG ADD SEG_OBS_MODIFICAR SMALLINT",
          "ALTER TABLE CONFIG ADD SEG_DOC_BORRAR SMALLINT"},
         true},
        {21,
         noTable("HISTCLICAB"),
         {"CREATE TABLE HISTCLICAB (ID INTEGER NOT NULL, NOMBRE VARCHAR(80), PRIMARY KEY (ID))",
          "CREATE GENERATOR IDHISTCLICAB"},
         true},
        {22,
         noTable("HISTCLILIN"),
         {"CREATE TABLE HISTCLILIN (ID INTEGER NOT NULL, IDCAB INTEGER NOT NULL, PARRAFO INTEGER NOT NULL, "
          "ORDEN "
          "SMALLINT NOT NULL, TIPO SMALLINT NOT NULL, PRIMARY KEY (ID))",
          "CREATE GENERATOR IDHISTCLILIN",
          "ALTER TABLE HISTCLILIN ADD CONSTRAINT \"HISTCLILIN-HISTCLICAB\" FOREIGN KEY (IDCAB) REFERENCES "
          "HISTCLICAB "
          "(ID) ON DELETE CASCADE"},
         true},
        {23, noColumn("PACIENTES", "LOPD"), {"ALTER TABLE PACIENTES ADD LOPD CHAR(1)"}, true},
        {24, noColumn("CONFIG", "LOPD"), {"ALTER TABLE CONFIG ADD LOPD CHAR(1)"}, true},
        {25,
         hasColumn("APUNTES", "AVISAR"),
         {"ALTER TABLE APUNTES DROP AVISAR", "ALTER TABLE APUNTES DROP VISTO"},
         true},
        {26, noColumn("APUNTES", "TIEMPO"), {"ALTER TABLE APUNTES ADD TIEMPO SMALLINT"}, true},
        {27, hasColumn("CONFIG", "PLAZO"), {"ALTER TABLE CONFIG DROP PLAZO"}, true},
        {28, hasColumn("APUNTES", "TEXTO"), {"ALTER TABLE APUNTES DROP TEXTO"}, true},
        {29, hasTable("HISTCLI"), {"DROP TABLE HISTCLI"}, false},
        {30, hasColumn("CONFIG", "PATHGBK"), {"ALTER TABLE CONFIG DROP PATHGBK"}, false},
        {31, hasColumn("PACIENTES", "RESIDENTE"), {"ALTER TABLE PACIENTES DROP RESIDENTE"}, false},
        {32, noColumn("MEDICOS", "SINAGENDA"), {"ALTER TABLE MEDICOS ADD SINAGENDA CHAR(1)"}, false},
        {33, hasColumn("FRALIN", "COBRADO"), {"ALTER TABLE FRALIN DROP COBRADO"}, false},
        {34,
         noColumn("FRACAB", "IMPCOBRADO"),
         {"ALTER TABLE FRACAB ADD IMPCOBRADO NUMERIC(8,2)",
          "ALTER TABLE FRACAB ADD IMPCOBRADOINC NUMERIC(8,2)", "ALTER TABLE FRACAB ADD NUMCOBRO INTEGER"},
         false},
        {35,
         noColumn("EMPRESAS", "PREDETERMINADA"),
         {"ALTER TABLE EMPRESAS ADD PREDETERMINADA CHAR(1)"},
         true},
        {36,
         noTable("COBCAB"),
         {"CREATE TABLE COBCAB (ID INTEGER NOT NULL, IDEMP INTEGER NOT NULL, IDSEG INTEGER NOT NULL, FECHA "
          "DATE, OBS "
          "VARCHAR(80), IMPORTE NUMERIC(10,2) DEFAULT 0, PRIMARY KEY (ID))",
          "CREATE GENERATOR IDCOBCAB"},
         true},
        {37,
         noTable("COBLIN"),
         {"CREATE TABLE COBLIN (ID INTEGER NOT NULL, IDCAB INTEGER NOT NULL, IDFRA INTEGER NOT NULL, SERIE "
          "VARCHAR(6), "
          "FACTURA INTEGER NOT NULL, IMPORTE NUMERIC(8,2), IMPORTEINC NUMERIC(8,2), PRIMARY KEY (ID))",
          "CREATE GENERATOR IDCOBLIN"},
         true},
        {38,
         noColumn("FRACAB", "IMPCOBRADOINC"),
         {"ALTER TABLE FRACAB ADD IMPCOBRADOINC NUMERIC(8,2)"},
         false},
        {39, hasColumn("FRACAB", "COBRADA"), {"ALTER TABLE FRACAB DROP COBRADA"}, false},
        {40, noColumn("COBCAB", "IMPORTEINC"), {"ALTER TABLE COBCAB ADD IMPORTEINC NUMERIC(8,2)"}, false},
        {41, noIndex("FRACAB_IDVISITA"), {indexStatement(QStringLiteral("FRACAB_IDVISITA"))}, false},
        {42, noIndex("COBLIN_IDCAB"), {indexStatement(QStringLiteral("COBLIN_IDCAB"))}, false},
        {43, noIndex("COBLIN_IDFRA"), {indexStatement(QStringLiteral("COBLIN_IDFRA"))}, false},
        {44, noColumn("SEGUROS", "AGCOLOR"), {"ALTER TABLE SEGUROS ADD AGCOLOR INTEGER"}, false},
        {45, noIndex("APUNTES_IDAGFEC"), {indexStatement(QStringLiteral("APUNTES_IDAGFEC"))}, false},
        {46, noColumn("CONFIG", "SMSPRO"), {"ALTER TABLE CONFIG ADD SMSPRO SMALLINT"}, true},
        {47,
         noTable("PARRAFOSPERS"),
         {"CREATE TABLE PARRAFOSPERS (IDMED INTEGER NOT NULL, IDPAR INTEGER NOT NULL, PRIMARY KEY "
          "(IDMED,IDPAR))"},
         true},
        {48, noColumn("PARRAFOS", "ALER"), {"ALTER TABLE PARRAFOS ADD ALER CHAR(1)"}, true},
        {49,
         noTable("WAGENDA"),
         {"CREATE TABLE WAGENDA (ID INTEGER NOT NULL, IDAGENDA INTEGER NOT NULL, IDAPU INTEGER NOT NULL, "
          "ACCION "
          "CHAR(1), FECHA TIMESTAMP, FECSINC TIMESTAMP, USUARIO INTEGER, STATUS INTEGER, TEXTO VARCHAR(512), "
          "PRIMARY "
          "KEY (ID))",
          "CREATE GENERATOR IDWAGENDA"},
         true},
        {50,
         noColumn("AGENDAS", "USUWAGENDA"),
         {"ALTER TABLE AGENDAS ADD USUWAGENDA VARCHAR(30)", "ALTER TABLE AGENDAS ADD PWDWAGENDA VARCHAR(30)"},
         true},
        {51, noColumn("CONFIG", "WAGENDAURL"), {"ALTER TABLE CONFIG ADD WAGENDAURL VARCHAR(100)"}, true},
        {52, noColumn("AGENDAS", "SWWAGENDA"), {"ALTER TABLE AGENDAS ADD SWWAGENDA CHAR(1)"}, true},
        {53,
         noColumn("APUNTES", "USRINS"),
         {"ALTER TABLE APUNTES ADD USRINS INTEGER", "ALTER TABLE APUNTES ADD FECINS TIMESTAMP",
          "ALTER TABLE APUNTES ADD USRMOD INTEGER", "ALTER TABLE APUNTES ADD FECMOD TIMESTAMP"},
         true},
        {54,
         noColumn("PACIENTES", "LOPDNO"),
         {"ALTER TABLE PACIENTES ADD LOPDNO CHAR(1) DEFAULT 'N'",
          "ALTER TABLE PACIENTES ADD DESACTIVADO CHAR(1) "
          "DEFAULT 'N'"},
         true},
        {55,
         noTable("CONFIG2"),
         {"CREATE TABLE CONFIG2 (ID INTEGER NOT NULL, EMP INTEGER, USU INTEGER, OPCION VARCHAR(30) NOT NULL, "
          "VALORC "
          "VARCHAR(100), VALORI INTEGER, VALORD TIMESTAMP, VALORN NUMERIC(10,2), PRIMARY KEY (ID))",
          "CREATE GENERATOR IDCONFIG"},
         true},
        {56, noIndex("PACIENTES_APPNOM"), {indexStatement(QStringLiteral("PACIENTES_APPNOM"))}, false},
        {57, noIndex("VISITAS_FECHA"), {indexStatement(QStringLiteral("VISITAS_FECHA"))}, false},
        {58,
         noColumn("VISITAS", "USRINS"),
         {"ALTER TABLE VISITAS ADD USRINS INTEGER", "ALTER TABLE VISITAS ADD FECINS TIMESTAMP",
          "ALTER TABLE VISITAS ADD USRMOD INTEGER", "ALTER TABLE VISITAS ADD FECMOD TIMESTAMP"},
         true},
        {59,
         noTable("FAVFORMU"),
         {"CREATE TABLE FAVFORMU (ID INTEGER NOT NULL, NOMBRE VARCHAR(80), IDFORM INTEGER, PRIMARY KEY (ID))",
          "CREATE GENERATOR IDFAVFORMU"},
         true},
        {60,
         noColumn("MEDICOS", "IDINFORME"),
         {"ALTER TABLE MEDICOS ADD IDINFORME INTEGER", "ALTER TABLE MEDICOS ADD IDIMPRESO INTEGER"},
         true},
        {61, noColumn("CONFIG2", "OPCIONI"), {"ALTER TABLE CONFIG2 ADD OPCIONI INTEGER"}, true},
        {62,
         shorterThan("FORMASPAGO", "NOMBRE", 30),
         {"ALTER TABLE FORMASPAGO ALTER NOMBRE TYPE VARCHAR(30)"},
         true},
        {63, noColumn("FORMASPAGO", "TIPO"), {"ALTER TABLE FORMASPAGO ADD TIPO VARCHAR(1)"}, true},
        {64,
         noColumn("EMPRESAS", "IRPFSW"),
         {"ALTER TABLE EMPRESAS ADD IRPFSW VARCHAR(1)", "ALTER TABLE EMPRESAS ADD IRPFPOR NUMERIC(5,2)"},
         true},
        {65,
         noColumn("FRACAB", "IRPFIMP"),
         {"ALTER TABLE FRACAB ADD BIMP1 NUMERIC(8,2)", "ALTER TABLE FRACAB ADD IRPFIMP NUMERIC(8,2)",
          "ALTER TABLE FRACAB ADD IRPFPOR NUMERIC(5,2)", kCommitMark,
          "UPDATE FRACAB SET BIMP1=IMPORTE, IRPFIMP=0, IRPFPOR=0"},
         true},
        {66,
         noColumn("APUNTES", "EMAIL"),
         {"ALTER TABLE APUNTES ADD EMAIL VARCHAR(50)", "ALTER TABLE APUNTES ADD EMAILENVIADO SMALLINT"},
         true},
        {67,
         noTable("EMAILLOG"),
         {"CREATE TABLE EMAILLOG (ID INTEGER NOT NULL, IDAPUNTE INTEGER NOT NULL, FECHA TIMESTAMP, EMAILTO "
          "VARCHAR(50), EMAILTXT BLOB, LOG BLOB, PRIMARY KEY (ID))",
          "CREATE GENERATOR IDEMAILLOG"},
         true},
        {68, noIndex("EMAILLOG_IDAPUNTE"), {indexStatement(QStringLiteral("EMAILLOG_IDAPUNTE"))}, false},
        {69,
         noTable("CIECAP"),
         {"CREATE TABLE \"CIECAP\" (\"ID\" INTEGER NOT NULL, \"TIPO\" CHAR(1), \"CAPITULO\" SMALLINT NOT "
          "NULL, \"DESC\" "
          "VARCHAR(200), PRIMARY KEY (\"ID\"))",
          "CREATE GENERATOR \"IDCIECAP\"",
          "CREATE TABLE \"CIESEC\" (\"ID\" INTEGER NOT NULL, \"TIPO\" CHAR(1), \"CAPITULO\" SMALLINT NOT "
          "NULL, "
          "\"SECCION\" SMALLINT NOT NULL, \"DESC\" VARCHAR(200), PRIMARY KEY (\"ID\"))",
          "CREATE GENERATOR \"IDCIESEC\"",
          "CREATE TABLE \"CIEDIA\" (\"ID\" INTEGER NOT NULL, \"TIPO\" CHAR(1), \"CODIGO\" VARCHAR(10) NOT "
          "NULL, "
          "\"CAPITULO\" SMALLINT NOT NULL, \"SECCION\" SMALLINT NOT NULL, \"DESC\" VARCHAR(300) NOT NULL, "
          "\"DESCLIMPIO\" VARCHAR(300), PRIMARY KEY (\"ID\"))",
          "CREATE GENERATOR \"IDCIEDIA\"",
          "CREATE TABLE \"CIEPAX\" (\"ID\" INTEGER NOT NULL, \"IDVIS\" INTEGER NOT NULL, \"FECHA\" "
          "TIMESTAMP, "
          "\"USUARIO\" INTEGER NOT NULL, \"CODDIAG\" VARCHAR(10) NOT NULL, PRIMARY KEY (\"ID\"))",
          "CREATE GENERATOR \"IDCIEPAX\"", indexStatement(QStringLiteral("CIEDIA_CODIGO"))},
         true},
        {70, noColumn("VISITAS", "MOTIVOC"), {"ALTER TABLE VISITAS ADD MOTIVOC VARCHAR(90)"}, true},
        {71, noColumn("APUNTES", "MOTIVOC"), {"ALTER TABLE APUNTES ADD MOTIVOC VARCHAR(90)"}, true},
        {72,
         shorterThan("VISITAS", "POLIZA", 50),
         {"ALTER TABLE VISITAS ALTER POLIZA TYPE VARCHAR(50)"},
         true},
        {73,
         shorterThan("PACIENTES", "POLIZA", 50),
         {"ALTER TABLE PACIENTES ALTER POLIZA TYPE VARCHAR(50)"},
         true},
        {74,
         noTable("FAVORITOS"),
         {"CREATE TABLE FAVORITOS (NOMFORM VARCHAR(255), NOMCONFIG VARCHAR(255), NOMOBJECT VARCHAR(255), NUM "
          "INTEGER, "
          "BOOL CHAR(1), FECHA TIMESTAMP, TEXTO VARCHAR(255))"},
         true},
        {75, noColumn("MEDICOS", "LOPDSW"), {"ALTER TABLE MEDICOS ADD LOPDSW CHAR(1)"}, true},
        {76, noColumn("MEDICOS", "LOPDTXT"), {"ALTER TABLE MEDICOS ADD LOPDTXT BLOB"}, true},
        {77, noColumn("MEDICOS", "IDHISTCLI"), {"ALTER TABLE MEDICOS ADD IDHISTCLI INTEGER"}, true},
        {78,
         noTable("PERSONALIZADO"),
         {"CREATE TABLE PERSONALIZADO (ID INTEGER NOT NULL, TIPO VARCHAR(3), IDMED INTEGER, IDOBJ INTEGER, "
          "PRIMARY KEY "
          "(ID))",
          kCommitMark, "CREATE GENERATOR IDPERSONALIZADO", kCommitMark},
         true,
         copyPersonalParagraphs},
        {79,
         noColumn("CIEDIA", "NUM"),
         {"ALTER TABLE CIEDIA ADD NUM CHAR(1)", "ALTER TABLE CIEDIA ADD NUMMIN INTEGER",
          "ALTER TABLE CIEDIA ADD NUMMAX INTEGER"},
         true},
        {80,
         noColumn("CIEPAX", "NUM"),
         {"ALTER TABLE CIEPAX ADD NUM INTEGER", "ALTER TABLE CIEPAX ADD HISTORIA INTEGER", kCommitMark},
         true,
         fillDiagnosisHistories},
        {81,
         noIndex("CIEPAX_CODDIAG"),
         {indexStatement(QStringLiteral("CIEPAX_CODDIAG")), indexStatement(QStringLiteral("CIEPAX_IDVIS")),
          indexStatement(QStringLiteral("CIEPAX_HISTORIA"))},
         false},
        {82,
         noTable("HONORARIOS"),
         {"CREATE TABLE HONORARIOS (ID INTEGER NOT NULL, IDMED INTEGER, IDSEG INTEGER, CODIGO VARCHAR(10), "
          "PORCEN "
          "INTEGER, PRIMARY KEY (ID))",
          kCommitMark, "CREATE GENERATOR IDHONORARIOS", indexStatement(QStringLiteral("HONORARIOS_MS"))},
         true},
        {83, noColumn("EMPRESAS", "LOPDTXT"), {"ALTER TABLE EMPRESAS ADD LOPDTXT BLOB"}, true},
        {84,
         noColumn("SERVICIOCIA", "TARIFA"),
         {"ALTER TABLE SERVICIOCIA ADD TARIFA INTEGER DEFAULT 0 NOT NULL"},
         true},
        {85,
         noTable("TARIFAS"),
         {"CREATE TABLE TARIFAS (ID INTEGER NOT NULL, NOMBRE VARCHAR(80), PRIMARY KEY (ID))", kCommitMark,
          "CREATE GENERATOR IDTARIFAS", kCommitMark, "insert into tarifas (id,nombre) values (0,'PRIVADOS')",
          "SET GENERATOR IDTARIFAS TO 0"},
         true},
        {86,
         noColumn("VISITAS", "TARIFA"),
         {"ALTER TABLE VISITAS ADD TARIFA INTEGER", "ALTER TABLE PACIENTES ADD TARIFA INTEGER"},
         true},
        {87,
         noColumn("FRALIN", "TARIFA"),
         {"ALTER TABLE FRALIN ADD BAREMO INTEGER DEFAULT 0 NOT NULL",
          "ALTER TABLE FRALIN ADD TARIFA INTEGER DEFAULT 0 "
          "NOT NULL"},
         true},
        {88,
         [](const SchemaStructure& s) { return s.viewExists(QStringLiteral("VWSERCIA")); },
         {"DROP VIEW VWSERCIA"},
         false,
         {},
         true},
        {89,
         [](const SchemaStructure& s) { return !s.viewExists(QStringLiteral("VW_SERCIA")); },
         {serviceViewStatement()},
         false},
        {90,
         noColumn("SEGUROS", "AGDIAS"),
         {"ALTER TABLE SEGUROS ADD AGDIAS INTEGER DEFAULT 0 NOT NULL"},
         true},
        {91,
         noColumn("TARIFAS", "CIA"),
         {"ALTER TABLE TARIFAS ADD CIA INTEGER DEFAULT 0 NOT NULL", "ALTER TABLE TARIFAS ADD COPAGO CHAR(1)",
          "ALTER TABLE TARIFAS ADD PORCENTAJE INTEGER", kCommitMark, "UPDATE TARIFAS SET CIA=1", kCommitMark,
          "DELETE FROM TARIFAS WHERE ID=0"},
         true},
        {92,
         noColumn("SEGUROS", "PORCENTAJE"),
         {"ALTER TABLE SEGUROS ADD COPAGO CHAR(1)", "ALTER TABLE SEGUROS ADD PORCENTAJE INTEGER"},
         true},
        {93, noColumn("SERVICIOCIA", "PORCENTAJE"), {"ALTER TABLE SERVICIOCIA ADD PORCENTAJE INTEGER"}, true},
        {94,
         noColumn("VISITAS", "COPAGOCIA"),
         {"ALTER TABLE VISITAS ADD COPAGOCIA INTEGER", "ALTER TABLE VISITAS ADD COPAGOPOLIZA VARCHAR(50)"},
         true},
        {95,
         noColumn("FRALIN", "COPAGOPVP"),
         {"ALTER TABLE FRALIN ADD COPAGOPVP NUMERIC(8,2)", "ALTER TABLE FRALIN ADD COPAGOPOR SMALLINT"},
         true},
        {96,
         noTable("CPDATOS"),
         {"CREATE TABLE CPDATOS (ID INTEGER NOT NULL, TABLA VARCHAR(30) NOT NULL, ID1 INTEGER NOT NULL, ID2 "
          "INTEGER NOT "
          "NULL, ID3 INTEGER NOT NULL, PRIMARY KEY (ID))",
          kCommitMark, "CREATE GENERATOR IDCPDATOS"},
         true},
        {97,
         noTable("CPM1"),
         {"CREATE TABLE CPM1 (ID INTEGER NOT NULL, TABLA VARCHAR(30) NOT NULL, NOMBRE VARCHAR(50) NOT NULL, "
          "TIPO "
          "SMALLINT, CAMPO VARCHAR(10), PRIMARY KEY (ID))",
          kCommitMark, "CREATE GENERATOR IDCPM1"},
         true},
        {98,
         noTable("CPM2"),
         {"CREATE TABLE CPM2 (ID INTEGER NOT NULL, IDREL INTEGER NOT NULL, TEXTO VARCHAR(50), PRIMARY KEY "
          "(ID))",
          kCommitMark, "CREATE GENERATOR IDCPM2"},
         true},
        {99, noIndex("CPDATOS_T1"), {indexStatement(QStringLiteral("CPDATOS_T1"))}, false},

        // Ours: older databases take the shape the tables' descriptions give them, which the
        // creation script has. The unique constraints are tolerant: a database that already
        // holds duplicates keeps working without them.
        {100, shorterThan("COBCAB", "OBS", 120), {"ALTER TABLE COBCAB ALTER OBS TYPE VARCHAR(120)"}, false},
        {101,
         [](const SchemaStructure& s) {
             // By now HISTORIA exists, since step 80 added it. The NULLs that
             // fillDiagnosisHistories left are set to 0 and committed first, so that no NULL
             // remains when the column becomes NOT NULL. Once the flag is set the check fails.
             return s.columnNullable(QStringLiteral("CIEPAX"), QStringLiteral("HISTORIA"));
         },
         {"UPDATE CIEPAX SET HISTORIA = 0 WHERE HISTORIA IS NULL", kCommitMark,
          "ALTER TABLE CIEPAX ALTER HISTORIA SET NOT NULL"},
         false},
        {102,
         [](const SchemaStructure& s) {
             // Empty while PACIENTES.LOPD has no default. After the ALTER the catalogue holds the
             // declared default text, so the check fails on the next read.
             return s.columnDefault(QStringLiteral("PACIENTES"), QStringLiteral("LOPD")).isEmpty();
         },
         {"ALTER TABLE PACIENTES ALTER LOPD SET DEFAULT 'N'"},
         false},
        {103,
         noConstraint("UN_SERVICIOS_CODIGO"),
         {"ALTER TABLE SERVICIOS ADD CONSTRAINT UN_SERVICIOS_CODIGO UNIQUE (CODIGO)"},
         false,
         {},
         true},
        {104,
         noConstraint("UN_SERVICIOCIA_CIATARCOD"),
         {"ALTER TABLE SERVICIOCIA ADD CONSTRAINT UN_SERVICIOCIA_CIATARCOD UNIQUE (CIA, TARIFA, CODIGO)"},
         false,
         {},
         true},
        // Sign-in passwords are kept as salted hashes, longer than the scrambled values were.
        {105,
         [](const SchemaStructure& s) {
             // Holds while any of the six columns is shorter than 128 characters; for example,
             // UACPWD2 was created as CHAR(30) in step 15, and 30 < 128. The statements then alter
             // all six, so once every column reads 128 the check fails.
             for (const auto& [table, column] : passwordColumns())
                 if (s.columnLength(table, column) < kPasswordColumnLength)
                     return true;
             return false;
         },
         passwordWideningStatements(), false},
        // The last visit of each patient, which the patient listing asks for patient by patient,
        // comes from this index instead of all of the patient's visits.
        {106, noIndex("VISITAS_HISTFECHA"), {indexStatement(QStringLiteral("VISITAS_HISTFECHA"))}, false},
        // Patients are searched and listed by name whatever the case and accents ("nunez" finds
        // "NÚÑEZ"); the index is on that same text, in the collation of the database's character
        // set, so a begins-with search and the order by name can use it.
        {107,
         noIndex("PACIENTES_APPNOM_AI"),
         {},
         false,
         [](fb::Transaction& tr) {
             // The step has no statements, so runStep commits and then calls this function. The
             // index expression comes from fb::accentFreeText for APPNOM and is built at run time
             // with the current transaction, unlike the fixed statements in indexes().
             fb::Statement(tr, QStringLiteral("CREATE INDEX PACIENTES_APPNOM_AI ON PACIENTES COMPUTED BY (") +
                                   fb::accentFreeText(tr, QStringLiteral("APPNOM")) + u')')
                 .execute();
         }},
        // The holidays and an agenda's exceptions are read a month, or from a date on, at a time;
        // with a row per date written by every range of every agenda, by this index.
        {108, noIndex("HORARIOSA_AGFEC"), {indexStatement(QStringLiteral("HORARIOSA_AGFEC"))}, false},
        // The visit screen goes to the last visit, and steps back through the visits, by number
        // from the highest down; the engine walks an ascending key only upwards.
        {109, noIndex("VISITAS_ID_DESC"), {indexStatement(QStringLiteral("VISITAS_ID_DESC"))}, false},
        // The newest patients first: the next history number and the recent provinces.
        {110,
         noIndex("PACIENTES_HISTORIA_DESC"),
         {indexStatement(QStringLiteral("PACIENTES_HISTORIA_DESC"))},
         false},
        // Before every invoice number is given, the series is searched for that number; the
        // counters are repaired from a series' highest number.
        {111, noIndex("FRACAB_SERIEFACTURA"), {indexStatement(QStringLiteral("FRACAB_SERIEFACTURA"))}, false},
        // The appointment search finds, among the names appointments were given (a short list, kept
        // by the database itself whoever writes), those that hold a word; then the appointments that
        // carry them as surnames, through the surname indexes, instead of testing every appointment.
        {112,
         noTable("APUNTESNOMBRES"),
         {"CREATE TABLE APUNTESNOMBRES (VALOR VARCHAR(30) NOT NULL, CAMPO CHAR(1) NOT NULL)", kCommitMark,
          indexStatement(QStringLiteral("APUNTESNOMBRES_VALOR"))},
         false},
        // The trigger and the names already given commit together; the upgrade's transaction keeps
        // other workstations from writing appointments meanwhile, so that no name falls between them.
        {113,
         noTrigger("APUNTES_NOMBRES"),
         {appointmentNamesTriggerStatement(),
          "INSERT INTO APUNTESNOMBRES (VALOR, CAMPO) SELECT DISTINCT N.VALOR, N.CAMPO FROM (SELECT NOMBRE "
          "AS VALOR, 'N' AS CAMPO FROM APUNTES UNION SELECT APP1, 'A' FROM APUNTES UNION SELECT APP2, 'A' "
          "FROM APUNTES) N WHERE N.VALOR > '' AND NOT EXISTS (SELECT 1 FROM APUNTESNOMBRES X WHERE "
          "X.VALOR = N.VALOR AND X.CAMPO = N.CAMPO)"},
         false},
        {114, noIndex("APUNTES_APP1"), {indexStatement(QStringLiteral("APUNTES_APP1"))}, false},
        {115, noIndex("APUNTES_APP2"), {indexStatement(QStringLiteral("APUNTES_APP2"))}, false},
        // The visit diary lists the newest visits first by their moment: read through the index
        // in its order instead of sorting every visit of the practice at each reading.
        {116, noIndex("VISITAS_FECHA_DESC"), {indexStatement(QStringLiteral("VISITAS_FECHA_DESC"))}, false},
    };
    // Steps 112 to 115 build the appointment-name lookup in this order: the table and its index,
    // then the trigger with a one-off fill of the names already present, then the APP1 and APP2
    // indexes the search goes through. Step 81 checks only CIEPAX_CODDIAG but creates all three
    // CIEPAX indexes.
    return steps;
}

} // namespace pv
