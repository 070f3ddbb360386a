// The rate-table windows as a person uses them, offscreen, through their widgets: "Baremos" with
// its choosers, filter, letters, column titles, grid typing, saving, the questions before changes
// are lost, its rate-table commands and the print; "Copiar Baremo" and "Aumentar Baremos".

#include "billingfixture.h"
#include "support/pdftools.h"
#include "support/widgets.h"

#include "billing/ratetablestore.h"
#include "billing/tfaumentarbaremos.h"
#include "billing/tfbaremos.h"
#include "billing/tfcopiarbaremo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace pv;
using pvtest::child;

namespace {

// Drives the rate-table windows the way a user would. Each test builds a TfBaremos, TfCopiarBaremo
// or TfAumentarBaremos on the fixture's data module, picks entries in combo boxes, types into grid
// cells, ticks list items and clicks buttons. It then checks both what the widgets show and what
// the database holds afterwards. Questions and messages go through the fixture's scripted ui, so
// each answer is queued with thenAnswer or thenInput before the click that asks, and ui->texts()
// keeps growing until ui->clear(). Widgets are reached by object name through child<>.
const QString kPractice = QStringLiteral("CLINICA DEMO");
// Column positions in the "DbgBaremo" grid, in the order its model exposes them, so CodSer is 0
// and Pvp is 4.
enum GridColumn { CodSer, NomGen, NomCom, Codigo, Pvp };

// ASISA (2) with its default table (CONS 30 "CONSULTA ASISA" "AS1", co-payment 60) and B2 (10, no
// prices); SANITAS (3) with no prices. Services BIOPSIA, CONSULTA, ECOGRAFIA, ZANJA.
class RateTableScreensTest : public pvtest::BillingTest {
protected:
    void SetUp() override {
        BillingTest::SetUp();
        const char* services[][2] = {
            {"CONS", "CONSULTA"}, {"ECO", "ECOGRAFIA"}, {"BIO", "BIOPSIA"}, {"AN", "ZANJA"}};
        // The pre-increment gives ids 1 to 4 in array order, so CONS is 1 and AN (ZANJA) is 4. The
        // insertion order differs from the name order, so the grid's sorting is visible.
        int id = 0;
        for (const auto& s : services)
            sql(QStringLiteral("insert into servicios (id, codigo, nombre) values (?, ?, ?)"),
                {++id, QString::fromUtf8(s[0]), QString::fromUtf8(s[1])});
        sql(QStringLiteral("insert into seguros (id, nombre) values (2, 'ASISA')"));
        sql(QStringLiteral("insert into seguros (id, nombre) values (3, 'SANITAS')"));
        sql(QStringLiteral("insert into tarifas (id, cia, nombre) values (10, 2, 'B2')"));
        // Sets the Firebird generator to the highest inserted id, so a rate table created from the
        // window gets an id above 10 instead of colliding with B2.
        sql(QStringLiteral("set generator IDTARIFAS to 10"));
        sql(QStringLiteral(
            "insert into serviciocia (id, cia, tarifa, codigo, nombre, codigoext, precio, porcentaje) "
            "values (1, 2, 0, 'CONS', 'CONSULTA ASISA', 'AS1', 30, 60)"));
        // Row 1 is taken, so price rows saved from the grid get later ids.
        sql(QStringLiteral("set generator IDSERVICIOCIA to 1"));
    }

