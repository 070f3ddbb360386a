// One service on two workstations on the loopback server, each with its own data module and
// service windows: changes that do not meet (the name on one, prices of other rate tables on the
// other) all survive, the same name or the same rate table changed on both is refused to the
// second with what it typed kept, and a service deleted elsewhere is never saved nor its prices
// written again.

#include "support/serverdatabases.h"
#include "support/widgets.h"

#include "billing/servicestore.h"
#include "billing/tfservicios.h"
#include "billing/tfservicios2.h"
#include "billing/tfservicios3.h"
#include "db/datamod.h"
#include "platform/fb/dataset.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace pv;
using pvtest::child;

namespace {

// Two Workstation objects run against one loopback server, each with its own Tdm and service list,
// to check how their edits to the same service meet when saved. SetUp seeds the service CONS,
// three insurers and one ASISA price row, then builds both workstations, each placed on CONS. The
// static helpers type into named line edits, press named buttons and edit the price column of the
// prices grid. Each test opens windows on one or both workstations, saves in a set order, and then
// checks the message, the committed rows and what the windows still hold.
const QString kChangedMeanwhile = QStringLiteral("Otro puesto ha cambiado estos mismos datos");
// The tests match these with startsWith, so a message only has to begin with one of these texts
// and may go on after it.
const QString kDeletedMeanwhile = QStringLiteral("Otro puesto ha borrado este registro");
const QString kPricesChangedMeanwhile =
    QStringLiteral("Otro puesto ha cambiado este servicio en alguno de los baremos");

// One workstation: its data module and its service list, from which it opens the editor and the
// prices of the service CONS.
struct Workstation {
    // list is built from dm, which works only because dm is declared above list and so is
    // constructed first. The list is placed on CONS so that the editor and the prices windows
    // opened later work on that service.
    Workstation(const RunState& run, const fb::Credentials& credentials)
        : dm(run, credentials), list(dm, QStringLiteral("CLINICA DEMO")) {
        EXPECT_TRUE(list.store().servicios().locate(QStringLiteral("CODIGO"), QStringLiteral("CONS")));
    }
    // The store is reloaded for editing before the editor is built over it. A failed reload is
    // reported as a test failure, but the editor is still returned.
    std::unique_ptr<TfServicios2> openEditor() {
        EXPECT_TRUE(list.store().reloadForEdit());
        return std::make_unique<TfServicios2>(list.store());
    }
    // The window is for CONS of CLINICA DEMO and is shown before it is returned. The caller owns
    // it, so it goes away when the pointer is released.
    std::unique_ptr<TfServicios3> openPrices() {
        auto prices = std::make_unique<TfServicios3>(
            list.store(), QStringLiteral("CONS"), QStringLiteral("CONSULTA"), QStringLiteral("CLINICA DEMO"));
        prices->show();
        return prices;
    }
    Tdm dm;
    TfServicios list;
};

class ServiceServerTest : public pvtest::ServerDatabasesTest {
protected:
    void SetUp() override {
        ServerDatabasesTest::SetUp();
        // Stops if the base setup failed fatally, so no rows are inserted into a fixture that is
        // only half built.
        if (HasFatalFailure())
            return;
        sql(QStringLiteral("insert into servicios (id, codigo, nombre) values (1, 'CONS', 'CONSULTA')"));
        sql(QStringLiteral("insert into seguros (id, nombre) values (1, 'PRIVADO')"));
        sql(QStringLiteral("insert into seguros (id, nombre) values (2, 'ASISA')"));
        sql(QStringLiteral("insert into seguros (id, nombre) values (3, 'SANITAS')"));
        sql(QStringLiteral("insert into serviciocia (id, cia, tarifa, codigo, precio, porcentaje) "
                           "values (1, 2, 0, 'CONS', 30, 60)"));
        // The one price row was inserted by hand with id 1. Setting the generator to 1 makes the
        // next gen_id give 2, so rows added later do not collide with it.
        sql(QStringLiteral("set generator IDSERVICIOCIA to 1"));
        // The workstations are built only after the rows exist, because their constructors must
        // find CONS in the list.
        first = std::make_unique<Workstation>(run, credentials());
        second = std::make_unique<Workstation>(run, credentials());
        // Whatever was recorded while the workstations were built is dropped, so the checks in
        // each test see only what that test caused.
        ui->clear();
    }
    // Both workstations are released before the base teardown, because they own the Tdm and list
    // objects that were built from the base's run state and credentials.
    void TearDown() override {
        first.reset();
        second.reset();
        ServerDatabasesTest::TearDown();
    }

