// The upgrade of older databases: a current database is left alone; synthetic old ones, made by
// taking away what later versions added, are brought back with the right messages.

#include "db/dbcreation.h"
#include "db/schemastructure.h"
#include "db/upgrade.h"
#include "db/upgradesteps.h"
#include "platform/fb/error.h"
#include "platform/fb/generator.h"
#include "platform/fb/script.h"
#include "support/datamodulefixture.h"
#include "support/fbserver.h"

#include <QFileInfo>

using namespace pv;

namespace {

// On top of the data module fixture, this adds ways to age the database, run the main upgrade and
// read the schema and the messages shown.
class UpgradeTest : public pvtest::DataModuleTest {
protected:
    // Makes the database older: the statements run on a connection of their own.
    void age(const QString& script, const QString& database = {}) {
        // The data module is released first so its connection does not stay open while the script
        // changes the schema. A new one is made afterwards so later calls see the aged database.
        // An empty database argument means the main one.
        dm.reset();
        fb::Attachment db = fb::Attachment::attach(database.isEmpty() ? run.PathDb : database);
        fb::executeScript(db, script);
        db.detach();
        dm = std::make_unique<Tdm>(run, fb::Credentials::configured());
    }
    // Returns the numbers of the steps applied, in order; an empty result means the database was
    // already current.
    std::vector<int> upgrade() { return UpgradeMainDatabase(*dm, run); }
    // Reads the schema through a fresh transaction, so it reflects what has been committed.
    SchemaStructure structure() {
        fb::Transaction tr(dm->mainDatabase());
        return SchemaStructure::read(tr);
    }
    QStringList messages() { return ui->texts(); }
};

// The main database's restart message. The documents upgrade's message differs only in the button
// it names: "Ok" instead of "Aceptar".
const QString kRestartMessage =
    QStringLiteral("Se han hecho cambios en la base de datos\nque necesitan reiniciar el "
                   "programa.\n\nPulse Aceptar y vuelva a entrar.");

// A fresh database is checked by both upgrades. Nothing is applied, no restart is asked for, and
// no message is shown.
TEST_F(UpgradeTest, ACurrentDatabasePassesEveryCheckUntouched) {
    EXPECT_TRUE(upgrade().empty());
    EXPECT_FALSE(run.RestartRequired);
    EXPECT_TRUE(UpgradeDocumentsDatabase(*dm, run).empty());
    EXPECT_FALSE(run.RestartRequired);
    EXPECT_TRUE(messages().isEmpty());
}

// Two workstations on a server: one at work (its long-lived transaction open, with rows read and
// written) does not stop the other's start. The checks reserve nothing, and a step waits for what
// it needs instead of failing at once.
TEST(UpgradeOnServerTest, AnotherWorkstationAtWorkDoesNotStopTheStart) {
    // Runs against a shared server rather than a local file, so two data modules can hold real
    // concurrent connections.
    pvtest::FirebirdServer& server = pvtest::FirebirdServer::shared();
    ASSERT_TRUE(server.running()) << server.failure().toStdString();
    pvtest::ScriptedUi& ui = pvtest::ScriptedUi::install();
    RunState run;
    run.PathDb = server.databasePath(QStringLiteral("upgrade-main.fdb"));
    run.PathDbDoc = server.databasePath(QStringLiteral("upgrade-doc.fdb"));
    createCarriedDatabase(run.PathDb, CarriedDatabase::Main, server.credentials());
    createCarriedDatabase(run.PathDbDoc, CarriedDatabase::Documents, server.credentials());
    // The other workstation reads tables, saves a setting, and then holds an open unit with an
    // uncommitted insert, like a save in progress.
    Tdm other(run, server.credentials());
    fb::queryValue(other.reading(), QStringLiteral("select count(*) from medicos"));
    fb::queryValue(other.reading(), QStringLiteral("select * from config"));
    other.SaveCfgStr(QStringLiteral("EnUso"), QStringLiteral("S"));
    auto saving = std::make_unique<fb::UnitOfWork>(other.mainDatabase()); // half way through a save
    fb::execute(saving->main(),
                QStringLiteral("insert into wagenda (id, idagenda, idapu, accion) values (1, 1, 1, 'A')"));
    {
        // The checks alone must not block on, or be blocked by, that open unit.
        Tdm mine(run, server.credentials());
        EXPECT_TRUE(UpgradeMainDatabase(mine, run).empty());
        EXPECT_TRUE(UpgradeDocumentsDatabase(mine, run).empty());
        EXPECT_TRUE(ui.texts().isEmpty());
    }

    // Commits the first unit, then ages the database on a separate attachment that closes at the
    // end of the scope. A second unit is then left open while a step really has to run.
    saving->commit();
    {
        fb::Attachment older = fb::Attachment::attach(run.PathDb, server.credentials());
        fb::executeScript(older, QStringLiteral("ALTER TABLE CONFIG DROP PWDZIP;"));
    }
    saving = std::make_unique<fb::UnitOfWork>(other.mainDatabase());
    fb::execute(saving->main(),
                QStringLiteral("insert into wagenda (id, idagenda, idapu, accion) values (2, 1, 1, 'A')"));
    Tdm mine(run, server.credentials());
    // Step 13 still completes while the other workstation's new insert is uncommitted.
    EXPECT_EQ(UpgradeMainDatabase(mine, run), std::vector<int>{13});
}

// The names of earlier appointments are gathered while another workstation works on the book (it
// has written appointments and reads the day it shows): the trigger and the indexes are made all
// the same, and what it writes afterwards is gathered by the trigger.
TEST(UpgradeOnServerTest, AppointmentNamesAreGatheredWhileAnotherWorkstationUsesTheBook) {
    pvtest::FirebirdServer& server = pvtest::FirebirdServer::shared();
    ASSERT_TRUE(server.running()) << server.failure().toStdString();
    pvtest::ScriptedUi::install();
    RunState run;
    run.PathDb = server.databasePath(QStringLiteral("upgrade-names-main.fdb"));
    run.PathDbDoc = server.databasePath(QStringLiteral("upgrade-names-doc.fdb"));
    createCarriedDatabase(run.PathDb, CarriedDatabase::Main, server.credentials());
    createCarriedDatabase(run.PathDbDoc, CarriedDatabase::Documents, server.credentials());
    {
        fb::Attachment older = fb::Attachment::attach(run.PathDb, server.credentials());
        fb::executeScript(older, QStringLiteral("DROP TRIGGER APUNTES_NOMBRES; DROP TABLE APUNTESNOMBRES;"
                                                "DROP INDEX APUNTES_APP1; DROP INDEX APUNTES_APP2;"));
    }
    Tdm other(run, server.credentials());
    // Each booking commits its own unit, so the rows are visible to the upgrade.
    const auto book = [&other](int id, const char* nombre, const char* app1) {
        fb::UnitOfWork unit(other.mainDatabase());
        fb::execute(unit.main(),
                    QStringLiteral("insert into apuntes (id, idagenda, nombre, app1) values (?, 1, ?, ?)"),
                    {id, QString::fromLatin1(nombre), QString::fromLatin1(app1)});
        unit.commit();
    };
    book(1, "ANA", "ROS");
    // The other workstation keeps a read of agenda 1 open while the upgrade runs.
    fb::queryValue(other.reading(), QStringLiteral("select count(*) from apuntes where idagenda=1"));

    Tdm mine(run, server.credentials());
    // Steps 112 to 115 rebuild the names table, trigger and indexes dropped above.
    EXPECT_EQ(UpgradeMainDatabase(mine, run), (std::vector<int>{112, 113, 114, 115}));
    // This booking comes after the upgrade, so only the new trigger can have recorded EVA and PI.
    book(2, "EVA", "PI");
    // Each entry is a field letter followed by a value. From these rows, N goes with NOMBRE and A
    // with APP1, giving "API,AROS,NANA,NEVA".
    EXPECT_EQ(fb::queryValue(mine.reading(), QStringLiteral("select list(campo || valor, ',') from (select "
                                                            "campo, valor from apuntesnombres order by "
                                                            "campo, valor)"))
                  .toString(),
              QStringLiteral("API,AROS,NANA,NEVA"));
}

// A single missing column brings in step 13, which needs no restart and shows no message.
TEST_F(UpgradeTest, AStepWithoutRestart) {
    age(QStringLiteral("ALTER TABLE CONFIG DROP PWDZIP;"));
    EXPECT_EQ(upgrade(), std::vector<int>{13});
    EXPECT_FALSE(run.RestartRequired);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(structure().columnExists(QStringLiteral("CONFIG"), QStringLiteral("PWDZIP")));
}

// Step 7 needs a restart, so exactly one information message is shown and the run state is
// flagged.
TEST_F(UpgradeTest, AStepWithRestartTellsTheUserAndTheNextStartProceeds) {
    age(QStringLiteral("ALTER TABLE MEDICOS DROP DNI;"));
    EXPECT_EQ(upgrade(), std::vector<int>{7});
    EXPECT_TRUE(run.RestartRequired);
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("Info"));
    EXPECT_EQ(ui->shown()[0].kind, MessageKind::Information);
    EXPECT_EQ(ui->shown()[0].text, kRestartMessage);
    // Clearing the shown messages lets the second run prove the step is not applied again and
    // nothing more is shown.
    ui->clear();
    EXPECT_TRUE(upgrade().empty());
    EXPECT_FALSE(run.RestartRequired);
    EXPECT_TRUE(messages().isEmpty());
}