    // Selecting through setCurrentIndex fires the combo's change signals as a user's pick would,
    // and those drive the window's reloads and its unsaved-changes questions. On a missing entry
    // the ASSERT ends only this helper; the calling test carries on with the failure recorded.
    static void choose(QWidget& window, const char* combo, const QString& text) {
        auto* c = child<QComboBox>(window, combo);
        const int index = c->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        c->setCurrentIndex(index);
    }
    // Reads the display text of column c for each model row, so the list follows the grid's
    // current sort and filter, and prices come back as shown, e.g. "30,00".
    static QStringList column(const QTableView& grid, int c) {
        QStringList values;
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            values << grid.model()->index(r, c).data().toString();
        return values;
    }
    // True when the header's foreground for column c is red. In these tests the column the grid is
    // ordered by is the one that is not red.
    static bool titleInRed(const QTableView& grid, int c) {
        return grid.model()->headerData(c, Qt::Horizontal, Qt::ForegroundRole).value<QColor>() ==
               QColor(Qt::red);
    }
    // Clicks 5 pixels inside the section's left edge, halfway down the header.
    // sectionViewportPosition is in viewport coordinates, so the click goes to the header's
    // viewport.
    static void clickTitle(QTableView& grid, int c) {
        QHeaderView* header = grid.horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c) + 5, header->height() / 2));
    }
    // Types into a cell of the service with that internal name, ending with Enter; what the cell's
    // editor shows before the Enter.
    static QString typeInCell(QTableView& grid, const QString& service, int c, const QString& text) {
        // An unknown service gives -1 here. The index is then invalid, no editor opens, and the
        // helper records a failure and returns an empty string.
        const int row = static_cast<int>(column(grid, NomGen).indexOf(service));
        EXPECT_GE(row, 0) << service.toStdString();
        const QModelIndex index = grid.model()->index(row, c);
        grid.setCurrentIndex(index);
        grid.edit(index);
        auto* cell = qobject_cast<QLineEdit*>(grid.indexWidget(index));
        if (!cell) {
            ADD_FAILURE() << "no editor";
            return {};
        }
        // Selecting everything first makes the typed text replace the cell's value instead of
        // being appended to it.
        cell->selectAll();
        QTest::keyClicks(cell, text);
        // Read before Enter, so the caller sees how the editor transformed the keystrokes, e.g.
        // "12.5" showing as "12,5".
        const QString shown = cell->text();
        QTest::keyClick(cell, Qt::Key_Return);
        // Delivers the events from committing the edit, then destroys the editor that closed with
        // deleteLater, so the next edit starts from a fresh editor.
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return shown;
    }
    // Formats the stored price with Money's dot separator ("12.50"), or returns "none" when no row
    // exists for that code, insurer and rate table. Rate table 0 is the insurer's default one.
    QString storedPrice(int cia, int tarifa, const char* code) {
        const QVariant v =
            committed(QStringLiteral("select precio from serviciocia where codigo=? and cia=? and tarifa=?"),
                      {QString::fromUtf8(code), cia, tarifa});
        return v.isValid() ? pv::fb::value::toMoney(v).toString() : QStringLiteral("none");
    }
    // Sets the check state directly rather than clicking. Exactly one item must carry the caption,
    // or the helper stops with a fatal failure.
    static void tick(QWidget& window, const char* list, const QString& caption) {
        auto* l = child<QListWidget>(window, list);
        const auto found = l->findItems(caption, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << caption.toStdString();
        found.front()->setCheckState(Qt::Checked);
    }
    // Captions in list order, with "*" appended to the checked ones, e.g. "SANITAS*".
    static QStringList listed(QWidget& window, const char* list) {
        QStringList out;
        auto* l = child<QListWidget>(window, list);
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text() +
                       (l->item(i)->checkState() == Qt::Checked ? QStringLiteral("*") : QString());
        return out;
    }
};

