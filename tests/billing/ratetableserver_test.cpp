// One rate table on two workstations on the loopback server, each with its own data module and
// "Baremos" window: different services saved on each both survive, the same service changed on
// both is reported to the second with what it typed kept, a rate table deleted elsewhere is never
// saved back, and a copy or an increase made elsewhere meanwhile is not overwritten.

#include "support/serverdatabases.h"
#include "support/widgets.h"

#include "billing/ratetablestore.h"
#include "billing/servicestore.h"
#include "billing/tfbaremos.h"
#include "db/datamod.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace pv;
using pvtest::child;

namespace {

// Runs the "Baremos" window on two workstations at once against a shared server database, to check
// how saving a rate table behaves when another workstation has changed it meanwhile. Each
// Workstation owns its own data module, so the two hold separate connections, and each opens
// ASISA's B2 table when created. Tests type into one or both grids, save in a chosen order, then
// read the committed rows, the messages from the shared scripted ui and what each window still
// holds. A queued answer settles each conflict: No keeps the typed values on screen, and Yes reads
// the table again.
enum GridColumn { NomGen = 1, NomCom = 2, Pvp = 4 };

// One workstation: its data module and its "Baremos" window on ASISA's rate table B2.
struct Workstation {
    // Members are built in declaration order, so dm exists before the window that is given it.
    // Construction also shows the window and loads B2 into its grid.
    Workstation(const RunState& run, const fb::Credentials& credentials)
        : dm(run, credentials), window(dm, QStringLiteral("CLINICA DEMO")) {
        window.show();
        choose("CbSeguro", QStringLiteral("ASISA"));
        choose("CbBaremo", QStringLiteral("B2"));
    }
    // Unchecked: a missing entry gives findText -1, which clears the combo instead of failing.
    void choose(const char* combo, const QString& text) {
        auto* c = child<QComboBox>(window, combo);
        c->setCurrentIndex(c->findText(text));
    }
    // Types into a cell of the service with that internal name, ending with Enter.
    void type(const QString& service, int column, const QString& text) {
        auto* grid = child<QTableView>(window, "DbgBaremo");
        // When no row has that name, row ends at rowCount, the index is invalid, no editor opens,
        // and the ASSERT ends the helper.
        int row = 0;
        while (row < grid->model()->rowCount() &&
               grid->model()->index(row, NomGen).data().toString() != service)
            ++row;
        const QModelIndex index = grid->model()->index(row, column);
        grid->setCurrentIndex(index);
        grid->edit(index);
        auto* cell = qobject_cast<QLineEdit*>(grid->indexWidget(index));
        ASSERT_NE(cell, nullptr) << service.toStdString();
        cell->selectAll();
        QTest::keyClicks(cell, text);
        QTest::keyClick(cell, Qt::Key_Return);
        // Delivers the events from committing the edit and destroys the closed editor, so the next
        // edit gets a fresh one.
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void save() { child<QPushButton>(window, "BbGuardar")->click(); }
    // Reads the window's own rows rather than the grid and formats the price with priceText, e.g.
    // "0,40". Returns empty when the service is not listed.
    QString shownPrice(const QString& service) {
        for (const RateRow& row : window.shownRows())
            if (row.nomgen == service)
                return priceText(row.pvp);
        return {};
    }
    // Must stay declared before window, which is built on it and destroyed before it.
    Tdm dm;
    TfBaremos window;
};

class RateTableServerTest : public pvtest::ServerDatabasesTest {
protected:
    void SetUp() override {
        ServerDatabasesTest::SetUp();
        // If the base setup failed, the test stops before touching the database.
        if (HasFatalFailure())
            return;
        sql(QStringLiteral("insert into servicios (id, codigo, nombre) values (1, 'CONS', 'CONSULTA')"));
        sql(QStringLiteral("insert into servicios (id, codigo, nombre) values (2, 'ECO', 'ECOGRAFIA')"));
        sql(QStringLiteral("insert into servicios (id, codigo, nombre) values (3, 'BIO', 'BIOPSIA')"));
        sql(QStringLiteral("insert into seguros (id, nombre) values (1, 'PRIVADO')"));
        sql(QStringLiteral("insert into seguros (id, nombre) values (2, 'ASISA')"));
        sql(QStringLiteral("insert into tarifas (id, cia, nombre) values (10, 2, 'B2')"));
        // The only existing price: CONS at 30 with co-payment 60 in B2, as id 1, with the
        // generator set to match so that saved rows get new ids.
        sql(QStringLiteral("insert into serviciocia (id, cia, tarifa, codigo, precio, porcentaje) "
                           "values (1, 2, 10, 'CONS', 30, 60)"));
        sql(QStringLiteral("set generator IDSERVICIOCIA to 1"));
        // Both workstations are created after the data, so both start from the same rows.
        first = std::make_unique<Workstation>(run, credentials());
        second = std::make_unique<Workstation>(run, credentials());
        // Drops any messages from opening the windows, so each test sees only its own.
        ui->clear();
    }
    void TearDown() override {
        // The windows and their data modules go before the base teardown runs.
        first.reset();
        second.reset();
        ServerDatabasesTest::TearDown();
    }