// Five removals are covered by three steps. However many steps need a restart, the user sees the
// message once.
TEST_F(UpgradeTest, SeveralStepsInOneStartGiveOneMessage) {
    age(QStringLiteral("ALTER TABLE CONFIG DROP SMSUSU; ALTER TABLE CONFIG DROP SMSPWD; DROP TABLE CPM2; "
                       "DROP SEQUENCE IDCPM2; DROP INDEX CPDATOS_T1;"));
    EXPECT_EQ(upgrade(), (std::vector<int>{1, 98, 99}));
    EXPECT_TRUE(run.RestartRequired);
    EXPECT_EQ(messages(), QStringList{kRestartMessage});
    const SchemaStructure s = structure();
    EXPECT_TRUE(s.columnExists(QStringLiteral("CONFIG"), QStringLiteral("SMSPWD")));
    EXPECT_TRUE(s.tableExists(QStringLiteral("CPM2")));
    EXPECT_TRUE(s.indexExists(QStringLiteral("CPDATOS_T1")));
}

// The three PARRAFOSPERS rows, (3,7), (3,9) and (5,1), become ids 1 to 3 of PERSONALIZADO with
// type PAR and the paragraph as the object. The generator is left at 3, so the next id does not
// collide with them.
TEST_F(UpgradeTest, PersonalParagraphsMoveToTheHiddenItemsWithTheirGenerator) {
    age(QStringLiteral("DROP TABLE PERSONALIZADO; DROP SEQUENCE IDPERSONALIZADO;"
                       "INSERT INTO PARRAFOSPERS (IDMED, IDPAR) VALUES (3, 7);"
                       "INSERT INTO PARRAFOSPERS (IDMED, IDPAR) VALUES (3, 9);"
                       "INSERT INTO PARRAFOSPERS (IDMED, IDPAR) VALUES (5, 1);"));
    EXPECT_EQ(upgrade(), std::vector<int>{78});
    EXPECT_TRUE(run.RestartRequired);
    EXPECT_EQ(
        committed(QStringLiteral("select list(id || ':' || idmed || ':' || idobj || ':' || tipo, ',') from "
                                 "(select * from personalizado order by id)"))
            .toString(),
        QStringLiteral("1:3:7:PAR,2:3:9:PAR,3:5:1:PAR"));
    fb::Transaction tr(dm->mainDatabase());
    EXPECT_EQ(fb::currentGeneratorValue(tr, QStringLiteral("IDPERSONALIZADO")), 3);
}