TEST_F(RateTableScreensTest, TheGridShowsSortsFindsAndSavesWhatIsTyped) {
    TfBaremos window(*dm, kPractice);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Baremos"));
    auto* tables = child<QComboBox>(window, "CbBaremo");
    EXPECT_FALSE(tables->isVisible()) << "no rate table chooser before an insurer";
    choose(window, "CbSeguro", QStringLiteral("ASISA"));
    EXPECT_TRUE(tables->isVisible());
    EXPECT_EQ(tables->currentIndex(), -1) << "no rate table chosen with the insurer";
    QStringList names;
    for (int i = 0; i < tables->count(); ++i)
        names << tables->itemText(i);
    // The default table is listed as PREDETERMINADO, ahead of the insurer's own tables.
    EXPECT_EQ(names, (QStringList{"PREDETERMINADO", "B2"}));
    choose(window, "CbBaremo", QStringLiteral("PREDETERMINADO"));

    auto* grid = child<QTableView>(window, "DbgBaremo");
    // Every service gets a row even without a price row in the table. Only CONS has one, so only
    // CONSULTA shows a commercial name and a non-zero price.
    EXPECT_EQ(column(*grid, NomGen), (QStringList{"BIOPSIA", "CONSULTA", "ECOGRAFIA", "ZANJA"}));
    EXPECT_EQ(column(*grid, NomCom), (QStringList{"", "CONSULTA ASISA", "", ""}));
    EXPECT_EQ(column(*grid, Pvp), (QStringList{"0,00", "30,00", "0,00", "0,00"}));
    EXPECT_FALSE(titleInRed(*grid, NomGen)) << "the active order's title is in the normal colour";
    EXPECT_TRUE(titleInRed(*grid, CodSer));
    // Neither the code nor the internal name is editable; the typing further down works on NomCom
    // and Pvp.
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, CodSer)) & Qt::ItemIsEditable);
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, NomGen)) & Qt::ItemIsEditable);

    // Clicking the code title switches the order to code, so AN (ZANJA) comes first, and the red
    // title moves to the name column.
    clickTitle(*grid, CodSer);
    EXPECT_EQ(column(*grid, CodSer), (QStringList{"AN", "BIO", "CONS", "ECO"}));
    EXPECT_FALSE(titleInRed(*grid, CodSer));
    EXPECT_TRUE(titleInRed(*grid, NomGen));
    // The "E" letter button puts the grid back in name order and makes the first name starting
    // with E the current row.
    child<QToolButton>(window, "SbE")->click();
    EXPECT_EQ(column(*grid, NomGen).first(), QStringLiteral("BIOPSIA")) << "a letter sorts by the name first";
    EXPECT_EQ(grid->currentIndex().data().toString(), QStringLiteral("ECOGRAFIA"));

    auto* save = child<QPushButton>(window, "BbGuardar");
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(typeInCell(*grid, QStringLiteral("ECOGRAFIA"), Pvp, QStringLiteral("12.5")),
              QStringLiteral("12,5"));
    typeInCell(*grid, QStringLiteral("ZANJA"), NomCom, QStringLiteral("Zanja asisa"));
    EXPECT_TRUE(save->isEnabled());
    save->click();
    // A successful save shows no message and disables the button again.
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(u'|').toStdString();
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(storedPrice(2, 0, "ECO"), QStringLiteral("12.50"));
    EXPECT_EQ(committed(QStringLiteral("select nombre from serviciocia where codigo='AN'")).toString(),
              QStringLiteral("Zanja asisa"));
    // CONS was not touched, so its co-payment of 60 must survive the save of the other rows.
    EXPECT_EQ(committed(QStringLiteral("select porcentaje from serviciocia where codigo='CONS'")).toInt(),
              60);

    // A price that is not a number is refused and the cell keeps its value.
    typeInCell(*grid, QStringLiteral("BIOPSIA"), Pvp, QStringLiteral("1,234"));
    // The cell keeps its value, so there is nothing new to save and the button stays disabled.
    EXPECT_EQ(ui->texts(), QStringList{"El precio no puede tener más de dos decimales."});
    EXPECT_FALSE(save->isEnabled());

    // This filter keeps services with any data. CONSULTA and ECOGRAFIA have prices and ZANJA has a
    // name, while BIOPSIA's refused price left it with none.
    choose(window, "CbVer", QStringLiteral("Solo los que tienen algún dato"));
    EXPECT_EQ(column(*grid, NomGen), (QStringList{"CONSULTA", "ECOGRAFIA", "ZANJA"}));
}

