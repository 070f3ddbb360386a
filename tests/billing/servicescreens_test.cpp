// The service windows as a person uses them, offscreen, through their widgets: the list's search,
// letters, column titles and keys, the editor's messages, and "Servicios por seguro" edited in its
// grid, saved, asked about when its changes would be lost, and printed.

#include "billingfixture.h"
#include "support/pdftools.h"
#include "support/widgets.h"

#include "billing/servicestore.h"
#include "billing/tfservicios.h"
#include "billing/tfservicios2.h"
#include "billing/tfservicios3.h"
#include "platform/fb/dataset.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace pv;
using pvtest::child;

namespace {

// Practice name given to both the list and the prices window; the printing test expects it to
// appear in the PDF text.
const QString kPractice = QStringLiteral("CLINICA DEMO");

// Every test starts from four services, the insurers ASISA (2) and SANITAS (3), one rate table B2
// of ASISA (10), and a single per-insurer entry: CONS for ASISA with no rate table. The dm, ui,
// sql, committed and count members used throughout come from BillingTest.
class ServiceScreensTest : public pvtest::BillingTest {
protected:
    void SetUp() override {
        BillingTest::SetUp();
        const struct {
            int id;
            const char* code;
            const char* name;
        } services[] = {
            {1, "CONS", "CONSULTA"}, {2, "ECO", "ECOGRAFIA"}, {3, "BIO", "BIOPSIA"}, {4, "AN", "ZANJA"}};
        for (const auto& s : services)
            sql(QStringLiteral("insert into servicios (id, codigo, nombre) values (?, ?, ?)"),
                {s.id, QString::fromUtf8(s.code), QString::fromUtf8(s.name)});
        // The Firebird generators are set to the highest ids inserted here, so rows created by the
        // windows take the next ids without clashing.
        sql(QStringLiteral("set generator IDSERVICIOS to 4"));
        sql(QStringLiteral("insert into seguros (id, nombre) values (2, 'ASISA')"));
        sql(QStringLiteral("insert into seguros (id, nombre) values (3, 'SANITAS')"));
        sql(QStringLiteral("insert into tarifas (id, cia, nombre) values (10, 2, 'B2')"));
        // Tarifa 0 is this entry's rate-table value. Porcentaje 60 is not shown in the prices
        // grid, and the saving test checks that a save leaves it untouched.
        sql(QStringLiteral(
            "insert into serviciocia (id, cia, tarifa, codigo, nombre, codigoext, precio, porcentaje) "
            "values (1, 2, 0, 'CONS', 'CONSULTA ASISA', 'AS1', 30, 60)"));
        sql(QStringLiteral("set generator IDSERVICIOCIA to 1"));
    }

    // Reads the display text of column c for every row, in the model's current order.
    static QStringList column(const QTableView& grid, int c) {
        QStringList values;
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            values << grid.model()->index(r, c).data().toString();
        return values;
    }
    // With no current index the row is -1, so the index is invalid and the result is an empty
    // string.
    static QString currentName(const QTableView& grid) {
        return grid.model()->index(grid.currentIndex().row(), 0).data().toString();
    }
    // The tests expect the title of the active order in the normal colour and every other title in
    // red.
    static bool titleInRed(const QTableView& grid, int c) {
        return grid.model()->headerData(c, Qt::Horizontal, Qt::ForegroundRole).value<QColor>() ==
               QColor(Qt::red);
    }
    // Clicks 5 pixels into the section, halfway down the header, so sorting goes through the
    // header's own click handling as it would for a person.
    static void clickTitle(QTableView& grid, int c) {
        QHeaderView* header = grid.horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c) + 5, header->height() / 2));
    }
    // The field's text is selected first, so typing replaces it rather than appending. An empty
    // text types nothing, which leaves the field as it was rather than clearing it.
    static void type(QWidget& window, const char* edit, const QString& text) {
        auto* e = child<QLineEdit>(window, edit);
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // The row of a rate table in the prices grid.
    static int rowOf(const QTableView& grid, const QString& caption) {
        // A missing caption records a failure and returns -1. Callers then build an invalid index,
        // which reads as empty.
        const int row = static_cast<int>(column(grid, 0).indexOf(caption));
        EXPECT_GE(row, 0) << caption.toStdString();
        return row;
    }
    // Types into a cell of the prices grid as a person does, ending with Enter; what the cell's
    // editor shows before the Enter.
    static QString typeInCell(QTableView& grid, const QString& caption, int c, const QString& text) {
        // The cell's editor is expected to be a QLineEdit named EdCelda, reachable through
        // indexWidget once edit() has opened it.
        const QModelIndex index = grid.model()->index(rowOf(grid, caption), c);
        grid.setCurrentIndex(index);
        grid.edit(index);
        auto* cell = qobject_cast<QLineEdit*>(grid.indexWidget(index));
        if (!cell || cell->objectName() != QStringLiteral("EdCelda")) {
            ADD_FAILURE() << "no editor";
            return {};
        }
        cell->selectAll();
        QTest::keyClicks(cell, text);
        // The text is captured before Enter, to see how the editor transformed what was typed; for
        // example, "0.40" shows as "0,40".
        const QString shown = cell->text();
        QTest::keyClick(cell, Qt::Key_Return);
        // The grid takes the typed value after the key, and drops the editor.
        QApplication::processEvents();
        // Objects released with deleteLater are destroyed now rather than on a later loop pass, so
        // the next edit does not find the old editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return shown;
    }
    static QString cell(const QTableView& grid, const QString& caption, int c, int role = Qt::DisplayRole) {
        return grid.model()->index(rowOf(grid, caption), c).data(role).toString();
    }
    // Returns the stored price with a full stop, such as "30.00", while the grid shows "30,00". It
    // returns "none" when no entry exists for that insurer and rate table, because the query then
    // yields an invalid QVariant.
    QString storedPrice(int cia, int tarifa) {
        const QVariant v = committed(
            QStringLiteral("select precio from serviciocia where codigo='CONS' and cia=? and tarifa=?"),
            {cia, tarifa});
        return v.isValid() ? pv::fb::value::toMoney(v).toString() : QStringLiteral("none");
    }
};

