// The data module's connections, shared data sets and SQL helpers.

#include "support/datamodulefixture.h"

#include "platform/fb/error.h"

#include <QFile>

using namespace pv;

namespace {

TEST(DataModuleConnection, UnreachableMainDatabaseShowsTheMessageAndLeavesItUnconnected) {
    auto& ui = pvtest::ScriptedUi::install();
    RunState run;
    run.PathDb = QStringLiteral("/nonexistent/folder/pulvana.db");
    run.PathDbDoc = QStringLiteral("/nonexistent/folder/pulvanadoc.db");
    Tdm dm(run, fb::Credentials::configured());
    EXPECT_FALSE(dm.isConnected());
    ASSERT_EQ(ui.shown().size(), 1u) << "the documents database is not tried after the main one failed";
    EXPECT_EQ(ui.shown()[0].caption, QStringLiteral("¡ Atención !"));
    EXPECT_EQ(ui.shown()[0].kind, MessageKind::Error);
    const QString text = ui.shown()[0].text;
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("Ha ocurrido un error al conectar con la base de datos\n"
                                       "/nonexistent/folder/pulvana.db\nEl programa no puede continuar.\n"
                                       "Descripción del error :\n\n")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n\nPulse el boton Aceptar para terminar el programa.")));
    EXPECT_THROW(dm.Ibt(), fb::Error);
}

TEST(DataModuleConnection, UnreachableDocumentsDatabaseClosesTheMainOneToo) {
    auto& ui = pvtest::ScriptedUi::install();
    pvtest::ProgramFolder folder;
    RunState run;
    run.PathDb = folder.mainDatabase();
    run.PathDbDoc = folder.file(QStringLiteral("missing-doc.db"));
    Tdm dm(run, fb::Credentials::configured());
    EXPECT_FALSE(dm.isConnected());
    EXPECT_FALSE(dm.Ibdb().isConnected());
    ASSERT_EQ(ui.shown().size(), 1u);
    EXPECT_TRUE(ui.shown()[0].text.contains(QLatin1String("missing-doc.db")));
}

class DataModuleTest : public pvtest::DataModuleTest {};

TEST_F(DataModuleTest, IsTheRunsInstanceAndStartsBothTransactions) {
    EXPECT_EQ(&Tdm::instance(), dm.get());
    EXPECT_TRUE(dm->Ibt().isActive());
    EXPECT_TRUE(dm->IbtDoc().isActive());
}

TEST_F(DataModuleTest, ExecSqlKeepsTheRowReadable) {
    EXPECT_TRUE(dm->ExecSql(QStringLiteral("select 'x' as A, 5 as B from rdb$database")));
    EXPECT_EQ(dm->IbSql1().asString("A"), QStringLiteral("x"));
    EXPECT_EQ(dm->IbSql1().asInt("B"), 5);
    EXPECT_FALSE(
        dm->ExecSql(QStringLiteral("update config2 set valorc=? where id=-1"), {QStringLiteral("y")}));
    EXPECT_FALSE(dm->ExecSqlDoc(QStringLiteral("select id from documentos")));
}

TEST_F(DataModuleTest, MaxValueAndGenerators) {
    EXPECT_EQ(dm->MaxValue(QStringLiteral("config2"), QStringLiteral("id")), 0) << "empty table";
    for (int id : {4, 19, 7})
        dm->ExecSql(QStringLiteral("insert into config2 (id, opcion) values (?, 'k')"), {id});
    EXPECT_EQ(dm->MaxValue(QStringLiteral("CONFIG2"), QStringLiteral("ID")), 19);
    EXPECT_THROW(dm->MaxValue(QStringLiteral("config2; delete from config2"), QStringLiteral("id")),
                 fb::Error);
    EXPECT_EQ(dm->NextGeneratorValue(QStringLiteral("IDCONFIG")), 1);
    EXPECT_EQ(dm->NextGeneratorValue(QStringLiteral("IDCONFIG")), 2);
}

TEST_F(DataModuleTest, SharedDataSetsPostThroughTheirStatements) {
    fb::DataSet& config2 = dm->IbdConfig2();
    EXPECT_TRUE(!dm->OpenDataSetSql(config2, QStringLiteral("select * from config2 where usu=:USU"),
                                    {{QStringLiteral("USU"), -1}}));
    config2.append();
    config2.setValue(QStringLiteral("USU"), -1);
    config2.setValue(QStringLiteral("OPCION"), QStringLiteral("ESCRITORIO"));
    config2.setValue(QStringLiteral("OPCIONI"), 1);
    config2.setValue(QStringLiteral("VALORC"), QStringLiteral("miVisitas"));
    config2.post();
    dm->CommitMain();
    EXPECT_EQ(
        committed(QStringLiteral("select valorc from config2 where id=?"), {config2.asInt("ID")}).toString(),
        QStringLiteral("miVisitas"));

    fb::DataSet& config = dm->IbdConfig();
    dm->OpenDataSetSql(config, QStringLiteral("select * from CONFIG"));
    config.append();
    config.setValue(QStringLiteral("ID"), 1);
    config.setValue(QStringLiteral("WAGENDAURL"), QStringLiteral("https://agenda.example/"));
    config.post();
    config.edit();
    config.setValue(QStringLiteral("LOPD"), QStringLiteral("S"));
    config.post();
    dm->CommitMain();
    EXPECT_EQ(committed(QStringLiteral("select lopd from config where id=1")).toString(),
              QStringLiteral("S"));
}

TEST(AppointmentText, SurnamesCommaAndName) {
    const struct {
        const char* app1;
        const char* app2;
        const char* nombre;
        const char* texto;
    } cases[] = {
        {"García", "", "Ana", "García, Ana"},
        {" García ", " López ", " Ana ", "García López, Ana"},
        {"", "", " Ana ", "Ana"},
        {"", "López", "Ana", "López, Ana"},
        {"Pérez", "", "", "Pérez, "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(appointmentText(QString::fromUtf8(c.app1), QString::fromUtf8(c.app2),
                                  QString::fromUtf8(c.nombre)),
                  QString::fromUtf8(c.texto));
    }
    EXPECT_EQ(appointmentText(QString(60, QChar(u'a')), QString(60, QChar(u'b')), QStringLiteral("c")).size(),
              93);
}

TEST_F(DataModuleTest, DestroyingTheModuleCommitsTheMainTransaction) {
    dm->SaveCfgStr(QStringLiteral("AlCerrar"), QStringLiteral("guardado"));
    dm.reset();
    EXPECT_EQ(committed(QStringLiteral("select valorc from config2 where opcion='AlCerrar'")).toString(),
              QStringLiteral("guardado"));
}

} // namespace