TEST_F(RateTableScreensTest, ChangesAreAskedAboutBeforeTheyWouldBeLost) {
    TfBaremos window(*dm, kPractice);
    window.show();
    choose(window, "CbSeguro", QStringLiteral("ASISA"));
    choose(window, "CbBaremo", QStringLiteral("PREDETERMINADO"));
    auto* grid = child<QTableView>(window, "DbgBaremo");
    const QString beforeLoading = QStringLiteral(
        "Tiene cambios sin guardar.\n¿ Desea guardar los cambios antes de cargar los servicios ?");

    // Another rate table, No: the changes go, the table is shown.
    typeInCell(*grid, QStringLiteral("BIOPSIA"), Pvp, QStringLiteral("5"));
    // The answer is queued before the change that asks; No discards the typed price.
    ui->thenAnswer(Answer::No);
    choose(window, "CbBaremo", QStringLiteral("B2"));
    EXPECT_EQ(ui->texts(), QStringList{beforeLoading});
    // Nothing was written for the default table, and B2 has no prices, so all four rows show zero.
    EXPECT_EQ(storedPrice(2, 0, "BIO"), QStringLiteral("none"));
    EXPECT_EQ(column(*grid, Pvp), (QStringList{"0,00", "0,00", "0,00", "0,00"}));

    // The filter, Yes: saved first.
    ui->clear();
    // The grid now shows B2, so Yes saves this price to rate table 10 before the filter reloads.
    typeInCell(*grid, QStringLiteral("BIOPSIA"), Pvp, QStringLiteral("6"));
    ui->thenAnswer(Answer::Yes);
    choose(window, "CbVer", QStringLiteral("Solo los que tienen algún dato"));
    EXPECT_EQ(ui->texts(), QStringList{beforeLoading});
    EXPECT_EQ(storedPrice(2, 10, "BIO"), QStringLiteral("6.00"));
    EXPECT_EQ(column(*grid, NomGen), QStringList{"BIOPSIA"});

    // Another insurer, Yes: saved first, then no rate table is chosen.
    ui->clear();
    typeInCell(*grid, QStringLiteral("BIOPSIA"), NomCom, QStringLiteral("BIO B2"));
    ui->thenAnswer(Answer::Yes);
    // Switching insurer saves the B2 name first, then leaves no rate table chosen, so the grid is
    // empty.
    choose(window, "CbSeguro", QStringLiteral("SANITAS"));
    EXPECT_EQ(
        committed(QStringLiteral("select nombre from serviciocia where cia=2 and tarifa=10")).toString(),
        QStringLiteral("BIO B2"));
    EXPECT_EQ(grid->model()->rowCount(), 0);

    // Closing, Yes: saved, and the window closes.
    ui->clear();
    // These picks ask nothing because nothing is unsaved. This is SANITAS's default table, hence
    // insurer 3 below.
    choose(window, "CbBaremo", QStringLiteral("PREDETERMINADO"));
    choose(window, "CbVer", QStringLiteral("Todos los servicios"));
    typeInCell(*grid, QStringLiteral("ZANJA"), Pvp, QStringLiteral("7"));
    ui->thenAnswer(Answer::Yes);
    child<QPushButton>(window, "BbSalir")->click();
    EXPECT_EQ(ui->texts(),
              QStringList{"Tiene cambios sin guardar.\n¿ Desea guardar los cambios antes de salir ?"});
    EXPECT_EQ(storedPrice(3, 0, "AN"), QStringLiteral("7.00"));
    EXPECT_FALSE(window.isVisible());
    // Every queued answer was consumed by a question.
    EXPECT_TRUE(ui->scriptFinished());
}