// Steps 80, 81 and 101 restore the columns and indexes. The history number of diagnosis 1 is taken
// from its visit 7, which belongs to history 40.
TEST_F(UpgradeTest, DiagnosesLearnTheirHistoryNumbers) {
    age(QStringLiteral("INSERT INTO PACIENTES (HISTORIA) VALUES (40);"
                       "INSERT INTO VISITAS (ID, HISTORIA, MEDICO) VALUES (7, 40, 1);"
                       "DROP INDEX CIEPAX_HISTORIA; DROP INDEX CIEPAX_IDVIS; DROP INDEX CIEPAX_CODDIAG;"
                       "ALTER TABLE CIEPAX DROP HISTORIA; ALTER TABLE CIEPAX DROP NUM;"
                       "INSERT INTO CIEPAX (ID, IDVIS, USUARIO, CODDIAG) VALUES (1, 7, 1, 'J00');"
                       "INSERT INTO CIEPAX (ID, IDVIS, USUARIO, CODDIAG) VALUES (2, 99, 1, 'J01');"));
    EXPECT_EQ(upgrade(), (std::vector<int>{80, 81, 101}));
    EXPECT_EQ(committed(QStringLiteral("select historia from ciepax where id=1")).toInt(), 40);
    EXPECT_EQ(committed(QStringLiteral("select historia from ciepax where id=2")).toInt(), 0)
        << "a diagnosis of a visit that is gone keeps the column's NOT NULL with 0";
    EXPECT_FALSE(structure().columnNullable(QStringLiteral("CIEPAX"), QStringLiteral("HISTORIA")));
    EXPECT_TRUE(structure().indexExists(QStringLiteral("CIEPAX_HISTORIA")));
}

