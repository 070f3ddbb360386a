// One invoicing entity on two workstations on the loopback server, each with its own data module
// and entity editor: changes to different fields both survive, a change to the same field is
// refused to the second, an entity deleted elsewhere is never saved, and two workstations giving
// the entity a series at once never leave a series without both its counters.

#include "support/serverdatabases.h"
#include "support/widgets.h"

#include "billing/entitystore.h"
#include "billing/tfempresas2.h"
#include "db/datamod.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace pv;
using pvtest::child;

namespace {

const QString kChangedMeanwhile = QStringLiteral("Otro puesto ha cambiado estos mismos datos");
const QString kDeletedMeanwhile = QStringLiteral("Otro puesto ha borrado este registro");

struct Workstation {
    Workstation(const RunState& run, const fb::Credentials& credentials) : dm(run, credentials), store(dm) {
        store.refresh(12);
        EXPECT_TRUE(store.prepareEditor());
        editor = std::make_unique<TfEmpresas2>(store, false);
    }
    void type(const char* edit, const QString& text) {
        QLineEdit* e = child<QLineEdit>(*editor, edit);
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    void click(const char* button) { child<QPushButton>(*editor, button)->click(); }
    Tdm dm;
    EntityStore store;
    std::unique_ptr<TfEmpresas2> editor;
};

class EntityServerTest : public pvtest::ServerDatabasesTest {
protected:
    void SetUp() override {
        ServerDatabasesTest::SetUp();
        sql(QStringLiteral(
            "insert into empresas (id, nombre, irpfsw, predeterminada) values (12, 'CLINICA SOL', "
            "'N', 'N')"));
        first = std::make_unique<Workstation>(run, credentials());
        second = std::make_unique<Workstation>(run, credentials());
        ui->clear();
    }
    void TearDown() override {
        first.reset();
        second.reset();
        ServerDatabasesTest::TearDown();
    }
    QString column(const char* name) {
        return committed(QStringLiteral("select %1 from empresas where id=12").arg(QLatin1String(name)))
            .toString()
            .trimmed();
    }
    bool sequenceExists(const QString& name) {
        return committed(QStringLiteral("select count(*) from rdb$generators where rdb$generator_name=?"),
                         {name})
                   .toInt() > 0;
    }
    // The counters of entity 12 there are now.
    QStringList counters() {
        return committed(QStringLiteral("select list(trim(rdb$generator_name), ',') from (select "
                                        "rdb$generator_name from rdb$generators where rdb$generator_name "
                                        "starting with 'FRA000012' order by 1)"))
            .toString()
            .split(u',', Qt::SkipEmptyParts);
    }