    // Always reads ASISA's B2, and returns "none" when the service has no row.
    QString storedPrice(const char* code) {
        const QVariant v =
            committed(QStringLiteral("select precio from serviciocia where cia=2 and tarifa=10 and codigo=?"),
                      {QString::fromUtf8(code)});
        return v.isValid() ? fb::value::toMoney(v).toString() : QStringLiteral("none");
    }
    QString lastText() const { return ui->texts().isEmpty() ? QString() : ui->texts().last(); }

    std::unique_ptr<Workstation> first, second;
};

TEST_F(RateTableServerTest, DifferentServicesSavedOnEachBothSurvive) {
    first->type(QStringLiteral("CONSULTA"), Pvp, QStringLiteral("32"));
    second->type(QStringLiteral("ECOGRAFIA"), Pvp, QStringLiteral("0.40"));
    second->type(QStringLiteral("BIOPSIA"), NomCom, QStringLiteral("BIOPSIA B2"));
    // The second saves before the first. Neither sees a conflict, since they changed different
    // services.
    second->save();
    first->save();
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(storedPrice("CONS"), QStringLiteral("32.00"));
    EXPECT_EQ(storedPrice("ECO"), QStringLiteral("0.40"));
    EXPECT_EQ(committed(QStringLiteral("select nombre from serviciocia where codigo='BIO'")).toString(),
              QStringLiteral("BIOPSIA B2"));
    EXPECT_EQ(committed(QStringLiteral("select porcentaje from serviciocia where codigo='CONS'")).toInt(),
              60);
    // After saving, the first window shows the price the second stored.
    EXPECT_EQ(first->shownPrice(QStringLiteral("ECOGRAFIA")), QStringLiteral("0,40"))
        << "a saved window shows what is stored";
}

TEST_F(RateTableServerTest, TheSameServiceChangedOnBothIsReportedToTheSecond) {
    first->type(QStringLiteral("CONSULTA"), Pvp, QStringLiteral("35"));
    second->type(QStringLiteral("CONSULTA"), Pvp, QStringLiteral("40"));
    second->type(QStringLiteral("ECOGRAFIA"), Pvp, QStringLiteral("12"));
    first->save();
    ui->thenAnswer(Answer::No); // keep what was typed
    second->save();
    EXPECT_TRUE(lastText().startsWith(QStringLiteral("Otro puesto ha cambiado en este baremo")))
        << lastText().toStdString();
    EXPECT_EQ(storedPrice("CONS"), QStringLiteral("35.00"));
    // The save is all or nothing: ECOGRAFIA was no conflict, yet it is not written either.
    EXPECT_EQ(storedPrice("ECO"), QStringLiteral("none")) << "nothing of the second was written";
    EXPECT_TRUE(second->window.hasChanges());
    EXPECT_EQ(second->shownPrice(QStringLiteral("CONSULTA")), QStringLiteral("40,00"));

    ui->clear();
    ui->thenAnswer(Answer::Yes); // read it again
    second->save();
    EXPECT_FALSE(second->window.hasChanges());
    // Reading again drops the typed 40 and shows the first workstation's 35.
    EXPECT_EQ(second->shownPrice(QStringLiteral("CONSULTA")), QStringLiteral("35,00"));
    EXPECT_EQ(storedPrice("CONS"), QStringLiteral("35.00"));
}

TEST_F(RateTableServerTest, ARateTableDeletedElsewhereIsNotSavedBack) {
    second->type(QStringLiteral("ECOGRAFIA"), Pvp, QStringLiteral("12"));
    ui->thenAnswer(Answer::Yes);
    // Deletes directly on the first window, and the queued Yes answers its confirmation.
    first->window.EliminarBaremo();
    ASSERT_EQ(committed(QStringLiteral("select count(*) from tarifas")).toInt(), 0);
    ui->clear();
    second->save();
    EXPECT_EQ(ui->texts(), QStringList{"Otro puesto ha borrado este baremo.\n\nNo se ha guardado nada."});
    // The table's own CONS row went with it, and the typed ECOGRAFIA price was not inserted.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from serviciocia")).toInt(), 0);
    EXPECT_TRUE(second->window.hasChanges()) << "what was typed stays on screen";
}

TEST_F(RateTableServerTest, AnIncreaseMadeElsewhereIsNotOverwritten) {
    second->type(QStringLiteral("CONSULTA"), Pvp, QStringLiteral("31"));
    ui->thenAnswer(Answer::Yes);
    // 1000 cents is a 10 % increase, turning the stored 30 into 33 while the second has 31 typed
    // over the 30 it read.
    EXPECT_TRUE(first->window.store().increase({RateTableRef{2, 10, QStringLiteral("ASISA - B2")}},
                                               Money::fromCents(1000)));
    ui->clear();
    ui->thenAnswer(Answer::No);
    second->save();
    EXPECT_TRUE(lastText().startsWith(QStringLiteral("Otro puesto ha cambiado en este baremo")))
        << lastText().toStdString();
    // The increase stays: 30 plus 10 % is 33.00.
    EXPECT_EQ(storedPrice("CONS"), QStringLiteral("33.00"));
}

} // namespace