// After step 91, only the row with id 4 yields an entry in the list, with insurer 1.
TEST_F(UpgradeTest, RateTablesGetTheirInsurer) {
    age(QStringLiteral(
        "ALTER TABLE TARIFAS DROP CIA; ALTER TABLE TARIFAS DROP COPAGO; ALTER TABLE TARIFAS DROP "
        "PORCENTAJE;"
        "INSERT INTO TARIFAS (ID, NOMBRE) VALUES (0, 'PRIVADOS');"
        "INSERT INTO TARIFAS (ID, NOMBRE) VALUES (4, 'GENERAL');"));
    EXPECT_EQ(upgrade(), std::vector<int>{91});
    EXPECT_EQ(committed(QStringLiteral("select list(id || ':' || cia, ',') from tarifas")).toString(),
              QStringLiteral("4:1"));
}

// Steps 88 and 89 drop the old VWSERCIA view and create VW_SERCIA, without a restart.
TEST_F(UpgradeTest, TheOldServiceViewIsDroppedAndTheCurrentOneMade) {
    age(QStringLiteral(
        "DROP VIEW VW_SERCIA; CREATE VIEW VWSERCIA (CODIGO) AS SELECT CODIGO FROM SERVICIOS;"));
    EXPECT_EQ(upgrade(), (std::vector<int>{88, 89}));
    EXPECT_FALSE(run.RestartRequired);
    EXPECT_FALSE(structure().viewExists(QStringLiteral("VWSERCIA")));
    EXPECT_TRUE(structure().viewExists(QStringLiteral("VW_SERCIA")));
}

// OBS is narrowed to 80 and LOPD loses its default. Both unique constraints are dropped, and two
// SERVICIOCIA rows share insurer 1, rate 0 and code A. Seven indexes are also removed.
TEST_F(UpgradeTest, OlderShapesOfColumnsAreBroughtToTheCurrentOne) {
    age(QStringLiteral(
        "ALTER TABLE COBCAB DROP OBS; ALTER TABLE COBCAB ADD OBS VARCHAR(80);"
        "ALTER TABLE PACIENTES ALTER LOPD DROP DEFAULT;"
        "ALTER TABLE SERVICIOS DROP CONSTRAINT UN_SERVICIOS_CODIGO;"
        "ALTER TABLE SERVICIOCIA DROP CONSTRAINT UN_SERVICIOCIA_CIATARCOD;"
        "INSERT INTO SERVICIOCIA (ID, CIA, TARIFA, CODIGO) VALUES (1, 1, 0, 'A');"
        "INSERT INTO SERVICIOCIA (ID, CIA, TARIFA, CODIGO) VALUES (2, 1, 0, 'A');"
        "DROP INDEX VISITAS_HISTFECHA; DROP INDEX PACIENTES_APPNOM_AI; DROP INDEX HORARIOSA_AGFEC;"
        "DROP INDEX VISITAS_ID_DESC; DROP INDEX PACIENTES_HISTORIA_DESC; DROP INDEX FRACAB_SERIEFACTURA;"
        "DROP INDEX VISITAS_FECHA_DESC;"));
    EXPECT_EQ(upgrade(), (std::vector<int>{100, 102, 103, 106, 107, 108, 109, 110, 111, 116}))
        << "a constraint the data already breaks is left out rather than stopping the practice";
    const SchemaStructure s = structure();
    // The column is widened from 80 to 120, and the default 'N' is restored.
    EXPECT_EQ(s.columnLength(QStringLiteral("COBCAB"), QStringLiteral("OBS")), 120);
    EXPECT_EQ(s.columnDefault(QStringLiteral("PACIENTES"), QStringLiteral("LOPD")),
              QStringLiteral("DEFAULT 'N'"));
    // The SERVICIOS constraint comes back. The SERVICIOCIA one stays off because of the duplicate
    // rows inserted above.
    EXPECT_TRUE(s.constraintExists(QStringLiteral("UN_SERVICIOS_CODIGO")));
    EXPECT_FALSE(s.constraintExists(QStringLiteral("UN_SERVICIOCIA_CIATARCOD")));
    EXPECT_TRUE(s.indexExists(QStringLiteral("VISITAS_HISTFECHA")));
    EXPECT_TRUE(s.indexExists(QStringLiteral("PACIENTES_APPNOM_AI")));
    EXPECT_TRUE(s.indexExists(QStringLiteral("HORARIOSA_AGFEC")));
    EXPECT_TRUE(s.indexExists(QStringLiteral("VISITAS_ID_DESC")));
    EXPECT_TRUE(s.indexExists(QStringLiteral("PACIENTES_HISTORIA_DESC")));
    EXPECT_TRUE(s.indexExists(QStringLiteral("FRACAB_SERIEFACTURA")));
    EXPECT_TRUE(s.indexExists(QStringLiteral("VISITAS_FECHA_DESC")));
    EXPECT_FALSE(run.RestartRequired);
}