// The list opens sorted by name, so the Nombre title is in the normal colour and Código is red.
TEST_F(ServiceScreensTest, TheListSearchesFindsByLetterAndOrdersByTheClickedTitle) {
    TfServicios list(*dm, kPractice);
    list.show();
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Servicios"));
    auto* grid = child<QTableView>(list, "DbgServicios");
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nombre"));
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Código"));
    EXPECT_EQ(column(*grid, 0), (QStringList{"BIOPSIA", "CONSULTA", "ECOGRAFIA", "ZANJA"}));
    EXPECT_FALSE(titleInRed(*grid, 0)) << "the active order's title is in the normal colour";
    EXPECT_TRUE(titleInRed(*grid, 1));

    auto* search = child<QLineEdit>(list, "EdBuscar");
    QTest::keyClicks(search, QStringLiteral("an"));
    // The search box upper-cases as it is typed, and nothing is searched until Enter.
    EXPECT_EQ(search->text(), QStringLiteral("AN"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(column(*grid, 0), QStringList{"ZANJA"});
    search->clear();
    // An empty search run from the button brings back all four services.
    child<QToolButton>(list, "SbBuscar")->click();
    EXPECT_EQ(grid->model()->rowCount(), 4);

    // A letter button moves to the first name starting with that letter. A letter with no match
    // leaves the current row where it was.
    child<QToolButton>(list, "SbE")->click();
    EXPECT_EQ(currentName(*grid), QStringLiteral("ECOGRAFIA"));
    child<QToolButton>(list, "SbX")->click();
    EXPECT_EQ(currentName(*grid), QStringLiteral("ECOGRAFIA")) << "no name starts with X";

    // Clicking the code title sets the store's order to CODIGO and swaps the title colours.
    clickTitle(*grid, 1);
    EXPECT_EQ(list.store().order(), QStringLiteral("CODIGO"));
    EXPECT_EQ(column(*grid, 1), (QStringList{"AN", "BIO", "CONS", "ECO"}));
    EXPECT_TRUE(titleInRed(*grid, 0));
    EXPECT_FALSE(titleInRed(*grid, 1));
    EXPECT_EQ(currentName(*grid), QStringLiteral("ECOGRAFIA")) << "the current service stays current";
}

// Keys pressed on the grid act on services, while the same keys pressed in the search box edit its
// text.
TEST_F(ServiceScreensTest, KeysActOnTheListOnlyOutsideTheSearchBox) {
    TfServicios list(*dm, kPractice);
    list.show();
    QApplication::setActiveWindow(&list);
    auto* grid = child<QTableView>(list, "DbgServicios");
    auto* search = child<QLineEdit>(list, "EdBuscar");

    grid->setFocus();
    // The confirmation is answered No, so the service stays; the row count of 4 checked below
    // bears this out.
    ui->thenAnswer(Answer::No);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(ui->texts(),
              QStringList{QStringLiteral(
                  "Se borrará este servicio de todos los seguros.\n¿ Desea borrar este servicio ?")});

    // Enter and Insert open the editor on the current service and on a new one.
    QStringList opened;
    // Each timer is queued before its key and fires once the modal editor's own loop is running.
    // It records the title and code, then cancels so that keyClick returns. The current row is BIO
    // because BIOPSIA comes first by name.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Insert}) {
        QTimer::singleShot(0, [&] {
            auto* editor = qobject_cast<TfServicios2*>(QApplication::activeModalWidget());
            if (!editor)
                return;
            opened << editor->windowTitle() + QStringLiteral("|") +
                          child<QLineEdit>(*editor, "EdCodigo")->text();
            child<QPushButton>(*editor, "BbCancelar")->click();
        });
        QTest::keyClick(grid, key);
    }
    EXPECT_EQ(opened, (QStringList{"Editar servicio|BIO", "Nuevo servicio|"}));
    EXPECT_EQ(grid->model()->rowCount(), 4) << "a new service that is cancelled is dropped";

    ui->clear();
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("ZAN"));
    // From "ZAN" with the cursor at the end, Insert and Delete change nothing, Home moves to the
    // start, and Delete removes the Z, leaving "AN". No question is asked and no editor opens.
    for (const Qt::Key key : {Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Home, Qt::Key_Delete})
        QTest::keyClick(search, key);
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_TRUE(ui->texts().isEmpty());
    EXPECT_EQ(search->text(), QStringLiteral("AN")) << "Delete deleted in the box";
    EXPECT_EQ(column(*grid, 0), QStringList{"ZANJA"}) << "Enter searched";

    // Escape in the search box closes the list as rejected.
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(list.result(), QDialog::Rejected);
}

