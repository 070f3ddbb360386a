// The data module's connections, shared data sets and SQL helpers.

#include "support/datamodulefixture.h"

#include "platform/fb/error.h"

#include <QFile>

using namespace pv;

namespace {

// The main path points into a missing folder, so connecting fails inside the Tdm constructor.
TEST(DataModuleConnection, UnreachableMainDatabaseShowsTheMessageAndLeavesItUnconnected) {
    // The scripted UI records each message instead of showing it, so the test can read its
    // caption, kind and text.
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
    // An unconnected module throws fb::Error when a reading transaction is asked for, instead of
    // handing back an unusable one.
    EXPECT_THROW(dm.reading(), fb::Error);
}

TEST(DataModuleConnection, UnreachableDocumentsDatabaseClosesTheMainOneToo) {
    auto& ui = pvtest::ScriptedUi::install();
    pvtest::ProgramFolder folder;
    RunState run;
    run.PathDb = folder.mainDatabase();
    run.PathDbDoc = folder.file(QStringLiteral("missing-doc.db"));
    Tdm dm(run, fb::Credentials::configured());
    EXPECT_FALSE(dm.isConnected());
    // The main attachment, which did connect, is closed as well, so the module is not left half
    // connected.
    EXPECT_FALSE(dm.mainDatabase().isConnected());
    ASSERT_EQ(ui.shown().size(), 1u);
    EXPECT_TRUE(ui.shown()[0].text.contains(QLatin1String("missing-doc.db")));
}

class DataModuleTest : public pvtest::DataModuleTest {};

// Lists read through read-only transactions that see what other workstations committed, and can
// never write.
TEST_F(DataModuleTest, ListsReadCommittedDataAndNeverWrite) {
    EXPECT_EQ(&Tdm::instance(), dm.get());
    // Each call starts from dm->reading(), so the count reflects what is committed at the moment
    // of the call.
    const auto count = [this] {
        return fb::queryValue(dm->reading(), QStringLiteral("select count(*) from seguros")).toInt();
    };
    const int before = count();
    sql(QStringLiteral("insert into seguros (id, nombre) values (77, 'MUTUA')"));
    EXPECT_EQ(count(), before + 1) << "another workstation's committed row is seen at once";
    // Both reading transactions, main and documents, refuse writes with fb::Error.
    EXPECT_THROW(fb::execute(dm->reading(), QStringLiteral("delete from seguros")), fb::Error);
    EXPECT_THROW(fb::execute(dm->readingDocuments(),
                             QStringLiteral("insert into documentos (id, tipo) values (1, 'PAX')")),
                 fb::Error);

    // The :ID parameter is bound by name from the map. The shared IbqSeguros data set then sits on
    // the row inserted above.
    EXPECT_TRUE(OpenDataSetSql(dm->IbqSeguros(), QStringLiteral("select * from seguros where id=:ID"),
                               {{QStringLiteral("ID"), 77}}));
    EXPECT_EQ(dm->IbqSeguros().asString("NOMBRE"), QStringLiteral("MUTUA"));
}

TEST_F(DataModuleTest, MaxValueAndGenerators) {
    // An empty table gives 0, not null.
    EXPECT_EQ(dm->MaxValue(QStringLiteral("config2"), QStringLiteral("id")), 0) << "empty table";
    for (int id : {4, 19, 7})
        sql(QStringLiteral("insert into config2 (id, opcion) values (?, 'k')"), {id});
    // Table and column names match in any case.
    EXPECT_EQ(dm->MaxValue(QStringLiteral("CONFIG2"), QStringLiteral("ID")), 19);
    // A table name that is not a plain name throws instead of being run.
    EXPECT_THROW(dm->MaxValue(QStringLiteral("config2; delete from config2"), QStringLiteral("id")),
                 fb::Error);
    // The fixture's database is new, so the generator starts at 0 and each call advances it by
    // one, giving 1 and then 2.
    EXPECT_EQ(dm->NextGeneratorValue(QStringLiteral("IDCONFIG")), 1);
    EXPECT_EQ(dm->NextGeneratorValue(QStringLiteral("IDCONFIG")), 2);
}

// Surnames and name are trimmed and the surnames joined by one space, with a comma and space
// before the name. With no surnames the comma is left out, but an empty name still keeps it.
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
    // Parts of 60, 60 and 1 characters would make 60 + 1 + 60 + 2 + 1 = 124 characters, and the
    // result is cut to 93.
    EXPECT_EQ(appointmentText(QString(60, QChar(u'a')), QString(60, QChar(u'b')), QStringLiteral("c")).size(),
              93);
}

TEST_F(DataModuleTest, ASettingIsSavedAtOnce) {
    dm->SaveCfgStr(QStringLiteral("AlCerrar"), QStringLiteral("guardado"));
    // committed() is the fixture's read of committed data, so the value must already be committed
    // when SaveCfgStr returns.
    EXPECT_EQ(committed(QStringLiteral("select valorc from config2 where opcion='AlCerrar'")).toString(),
              QStringLiteral("guardado"));
}

} // namespace