// The appointment search looks names up in the table the database keeps of them: the names of
// the appointments written before it existed are gathered by the upgrade, later ones as they are
// written or changed, whoever writes them.
TEST_F(UpgradeTest, TheNamesOfEarlierAppointmentsAreGatheredForTheSearch) {
    age(QStringLiteral(
        "DROP TRIGGER APUNTES_NOMBRES; DROP TABLE APUNTESNOMBRES;"
        "DROP INDEX APUNTES_APP1; DROP INDEX APUNTES_APP2;"
        "INSERT INTO APUNTES (ID, IDAGENDA, NOMBRE, APP1, APP2) VALUES (1, 1, 'ANA', 'GARCIA', 'LOPEZ');"
        "INSERT INTO APUNTES (ID, IDAGENDA, NOMBRE, APP1, APP2) VALUES (2, 1, 'REUNION', '', NULL);"
        "INSERT INTO APUNTES (ID, IDAGENDA, NOMBRE, APP1, APP2) VALUES (3, 1, 'LUIS', 'GARCIA', 'ANA');"));
    // The appointment whose APP1 is '' and APP2 is null contributes only its NOMBRE.
    EXPECT_EQ(upgrade(), (std::vector<int>{112, 113, 114, 115}));
    const auto names = [this] {
        return committed(QStringLiteral("select list(campo || valor, ',') from (select campo, valor from "
                                        "apuntesnombres order by campo, valor)"))
            .toString();
    };
    EXPECT_EQ(names(), QStringLiteral("AANA,AGARCIA,ALOPEZ,NANA,NLUIS,NREUNION"))
        << "every name once for each place it was given in; empty ones left out";
    EXPECT_TRUE(structure().indexExists(QStringLiteral("APUNTES_APP1")));
    EXPECT_TRUE(structure().indexExists(QStringLiteral("APUNTES_APP2")));

    // The insert and the update are written after the upgrade, so the new entries EVA and PI come
    // from the trigger. Names already gathered, such as GARCIA, appear once.
    sql(QStringLiteral("insert into apuntes (id, idagenda, nombre, app1) values (4, 1, 'EVA', 'GARCIA')"));
    sql(QStringLiteral("update apuntes set app2='PI' where id=2"));
    EXPECT_EQ(names(), QStringLiteral("AANA,AGARCIA,ALOPEZ,API,NANA,NEVA,NLUIS,NREUNION"));
    EXPECT_FALSE(run.RestartRequired);
}

// The three columns are narrowed to CHAR(30), and a doctor's password is stored in one of them
// before the upgrade.
TEST_F(UpgradeTest, PasswordColumnsAreWidenedForHashesKeepingTheirValues) {
    age(QStringLiteral("ALTER TABLE MEDICOS DROP CONTRAS; ALTER TABLE MEDICOS ADD CONTRAS CHAR(30);"
                       "ALTER TABLE MEDICOS DROP UACPWD3; ALTER TABLE MEDICOS ADD UACPWD3 CHAR(30);"
                       "ALTER TABLE CONFIG DROP PWDADM; ALTER TABLE CONFIG ADD PWDADM CHAR(30);"
                       "INSERT INTO MEDICOS (ID, NOMBRE, CONTRAS) VALUES (1, 'DR. GIL', '0A1B2C');"));
    EXPECT_EQ(upgrade(), std::vector<int>{105});
    const SchemaStructure s = structure();
    // UACPWD2, UACPWD4 and UACPWD5 were not aged, yet they are also expected at 128 after step
    // 105.
    for (const char* column : {"CONTRAS", "UACPWD2", "UACPWD3", "UACPWD4", "UACPWD5"})
        EXPECT_EQ(s.columnLength(QStringLiteral("MEDICOS"), QLatin1String(column)), 128) << column;
    EXPECT_EQ(s.columnLength(QStringLiteral("CONFIG"), QStringLiteral("PWDADM")), 128);
    // CHAR values come back space-padded, hence the trim before comparing.
    EXPECT_EQ(committed(QStringLiteral("select contras from medicos where id=1")).toString().trimmed(),
              QStringLiteral("0A1B2C"));
}