TEST_F(ServiceScreensTest, TheEditorSaysWhatIsMissingAndSavesInCapitals) {
    TfServicios list(*dm, kPractice);
    // Nuevo puts the store on a new record before the editor is built; the editor reads that to
    // choose its title and to leave the code editable.
    ASSERT_TRUE(list.store().Nuevo());
    TfServicios2 editor(list.store());
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Nuevo servicio"));
    EXPECT_FALSE(child<QLineEdit>(editor, "EdCodigo")->isReadOnly());
    const struct {
        const char* code;
        const char* name;
        QString message;
    } refused[] = {
        {"", "", QStringLiteral("Debe introducir un código de servicio.")},
        {"eco", "", QStringLiteral("Este codigo ya existe en el servicio\nECOGRAFIA")},
        {"rx", "", QStringLiteral("Debe introducir un nombre.")},
    };
    for (const auto& r : refused) {
        ui->clear();
        type(editor, "EdCodigo", QString::fromUtf8(r.code));
        type(editor, "EdNombre", QString::fromUtf8(r.name));
        child<QPushButton>(editor, "BbGuardar")->click();
        EXPECT_EQ(ui->texts(), QStringList{r.message}) << r.code;
        EXPECT_EQ(editor.result(), 0) << "the editor stays open";
    }
    EXPECT_EQ(child<QLineEdit>(editor, "EdCodigo")->text(), QStringLiteral("RX"));
    ui->clear();
    // The name is typed in lower case; the saved name is expected in capitals.
    type(editor, "EdNombre", QStringLiteral("radiografia"));
    child<QPushButton>(editor, "BbGuardar")->click();
    EXPECT_TRUE(ui->texts().isEmpty());
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from servicios where codigo='RX' and nombre='RADIOGRAFIA'")),
        1);
    EXPECT_EQ(list.store().servicios().asString("CODIGO"), QStringLiteral("RX"));

    // Reloading for edit gives an editor with a read-only code, filled from the stored record.
    ASSERT_TRUE(list.store().reloadForEdit());
    TfServicios2 again(list.store());
    EXPECT_EQ(again.windowTitle(), QStringLiteral("Editar servicio"));
    EXPECT_TRUE(child<QLineEdit>(again, "EdCodigo")->isReadOnly());
    EXPECT_EQ(child<QLineEdit>(again, "EdNombre")->text(), QStringLiteral("RADIOGRAFIA"));
}