    static void type(QWidget& window, const char* edit, const QString& text) {
        auto* e = child<QLineEdit>(window, edit);
        // The whole text is selected first, so the typed keys replace the old value instead of
        // being added to it.
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    static void click(QWidget& window, const char* button) { child<QPushButton>(window, button)->click(); }
    // Types a price into the row of a rate table of a prices window, ending with Enter.
    static void typePrice(TfServicios3& prices, const QString& caption, const QString& price) {
        auto* grid = child<QTableView>(prices, "DbgPrecios");
        int row = 0;
        // Looks for the first row whose column 0 equals caption. If no row matches, row ends at
        // rowCount, the index below is not valid, no editor opens, and the assertion fails with
        // the caption as its message.
        while (row < grid->model()->rowCount() && grid->model()->index(row, 0).data().toString() != caption)
            ++row;
        // Prices are typed into column 3 of the grid.
        const QModelIndex index = grid->model()->index(row, 3);
        grid->setCurrentIndex(index);
        grid->edit(index);
        // indexWidget returns the editor that edit() has just opened on that cell.
        auto* cell = qobject_cast<QLineEdit*>(grid->indexWidget(index));
        // An ASSERT inside a void helper returns only from the helper, so the calling test goes on
        // after it fails.
        ASSERT_NE(cell, nullptr) << caption.toStdString();
        cell->selectAll();
        QTest::keyClicks(cell, price);
        // Return commits the typed value to the model and closes the editor.
        QTest::keyClick(cell, Qt::Key_Return);
        QApplication::processEvents();
        // processEvents does not run deferred deletes, so this extra pass is what destroys the
        // closed editor before the next edit opens a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Reads the rows the window keeps rather than the grid cells, in the format priceText gives.
    // That format uses a decimal comma where storedPrice uses a point, so 0.40 stored is shown as
    // 0,40.
    static QString shownPrice(TfServicios3& prices, const QString& caption) {
        for (const ServicePriceRow& row : prices.shownRows())
            if (row.caption == caption)
                return priceText(row.precio);
        // An empty string here means that no shown row has this caption.
        return {};
    }
    QString storedName() {
        return committed(QStringLiteral("select nombre from servicios where codigo='CONS'")).toString();
    }
    QString storedPrice(int cia) {
        const QVariant v =
            committed(QStringLiteral("select precio from serviciocia where codigo='CONS' and cia=?"), {cia});
        // Gives "none" when there is no row for that insurer, so a missing price row is told apart
        // from a price of zero.
        return v.isValid() ? fb::value::toMoney(v).toString() : QStringLiteral("none");
    }
    // Gives an empty string when nothing has been recorded, so startsWith checks on it fail
    // instead of reading past the end.
    QString lastText() const { return ui->texts().isEmpty() ? QString() : ui->texts().last(); }

    std::unique_ptr<Workstation> first, second;
};

TEST_F(ServiceServerTest, ChangesThatDoNotMeetAllSurvive) {
    auto name = first->openEditor();
    auto firstPrices = first->openPrices();
    auto secondPrices = second->openPrices();
    // The three edits touch different data: the name on the first workstation, ASISA's price on
    // the first, and SANITAS's price on the second.
    type(*name, "EdNombre", QStringLiteral("consulta general"));
    typePrice(*firstPrices, QStringLiteral("ASISA"), QStringLiteral("32"));
    typePrice(*secondPrices, QStringLiteral("SANITAS"), QStringLiteral("0.40"));
    // The second workstation saves first, so the first saves its ASISA price after the other one
    // has written SANITAS. That save must still succeed, because the two edits do not touch the
    // same rate table.
    click(*secondPrices, "BbGuardar");
    click(*firstPrices, "BbGuardar");
    click(*name, "BbGuardar");
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(u'|').toStdString();
    // "consulta general" was typed, so the name is stored in upper case.
    EXPECT_EQ(storedName(), QStringLiteral("CONSULTA GENERAL"));
    EXPECT_EQ(storedPrice(2), QStringLiteral("32.00"));
    EXPECT_EQ(storedPrice(3), QStringLiteral("0.40"));
    // The seeded porcentaje of 60 is still there, so writing ASISA's price left the other columns
    // of that row as they were.
    EXPECT_EQ(committed(QStringLiteral("select porcentaje from serviciocia where cia=2")).toInt(), 60);
    // After its own save, the first window also shows the SANITAS price that the second
    // workstation wrote.
    EXPECT_EQ(shownPrice(*firstPrices, QStringLiteral("SANITAS")), QStringLiteral("0,40"))
        << "a saved window shows what is stored";
}

TEST_F(ServiceServerTest, TheSameNameChangedOnBothIsRefusedToTheSecond) {
    auto mine = first->openEditor();
    auto theirs = second->openEditor();
    type(*mine, "EdNombre", QStringLiteral("CONSULTA A"));
    type(*theirs, "EdNombre", QStringLiteral("CONSULTA B"));
    click(*mine, "BbGuardar");
    // The answer is set before the click, so the question raised by the refused save receives No
    // and the typed text stays.
    ui->thenAnswer(Answer::No); // keep what was typed
    click(*theirs, "BbGuardar");
    // Exactly one message was shown, which means the first save raised nothing.
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_TRUE(ui->shown()[0].text.startsWith(kChangedMeanwhile)) << ui->shown()[0].text.toStdString();
    EXPECT_EQ(storedName(), QStringLiteral("CONSULTA A"));
    EXPECT_EQ(child<QLineEdit>(*theirs, "EdNombre")->text(), QStringLiteral("CONSULTA B"));
    // The refused editor stays open, not accepted.
    EXPECT_NE(theirs->result(), QDialog::Accepted);

    // Let go, the editor shows the name as it now is.
    ui->clear();
    // Yes drops what was typed, so the save reloads the name stored by the first workstation
    // instead of writing its own.
    ui->thenAnswer(Answer::Yes);
    click(*theirs, "BbGuardar");
    // The field now holds the first workstation's name, and the stored name below is unchanged.
    EXPECT_EQ(child<QLineEdit>(*theirs, "EdNombre")->text(), QStringLiteral("CONSULTA A"));
    EXPECT_EQ(storedName(), QStringLiteral("CONSULTA A"));
}

TEST_F(ServiceServerTest, TheSameRateTableChangedOnBothIsRefusedToTheSecond) {
    auto mine = first->openPrices();
    auto theirs = second->openPrices();
    typePrice(*mine, QStringLiteral("ASISA"), QStringLiteral("35"));
    typePrice(*theirs, QStringLiteral("ASISA"), QStringLiteral("40"));
    // SANITAS has no price row yet, so if any part of this refused save were written, a row for
    // insurer 3 would appear.
    typePrice(*theirs, QStringLiteral("SANITAS"), QStringLiteral("12"));
    click(*mine, "BbGuardar");
    ui->thenAnswer(Answer::No);
    click(*theirs, "BbGuardar");
    // lastText is used because the shown message is checked only by its start.
    EXPECT_TRUE(lastText().startsWith(kPricesChangedMeanwhile)) << lastText().toStdString();
    EXPECT_EQ(storedPrice(2), QStringLiteral("35.00"));
    // Even the rate table that only the second workstation changed was not written, so a refused
    // save writes all of its rows or none.
    EXPECT_EQ(storedPrice(3), QStringLiteral("none")) << "nothing of the second was written";
    EXPECT_TRUE(theirs->hasChanges());
    EXPECT_EQ(shownPrice(*theirs, QStringLiteral("ASISA")), QStringLiteral("40,00"));

    ui->clear();
    // Yes rereads the prices from the database, which clears the window's pending changes.
    ui->thenAnswer(Answer::Yes); // read them again
    click(*theirs, "BbGuardar");
    // After the reread the window holds no changes and shows the first workstation's 35.
    EXPECT_FALSE(theirs->hasChanges());
    EXPECT_EQ(shownPrice(*theirs, QStringLiteral("ASISA")), QStringLiteral("35,00"));
    EXPECT_EQ(storedPrice(2), QStringLiteral("35.00"));
}

TEST_F(ServiceServerTest, AServiceDeletedElsewhereIsNeverSaved) {
    auto editor = second->openEditor();
    auto prices = second->openPrices();
    type(*editor, "EdNombre", QStringLiteral("CONSULTA B"));
    typePrice(*prices, QStringLiteral("SANITAS"), QStringLiteral("12"));
    // Answered before Borrar so that its confirmation question receives Yes and the first
    // workstation's delete goes ahead.
    ui->thenAnswer(Answer::Yes);
    first->list.Borrar();
    ASSERT_EQ(committed(QStringLiteral("select count(*) from servicios")).toInt(), 0);

    // The editor reports with the shared kDeletedMeanwhile prefix, while the prices window has its
    // own message saying that nothing was saved.
    const struct {
        const char* what;
        std::function<void()> act;
        QString says;
    } attempts[] = {
        {"the editor", [&] { click(*editor, "BbGuardar"); }, kDeletedMeanwhile},
        {"the prices", [&] { click(*prices, "BbGuardar"); },
         QStringLiteral("Otro puesto ha borrado este servicio.\n\nNo se ha guardado nada.")},
    };
    // Each attempt starts from cleared messages, so lastText is the message that this attempt
    // produced.
    for (const auto& a : attempts) {
        ui->clear();
        a.act();
        EXPECT_TRUE(lastText().startsWith(a.says)) << a.what << ": " << lastText().toStdString();
        EXPECT_EQ(committed(QStringLiteral("select count(*) from servicios")).toInt(), 0) << a.what;
        // The price row seeded for ASISA is gone as well, and the SANITAS price typed on the
        // second workstation was never written.
        EXPECT_EQ(committed(QStringLiteral("select count(*) from serviciocia")).toInt(), 0) << a.what;
    }
    ui->clear();
    // No to the question raised on closing makes the prices window close and drop its changes.
    ui->thenAnswer(Answer::No); // the prices window closes, letting its changes go
    prices->reject();
    editor->reject();

    // The list of the second still shows the service: neither editing nor deleting brings it back.
    ui->clear();
    // The second list still holds CONS, so Editar runs on a service that no longer exists.
    second->list.Editar();
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Otro puesto ha borrado este servicio.")});
    // After the message the service leaves the second list, and the check below shows that nothing
    // was written back.
    EXPECT_EQ(second->list.store().servicios().recordCount(), 0) << "it left the list";
    EXPECT_EQ(committed(QStringLiteral("select count(*) from servicios")).toInt(), 0);
}

} // namespace