TEST_F(UpgradeTest, AFailingStatementStopsTheUpgrade) {
    // The table is missing but its generator is there: the step's CREATE GENERATOR fails.
    age(QStringLiteral("DROP TABLE SMSPLAN;"));
    // The fb::Error reaches the caller instead of being reported and skipped.
    EXPECT_THROW(upgrade(), fb::Error);
    EXPECT_FALSE(structure().tableExists(QStringLiteral("SMSPLAN"))) << "the failed step left nothing behind";
}

TEST_F(UpgradeTest, OldDocumentsKeepTheirOwners) {
    // An old-layout documents database is built in a temporary file. Documents are tied to a
    // patient by IDPAX and optionally to a visit by IDVISITA, which is 0 or null when there is
    // none.
    const QString old = folder.file(QStringLiteral("olddoc.db"));
    {
        fb::Attachment db = fb::Attachment::create(old);
        fb::executeScript(
            db,
            QStringLiteral("CREATE TABLE DOCUMENTOS (ID INTEGER NOT NULL PRIMARY KEY, DOCUMENTO BLOB, "
                           "ARCHIVO VARCHAR(255), DESCRIPCION VARCHAR(255), FECHA TIMESTAMP, IDPAX INTEGER, "
                           "IDVISITA INTEGER);"
                           "INSERT INTO DOCUMENTOS (ID, ARCHIVO, IDPAX, IDVISITA) VALUES (1, 'a.pdf', 40, 0);"
                           "INSERT INTO DOCUMENTOS (ID, ARCHIVO, IDPAX, IDVISITA) VALUES (2, 'b.jpg', 40, 7);"
                           "INSERT INTO DOCUMENTOS (ID, ARCHIVO, IDPAX) VALUES (3, 'c.txt', 41);"));
        db.detach();
    }
    // The data module is rebuilt so it attaches to this old file as the documents database.
    dm.reset();
    run.PathDbDoc = old;
    dm = std::make_unique<Tdm>(run, fb::Credentials::configured());
    // Step 1 of the documents upgrade needs a restart and shows its own wording of the message.
    EXPECT_EQ(UpgradeDocumentsDatabase(*dm, run), std::vector<int>{1});
    EXPECT_TRUE(run.RestartRequired);
    EXPECT_EQ(messages(),
              QStringList{QStringLiteral("Se han hecho cambios en la base de datos\nque necesitan reiniciar "
                                         "el programa.\n\nPulse Ok y vuelva a entrar.")});
    fb::Attachment check = fb::Attachment::attach(old);
    fb::Transaction tr(check);
    fb::Statement rows(
        tr, QStringLiteral("select list(id || ':' || tipo || ':' || idtipo1 || ':' || idtipo2, ',') "
                           "from (select * from documentos order by id)"));
    rows.executeAndFetch();
    // A visit of 0, or no visit at all, makes a PAX document with idtipo2 0. A real visit makes a
    // VIS document carrying both the patient and the visit.
    EXPECT_EQ(rows.asString(0), QStringLiteral("1:PAX:40:0,2:VIS:40:7,3:PAX:41:0"));
    const SchemaStructure s = SchemaStructure::read(tr);
    EXPECT_FALSE(s.columnExists(QStringLiteral("DOCUMENTOS"), QStringLiteral("IDPAX")));
    EXPECT_FALSE(s.columnExists(QStringLiteral("DOCUMENTOS"), QStringLiteral("IDVISITA")));
}

// The steps are numbered consecutively from 1 with no gaps or repeats, and the last number is at
// least 99.
TEST(UpgradeSteps, AreNumberedInOrderWithTheProgramsOwnAfterThe99) {
    int previous = 0;
    for (const UpgradeStep& step : mainUpgradeSteps()) {
        EXPECT_EQ(step.number, previous + 1);
        previous = step.number;
    }
    EXPECT_GE(previous, 99);
}

} // namespace