TEST_F(ServiceScreensTest, ADoubleClickOpensThePricesOfTheService) {
    TfServicios list(*dm, kPractice);
    list.show();
    auto* grid = child<QTableView>(list, "DbgServicios");
    // Row 1 is CONSULTA in name order. It is clicked first, so the double-click opens the prices
    // of that service in a modal window titled with its code and name.
    const QModelIndex consulta = grid->model()->index(1, 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(consulta).center());
    QString caption;
    QTimer::singleShot(0, [&] {
        if (auto* prices = qobject_cast<TfServicios3*>(QApplication::activeModalWidget())) {
            caption = prices->windowTitle();
            prices->reject();
        }
    });
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(consulta).center());
    EXPECT_EQ(caption, QStringLiteral("Servicio CONS - CONSULTA"));
}

TEST_F(ServiceScreensTest, PricesAreEditedInTheGridAndSaved) {
    ServiceStore store(*dm);
    TfServicios3 prices(store, QStringLiteral("CONS"), QStringLiteral("CONSULTA"), kPractice);
    prices.show();
    EXPECT_EQ(prices.windowTitle(), QStringLiteral("Servicio CONS - CONSULTA"));
    auto* grid = child<QTableView>(prices, "DbgPrecios");
    auto* save = child<QPushButton>(prices, "BbGuardar");
    EXPECT_EQ(save->text(), QStringLiteral("Guardar cambios"));
    QStringList titles;
    for (int c = 0; c < 4; ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles,
              (QStringList{"Seguro - Baremo", "Nombre para el seguro", "Código del seguro", "Precio"}));
    // There is one row per insurer and one per rate table, sorted by caption. PRIVADO is insurer
    // 1, as storedPrice(1, 0) shows later.
    EXPECT_EQ(column(*grid, 0), (QStringList{"ASISA", "ASISA - B2", "PRIVADO", "SANITAS"}));
    EXPECT_EQ(cell(*grid, "ASISA", 3), QStringLiteral("30,00"));
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(grid->model()->flags(grid->model()->index(0, 3)) & Qt::ItemIsEditable);
    EXPECT_FALSE(save->isEnabled());
    // As the test reads it, a row with a stored entry (ASISA) is green and one without (SANITAS)
    // is red. Typing a price into SANITAS turns it green.
    const QColor red =
        grid->model()->index(rowOf(*grid, "SANITAS"), 0).data(Qt::ForegroundRole).value<QColor>();
    const QColor green =
        grid->model()->index(rowOf(*grid, "ASISA"), 0).data(Qt::ForegroundRole).value<QColor>();
    EXPECT_EQ(red, QColor(Qt::red));
    EXPECT_EQ(green, QColor(0, 128, 0));

    EXPECT_EQ(typeInCell(*grid, "SANITAS", 3, QStringLiteral("0.40")), QStringLiteral("0,40"))
        << "a full stop is the decimal comma";
    EXPECT_EQ(cell(*grid, "SANITAS", 3), QStringLiteral("0,40"));
    EXPECT_EQ(grid->model()->index(rowOf(*grid, "SANITAS"), 1).data(Qt::ForegroundRole).value<QColor>(),
              green);
    // Save becomes enabled only after a change.
    EXPECT_TRUE(save->isEnabled());

    const struct {
        const char* typed;
        QString message;
    } refused[] = {{"-2", QStringLiteral("El precio no puede ser negativo.")},
                   {"1.505", QStringLiteral("El precio no puede tener más de dos decimales.")}};
    // A negative price or one with three decimals is refused with a message, and the cell keeps
    // 30,00.
    for (const auto& r : refused) {
        ui->clear();
        typeInCell(*grid, "ASISA", 3, QString::fromUtf8(r.typed));
        EXPECT_EQ(ui->texts(), QStringList{r.message}) << r.typed;
        EXPECT_EQ(cell(*grid, "ASISA", 3), QStringLiteral("30,00"));
    }
    // The B2 row has no stored entry yet, so saving it creates one with the typed code.
    typeInCell(*grid, "ASISA - B2", 2, QStringLiteral("B-22"));

    // A title sorts by its column, again the other way.
    clickTitle(*grid, 3);
    // In ascending order, the two 0,00 values are PRIVADO and ASISA - B2, then SANITAS at 0,40,
    // then ASISA at 30,00. The second click reverses this, putting ASISA first.
    EXPECT_EQ(column(*grid, 3), (QStringList{"0,00", "0,00", "0,40", "30,00"}));
    clickTitle(*grid, 3);
    EXPECT_EQ(column(*grid, 0).first(), QStringLiteral("ASISA"));

    ui->clear();
    save->click();
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(storedPrice(3, 0), QStringLiteral("0.40"));
    EXPECT_EQ(storedPrice(2, 0), QStringLiteral("30.00"));
    EXPECT_EQ(
        committed(QStringLiteral("select codigoext from serviciocia where cia=2 and tarifa=10")).toString(),
        QStringLiteral("B-22"));
    EXPECT_EQ(
        committed(QStringLiteral("select porcentaje from serviciocia where cia=2 and tarifa=0")).toInt(), 60);
    // PRIVADO was never typed into, so saving creates no entry for it.
    EXPECT_EQ(storedPrice(1, 0), QStringLiteral("none"));
    EXPECT_FALSE(save->isEnabled());
    // After saving, the grid is reread in the descending order still chosen, so a 0,00 row is
    // last.
    EXPECT_EQ(column(*grid, 3).last(), QStringLiteral("0,00")) << "read again, in the order chosen";
}