TEST_F(RateTableScreensTest, RateTablesAreCreatedRenamedAndDeletedFromTheWindow) {
    TfBaremos window(*dm, kPractice);
    window.show();
    // Without an insurer the command stops at a message and asks for no name.
    child<QPushButton>(window, "BbNuevo")->click();
    EXPECT_EQ(ui->texts(), QStringList{"Seleccione un seguro."});

    choose(window, "CbSeguro", QStringLiteral("ASISA"));
    auto* tables = child<QComboBox>(window, "CbBaremo");
    ui->clear();
    // The typed name is stored in capitals, and the new table gets a row for every service.
    ui->thenInput(QStringLiteral("urgencias"));
    child<QPushButton>(window, "BbNuevo")->click();
    EXPECT_EQ(tables->currentText(), QStringLiteral("URGENCIAS")) << "the new table is chosen";
    EXPECT_EQ(child<QTableView>(window, "DbgBaremo")->model()->rowCount(), 4);

    ui->thenInput(QStringLiteral("urgencias 2"));
    child<QPushButton>(window, "BbEditar")->click();
    EXPECT_EQ(tables->currentText(), QStringLiteral("URGENCIAS 2"));

    choose(window, "CbBaremo", QStringLiteral("PREDETERMINADO"));
    ui->clear();
    // The default table can be neither renamed nor deleted. Each command shows its own message and
    // consumes no queued input.
    child<QPushButton>(window, "BbEditar")->click();
    child<QPushButton>(window, "BbEliminar")->click();
    EXPECT_EQ(ui->texts(), (QStringList{"El baremo PREDETERMINADO no se puede editar.",
                                        "El baremo PREDETERMINADO no se puede eliminar."}));

    choose(window, "CbBaremo", QStringLiteral("URGENCIAS 2"));
    ui->clear();
    ui->thenAnswer(Answer::Yes);
    child<QPushButton>(window, "BbEliminar")->click();
    EXPECT_EQ(ui->shown().at(0).caption, QStringLiteral("¿ ?"));
    EXPECT_EQ(tables->findText(QStringLiteral("URGENCIAS 2")), -1);
    EXPECT_EQ(tables->currentIndex(), -1);
    // Only B2 is left for ASISA: the default table has no row in tarifas, and the created table
    // was renamed and then deleted.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tarifas where cia=2")), 1);
}