    std::unique_ptr<Workstation> first, second;
};

} // namespace

TEST_F(EntityServerTest, DisjointChangesBothSurvive) {
    first->type("EdTelefono", QStringLiteral("910000000"));
    second->type("EdFax", QStringLiteral("910000001"));
    first->click("BbGuardar");
    second->click("BbGuardar");
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(column("telefono"), QStringLiteral("910000000"));
    EXPECT_EQ(column("fax"), QStringLiteral("910000001"));
}

TEST_F(EntityServerTest, TheSameFieldChangedOnBothIsRefusedToTheSecond) {
    first->type("EdNombre", QStringLiteral("CLINICA SOL SL"));
    second->type("EdNombre", QStringLiteral("CLINICA LUNA"));
    first->click("BbGuardar");
    ui->thenAnswer(Answer::No); // the second keeps what it typed
    second->click("BbGuardar");
    ASSERT_EQ(ui->shown().size(), 2u);
    EXPECT_TRUE(ui->shown()[0].text.startsWith(kChangedMeanwhile)) << ui->shown()[0].text.toStdString();
    EXPECT_EQ(ui->shown()[1].text, QStringLiteral("¿ Desea descartar los cambios de esta empresa ?"));
    EXPECT_EQ(column("nombre"), QStringLiteral("CLINICA SOL SL"));
    EXPECT_EQ(child<QLineEdit>(*second->editor, "EdNombre")->text(), QStringLiteral("CLINICA LUNA"));

    // Letting it go shows the entity as it now is.
    ui->clear();
    ui->thenAnswer(Answer::Yes);
    second->click("BbGuardar");
    EXPECT_EQ(second->store.empresas().asString("NOMBRE").trimmed(), QStringLiteral("CLINICA SOL SL"));
    EXPECT_EQ(column("nombre"), QStringLiteral("CLINICA SOL SL"));
}

TEST_F(EntityServerTest, AnEntityDeletedElsewhereIsNeverSaved) {
    second->type("EdTelefono", QStringLiteral("910000000"));
    ui->thenAnswer(Answer::Yes);
    ASSERT_TRUE(first->store.Borrar());
    ui->clear();

    ui->thenAnswer(Answer::No);
    second->click("BbGuardar");
    ASSERT_FALSE(ui->shown().empty());
    EXPECT_TRUE(ui->shown()[0].text.startsWith(kDeletedMeanwhile)) << ui->shown()[0].text.toStdString();
    EXPECT_EQ(committed(QStringLiteral("select count(*) from empresas")).toInt(), 0);

    // Nor does a series or a counter bring it back.
    ui->clear();
    EXPECT_EQ(second->store.NuevaSerie(QStringLiteral("B")), SeriesOutcome::NotStored);
    ASSERT_FALSE(ui->shown().empty());
    EXPECT_TRUE(ui->shown()[0].text.startsWith(kDeletedMeanwhile)) << ui->shown()[0].text.toStdString();
    EXPECT_EQ(committed(QStringLiteral("select count(*) from empresas")).toInt(), 0);
    EXPECT_TRUE(counters().isEmpty());
}

TEST_F(EntityServerTest, ASeriesGivenOneAfterTheOtherIsRefusedToTheSecond) {
    EXPECT_EQ(first->store.NuevaSerie(QStringLiteral("B")), SeriesOutcome::Stored);
    EXPECT_EQ(second->store.NuevaSerie(QStringLiteral("C")), SeriesOutcome::NotStored);
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_TRUE(ui->shown()[0].text.startsWith(kChangedMeanwhile)) << ui->shown()[0].text.toStdString();
    EXPECT_EQ(column("serie"), QStringLiteral("B"));
    EXPECT_EQ(counters(), (QStringList{QStringLiteral("FRA000012B"), QStringLiteral("FRA000012BR")}));
}

// What another workstation has written and not yet committed, in the middle of its own series.
TEST_F(EntityServerTest, TwoSeriesGivenAtOnceNeverLeaveHalfACounterPair) {
    struct Case {
        const char* what;
        QStringList pending; // the other workstation's statements, not yet committed
        const char* typed;
    };
    const Case cases[] = {
        {"another series for the same entity",
         {QStringLiteral("update empresas set serie='B' where id=12"),
          QStringLiteral("create sequence FRA000012B"), QStringLiteral("create sequence FRA000012BR")},
         "C"},
        {"the same new series",
         {QStringLiteral("create sequence FRA000012B"), QStringLiteral("create sequence FRA000012BR")},
         "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            fb::Attachment other = fb::Attachment::attach(run.PathDb, credentials());
            fb::UnitOfWork unit(other);
            for (const QString& statement : c.pending)
                fb::execute(unit.main(), statement);
            EXPECT_THROW(second->store.NuevaSerie(QString::fromLatin1(c.typed)), fb::Error);
            // The other one rolls back: nothing of either is left.
        }
        EXPECT_EQ(column("serie"), QString());
        EXPECT_TRUE(counters().isEmpty()) << counters().join(u',').toStdString();
        // The second, tried again, makes its series whole.
        second->store.empresas().cancel();
        ASSERT_TRUE(second->store.reloadForEdit());
        EXPECT_EQ(second->store.NuevaSerie(QString::fromLatin1(c.typed)), SeriesOutcome::Stored);
        EXPECT_EQ(counters(), (QStringList{QStringLiteral("FRA000012") + QLatin1String(c.typed),
                                           QStringLiteral("FRA000012") + QLatin1String(c.typed) + u'R'}));
        // Back to an entity without series for the next case.
        sql(QStringLiteral("update empresas set serie=null where id=12"));
        for (const QString& name : counters())
            sql(QStringLiteral("drop sequence %1").arg(name));
        ASSERT_TRUE(second->store.reloadForEdit());
    }
}