TEST_F(ServiceScreensTest, UnsavedChangesAreAskedAboutBeforeTheyAreLost) {
    ServiceStore store(*dm);
    auto prices =
        std::make_unique<TfServicios3>(store, QStringLiteral("CONS"), QStringLiteral("CONSULTA"), kPractice);
    prices->show();
    auto* grid = child<QTableView>(*prices, "DbgPrecios");
    auto* filter = child<QComboBox>(*prices, "CbVer");
    // Changing the filter reloads the grid. With unsaved changes it asks first: No drops the
    // changes, and Yes saves them before reloading.
    EXPECT_EQ(filter->currentText(), QStringLiteral("Todos los seguros"));

    // No: the change goes, and the other filter is shown.
    typeInCell(*grid, "SANITAS", 1, QStringLiteral("CONSULTA SANITAS"));
    ui->thenAnswer(Answer::No);
    // The second filter entry shows only the ASISA row, and the SANITAS name typed above is never
    // stored.
    filter->setCurrentIndex(1);
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].text,
              QStringLiteral(
                  "Tiene cambios sin guardar.\n¿ Desea guardar los cambios antes de cargar los servicios ?"));
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("¡ Atención !"));
    EXPECT_EQ(column(*grid, 0), QStringList{"ASISA"});
    EXPECT_EQ(storedPrice(3, 0), QStringLiteral("none"));

    // Yes: saved first.
    ui->clear();
    // This answers Yes, so 31 is stored before the reload brings back all four rows.
    typeInCell(*grid, "ASISA", 3, QStringLiteral("31"));
    ui->thenAnswer(Answer::Yes);
    filter->setCurrentIndex(0);
    EXPECT_EQ(storedPrice(2, 0), QStringLiteral("31.00"));
    EXPECT_EQ(grid->model()->rowCount(), 4);

    // Closing.
    ui->clear();
    typeInCell(*grid, "PRIVADO", 3, QStringLiteral("45"));
    ui->thenAnswer(Answer::Yes);
    // Leaving with unsaved changes asks a question of its own wording. Yes saves PRIVADO's 45 and
    // hides the window.
    child<QPushButton>(*prices, "BbSalir")->click();
    EXPECT_EQ(ui->texts(),
              QStringList{QStringLiteral("Tiene cambios sin guardar.\n¿ Desea guardar antes de salir ?")});
    EXPECT_FALSE(prices->isVisible());
    EXPECT_EQ(storedPrice(1, 0), QStringLiteral("45.00"));
}

TEST_F(ServiceScreensTest, PrintingShowsTheCaptionThePracticeAndTheRows) {
    ServiceStore store(*dm);
    TfServicios3 prices(store, QStringLiteral("CONS"), QStringLiteral("CONSULTA"), kPractice);
    QTemporaryDir output;
    const QString pdf = output.filePath(QStringLiteral("precios.pdf"));
    // Printing goes to this file instead of a printer; the window is never shown.
    prices.setPdfOutput(pdf);
    child<QPushButton>(prices, "BbImprimir")->click();
    // The file's existence is checked before the pdftotext check, so the file is still verified
    // without that tool.
    ASSERT_TRUE(QFileInfo::exists(pdf));
    if (!pvtest::popplerPresent())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString text = pvtest::pdfPages(pdf).join(u'\n');
    // The expected texts cover the caption, the practice, a column title, a rate-table row, a
    // per-insurer name, an external code, a price, and SANITAS, a row without a stored entry.
    for (const char* expected : {"Servicio CONS - CONSULTA", "CLINICA DEMO", "Seguro - Baremo", "ASISA - B2",
                                 "CONSULTA ASISA", "AS1", "30,00", "SANITAS"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

} // namespace