TEST_F(RateTableScreensTest, ThePrintShowsTheRateTableAsOnScreen) {
    TfBaremos window(*dm, kPractice);
    window.show();
    child<QPushButton>(window, "BbImprimir")->click();
    EXPECT_EQ(ui->texts(), QStringList{"Seleccione un seguro."});
    choose(window, "CbSeguro", QStringLiteral("ASISA"));
    choose(window, "CbBaremo", QStringLiteral("PREDETERMINADO"));
    QTemporaryDir output;
    const QString pdf = output.filePath(QStringLiteral("baremo.pdf"));
    // Sends the print to a PDF file instead of a printer, so its text can be read back.
    window.setPdfOutput(pdf);
    child<QPushButton>(window, "BbImprimir")->click();
    // Checked before the skip, so the file is required even where its text cannot be read.
    ASSERT_TRUE(QFileInfo::exists(pdf));
    if (!pvtest::popplerPresent())
        GTEST_SKIP() << "pdftotext is not installed";
    const QStringList pages = pvtest::pdfPages(pdf);
    ASSERT_FALSE(pages.isEmpty()) << "the print reads empty";
    const QString text = pages.join(u'\n');
    // The heading joins insurer and table as the chooser does, and the price uses the comma format
    // shown in the grid.
    for (const char* expected :
         {"CLINICA DEMO", "ASISA - PREDETERMINADO", "CONSULTA ASISA", "AS1", "30,00", "ZANJA"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST_F(RateTableScreensTest, CopyingFromTheWindow) {
    TfCopiarBaremo window(*dm);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Copiar Baremo"));
    EXPECT_TRUE(child<QCheckBox>(window, "ChkNombre")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(window, "ChkCodigo")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(window, "ChkPvp")->isChecked());
    // With nothing chosen, all four missing choices are reported together in one message, one per
    // line.
    child<QPushButton>(window, "BbCopiar")->click();
    EXPECT_EQ(
        ui->texts(),
        QStringList{"Seleccione el baremo que desea copiar.\nSeleccione por lo menos un seguro de destino.\n"
                    "Seleccione que hacer si un valor ya existe.\nSeleccione que hacer con los datos que "
                    "están en destino y no en origen."});

    choose(window, "CbSeguroOrigen", QStringLiteral("ASISA"));
    // The destinations list each insurer's default table by the insurer's name and each other
    // table as "insurer - table". PRIVADO comes from the base fixture.
    EXPECT_EQ(listed(window, "LbDestinos"), (QStringList{"ASISA", "ASISA - B2", "PRIVADO", "SANITAS"}));
    choose(window, "CbBaremoOrigen", QStringLiteral("PREDETERMINADO"));
    EXPECT_EQ(listed(window, "LbDestinos"), (QStringList{"ASISA - B2", "PRIVADO", "SANITAS"}))
        << "the origin is no destination";
    tick(window, "LbDestinos", QStringLiteral("SANITAS"));
    tick(window, "LbDestinos", QStringLiteral("ASISA - B2"));
    // With the code unticked, codigoext is not copied, which is why both destinations show "-" for
    // it below.
    child<QCheckBox>(window, "ChkCodigo")->setChecked(false);
    // One click for each of the two choices the first message asked for.
    child<QRadioButton>(window, "RbConservar")->click();
    child<QRadioButton>(window, "RbEliminar")->click();
    ui->clear();
    ui->thenAnswer(Answer::Yes);
    // Yes answers the confirmation, and "Copia terminada." follows when the copy is done.
    child<QPushButton>(window, "BbCopiar")->click();
    EXPECT_EQ(ui->texts(),
              (QStringList{"¿ Seguro que quiere copiar el baremo seleccionado ?", "Copia terminada."}));
    // Rate table 0 checks SANITAS's default table (insurer 3), and rate table 10 checks ASISA's B2
    // (insurer 2). Both get the origin's name and price.
    for (int tarifa : {0, 10})
        EXPECT_EQ(
            committed(QStringLiteral("select nombre || '|' || coalesce(codigoext, '-') || '|' || precio "
                                     "from serviciocia where cia=? and tarifa=? and codigo='CONS'"),
                      {tarifa == 0 ? 3 : 2, tarifa})
                .toString(),
            QStringLiteral("CONSULTA ASISA|-|30.00"));
    EXPECT_FALSE(child<QWidget>(window, "PbCopia")->isVisible()) << "the progress is hidden at the end";
}

TEST_F(RateTableScreensTest, IncreasingFromTheWindow) {
    // Gives B2 a CONS price of 20, so both ticked tables have something to increase.
    sql(QStringLiteral(
        "insert into serviciocia (id, cia, tarifa, codigo, precio) values (2, 2, 10, 'CONS', 20)"));
    TfAumentarBaremos window(*dm);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Aumentar Baremos"));
    EXPECT_EQ(listed(window, "LbBaremos"), (QStringList{"ASISA", "ASISA - B2", "PRIVADO", "SANITAS"}));
    // A missing percentage and a missing insurer are reported together.
    child<QPushButton>(window, "BbOk")->click();
    EXPECT_EQ(ui->texts(),
              QStringList{"No ha introducido un porcentaje.\nNo ha seleccionado ningún seguro."});

    tick(window, "LbBaremos", QStringLiteral("ASISA"));
    tick(window, "LbBaremos", QStringLiteral("ASISA - B2"));
    QTest::keyClicks(child<QLineEdit>(window, "EdPorcentaje"), QStringLiteral("2,5"));
    // "2,5" is read as 2.50 and kept as Money with 250 cents.
    EXPECT_EQ(window.percent(), Money::fromCents(250));
    ui->clear();
    ui->thenAnswer(Answer::Yes);
    child<QPushButton>(window, "BbOk")->click();
    EXPECT_EQ(ui->texts(), (QStringList{"¿ Seguro que quiere aumentar un 2,5 % los baremos seleccionados ?",
                                        "Proceso terminado."}));
    // 30.00 raised by 2.5 % is 30.75, and 20.00 becomes 20.50.
    EXPECT_EQ(storedPrice(2, 0, "CONS"), QStringLiteral("30.75"));
    EXPECT_EQ(storedPrice(2, 10, "CONS"), QStringLiteral("20.50"));
}

} // namespace
