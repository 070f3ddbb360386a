// The entities list and editor offscreen, through their widgets: the list's columns and keys, a
// new entity that shows only "Datos", the caption, the e-mail link, the footnote editor, and the
// "Facturación" tab's labels, buttons and pages as a series is given and its counters set.

#include "billingfixture.h"
#include "support/widgets.h"

#include "billing/entitystore.h"
#include "billing/tfempresas.h"
#include "billing/tfempresas2.h"
#include "common/tfpveditor.h"
#include "platform/fb/dataset.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <functional>

using namespace pv;
using pvtest::child;

namespace {

class EntityScreensTest : public pvtest::BillingTest {
protected:
    void SetUp() override {
        BillingTest::SetUp();
        sql(QStringLiteral("insert into empresas (id, nombre, irpfsw, irpfpor, predeterminada) values "
                           "(12, 'CLINICA SOL', 'S', 15, 'S')"));
        sql(QStringLiteral("set generator IDEMPRESAS to 12"));
    }

    // An editor on entity 12, as "Editar" opens it.
    std::unique_ptr<TfEmpresas2> editor(EntityStore& store) {
        // Refreshing on entity 12 before prepareEditor puts the store on that record and gets it
        // ready for editing, and the window is built only after that, with false;
        // TheEditorsTabsCaptionAndEmail passes true for a new entity instead.
        store.refresh(12);
        EXPECT_TRUE(store.prepareEditor());
        return std::make_unique<TfEmpresas2>(store, false);
    }
    // Selecting all first makes the typed keys replace the field's text rather than add to it.
    // keyClicks goes through the field's own key handling, which is how "ar" typed in the
    // invoicing test reads back as "AR".
    static void type(QWidget& window, const char* edit, const QString& text) {
        QLineEdit* e = child<QLineEdit>(window, edit);
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    static void click(QWidget& window, const char* button) { child<QPushButton>(window, button)->click(); }
    static QString label(QWidget& window, const char* name) { return child<QLabel>(window, name)->text(); }
    static bool enabled(QWidget& window, const char* button) {
        return child<QPushButton>(window, button)->isEnabled();
    }
    // isHidden is used rather than isVisible because these windows are never shown offscreen, so
    // isVisible would be false for every child; isHidden answers only for the group box's own
    // hidden flag.
    static bool pageShown(QWidget& window, const char* page) {
        return !child<QGroupBox>(window, page)->isHidden();
    }
    // Hidden tabs are left out and disabled ones get " (off)", so one list comparison checks both
    // which tabs show and which can be entered, e.g. a disabled Documentos tab gives "Documentos
    // (off)".
    static QStringList visibleTabs(QWidget& window) {
        QTabWidget* tabs = child<QTabWidget>(window, "PageControl");
        QStringList shown;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                shown << tabs->tabText(i) + (tabs->isTabEnabled(i) ? QString() : QStringLiteral(" (off)"));
        return shown;
    }
    // Runs `inside` on the modal window of that kind once it shows; it then goes on as `inside` left it.
    template <class Window> static void whileOpen(std::function<void(Window&)> inside) {
        // A zero-delay single shot runs only when an event loop turns, which happens inside the
        // modal exec that the next key or click starts, so this must be queued before that
        // trigger. Closing the window afterwards, when `inside` left it open, lets exec return so
        // the test carries on.
        QTimer::singleShot(0, [inside] {
            // The window is found as the active modal widget and cast to the expected kind, so a
            // modal window of any other kind gives null and fails the assertion.
            auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
            ASSERT_NE(window, nullptr);
            inside(*window);
            if (window->isVisible())
                window->close();
        });
    }
};

} // namespace

TEST_F(EntityScreensTest, TheListShowsTheEntitiesWithTheirMarks) {
    sql(QStringLiteral("insert into empresas (id, nombre, serie, irpfsw, predeterminada) values "
                       "(3, 'ANA RUIZ', 'A', 'N', 'N')"));
    // A document of type 'EMP' whose idtipo1 is 12 belongs to CLINICA SOL, which is what gives
    // that row the decoration in the "Doc" column.
    sqlDocuments(
        QStringLiteral("insert into documentos (id, tipo, idtipo1, archivo) values (1, 'EMP', 12, 'a.pdf')"));
    TfEmpresas list(*dm);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Empresas - Profesionales"));
    QAbstractItemModel* grid = child<QTableView>(list, "DbgEmpresas")->model();
    QStringList titles;
    for (int c = 0; c < grid->columnCount(); ++c)
        titles << grid->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Nombre"), QStringLiteral("Serie"), QStringLiteral("IRPF"),
                                   QStringLiteral("Predeterminada"), QStringLiteral("Doc")}));
    // Row 0 is ANA RUIZ and row 1 CLINICA SOL, which is alphabetical order rather than id order (3
    // before 12 would give the same here).
    ASSERT_EQ(grid->rowCount(), 2);
    const auto cell = [grid](int row, int column, int role = Qt::DisplayRole) {
        return grid->data(grid->index(row, column), role);
    };
    EXPECT_EQ(cell(0, 0).toString(), QStringLiteral("ANA RUIZ"));
    EXPECT_EQ(cell(0, 1).toString(), QStringLiteral("A"));
    // With irpfsw 'N' the IRPF cell is blank, while CLINICA SOL with 'S' and 15 shows "15,00 %",
    // with a decimal comma and two places.
    EXPECT_EQ(cell(0, 2).toString(), QString());
    EXPECT_EQ(cell(1, 2).toString(), QStringLiteral("15,00 %"));
    // The predeterminada flag 'N' or 'S' is shown as a check state rather than as text.
    EXPECT_EQ(cell(0, 3, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(cell(1, 3, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_FALSE(cell(0, 4, Qt::DecorationRole).isValid());
    EXPECT_TRUE(cell(1, 4, Qt::DecorationRole).isValid());
}

TEST_F(EntityScreensTest, TheListsKeysAreNewDeleteAndEdit) {
    // One invoice in fracab for entity 12 is enough to block its deletion; the refusal text gives
    // the count.
    sql(QStringLiteral("insert into fracab (id, idempresa, idseguro, idvisita, serie, factura, fecha, rect) "
                       "values (1, 12, 1, 1, 'A', 1, '2026-12-01', 'N')"));
    TfEmpresas list(*dm);
    QTableView* grid = child<QTableView>(list, "DbgEmpresas");

    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral(
                               "Hay 1 facturas de esta empresa\ny por lo tanto no se puede borrar")});

    QString caption;
    // Queued before Return so that it runs inside the editor that the key opens; the caption names
    // the selected entity.
    whileOpen<TfEmpresas2>([&caption](TfEmpresas2& editor) { caption = editor.windowTitle(); });
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(caption, QStringLiteral("Editar CLINICA SOL"));

    QStringList tabs;
    // The new-entity editor is checked for showing only "Datos", then the name is typed and saved
    // from within the modal window.
    whileOpen<TfEmpresas2>([&tabs](TfEmpresas2& editor) {
        tabs = visibleTabs(editor);
        type(editor, "EdNombre", QStringLiteral("dr. gil"));
        click(editor, "BbGuardar");
    });
    QTest::keyClick(grid, Qt::Key_Insert);
    EXPECT_EQ(tabs, QStringList{QStringLiteral("Datos")});
    // The name typed in lower case is stored upper-cased, and the id is 13 because the fixture set
    // the generator to 12.
    EXPECT_EQ(count(QStringLiteral("select count(*) from empresas where nombre='DR. GIL' and id=13")), 1);
    // After the save the list stands on the new record.
    EXPECT_EQ(list.store().empresas().asInt("ID"), 13);
}

TEST_F(EntityScreensTest, TheEditorsTabsCaptionAndEmail) {
    EntityStore store(*dm);
    // Nuevo prepares a blank entity, and the window is then opened with true, as for a new one.
    store.Nuevo();
    {
        TfEmpresas2 window(store, true);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Nueva empresa/profesional"));
        EXPECT_EQ(visibleTabs(window), QStringList{QStringLiteral("Datos")});
        type(window, "EdNombre", QStringLiteral("ana ruiz"));
        // Return leaves the name field, and the caption changes from the new-entity text to
        // "Editar" plus the upper-cased name.
        QTest::keyClick(child<QLineEdit>(window, "EdNombre"), Qt::Key_Return); // leaving the field
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Editar ANA RUIZ"));
        // Rejecting discards the unsaved entity, so the list is back to its single fixture row.
        window.reject();
    }
    EXPECT_EQ(store.empresas().recordCount(), 1) << "a new entity never saved leaves the list";

    auto window = editor(store);
    // An existing entity shows all five tabs, with Documentos present but disabled.
    EXPECT_EQ(
        visibleTabs(*window),
        (QStringList{QStringLiteral("Datos"), QStringLiteral("Observaciones"), QStringLiteral("Facturación"),
                     QStringLiteral("Documentos (off)"), QStringLiteral("Lopd")}));
    // Clicking the e-mail link when the entity has no address only shows this warning.
    click(*window, "LbEmail");
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Debe introducir el correo electrónico.")});
    EXPECT_EQ(child<QPushButton>(*window, "BbEditarLopd")->text(),
              QStringLiteral("Editar coletilla LOPD de esta empresa/profesional"));
}

TEST_F(EntityScreensTest, TheFootnoteIsEditedInTheEditorWindowAndSavedWithTheEntity) {
    EntityStore store(*dm);
    auto window = editor(store);
    // Queued before BbEditarLopd so that it runs in the footnote window that the click opens. The
    // whole document is replaced, and whileOpen then closes the window, which asks whether to keep
    // the changes.
    whileOpen<TfpvEditor>([](TfpvEditor& footnote) {
        QTextCursor cursor(footnote.Editor()->document());
        cursor.select(QTextCursor::Document);
        cursor.insertText(QStringLiteral("Sus datos están protegidos."));
    });
    ui->thenAnswer(Answer::Yes); // keep the changes on closing the editor
    click(*window, "BbEditarLopd");
    click(*window, "BbGuardar");
    // The stored footnote is read as bytes, so only its unaccented start is checked.
    EXPECT_TRUE(committed(QStringLiteral("select lopdtxt from empresas where id=12"))
                    .toByteArray()
                    .contains("Sus datos est"));
}

TEST_F(EntityScreensTest, TheInvoicingTabThroughASeriesAndItsCounters) {
    EntityStore store(*dm);
    auto window = editor(store);
    QTabWidget* tabs = child<QTabWidget>(*window, "PageControl");
    tabs->setCurrentWidget(child<QWidget>(*window, "TsFacturacion"));
    // Without a series, both series labels show the same notice, the counter label is empty, the
    // button offers "Introducir serie" and the counters cannot be changed.
    EXPECT_EQ(label(*window, "LbSerie"), QStringLiteral("No ha introducido una serie de facturas."));
    EXPECT_EQ(label(*window, "LbSerieR"), QStringLiteral("No ha introducido una serie de facturas."));
    EXPECT_EQ(label(*window, "LbContador"), QString());
    EXPECT_EQ(child<QPushButton>(*window, "BbCambiarSerie")->text(), QStringLiteral("Introducir serie"));
    EXPECT_FALSE(enabled(*window, "BbCambiarContadores"));
    EXPECT_FALSE(pageShown(*window, "PnSerie"));

    // While a series is being entered, all three buttons that open a page are disabled, so only
    // one page is open at a time.
    click(*window, "BbCambiarSerie");
    EXPECT_TRUE(pageShown(*window, "PnSerie"));
    for (const char* button : {"BbCambiarSerie", "BbCambiarContadores", "BbVerSeries"})
        EXPECT_FALSE(enabled(*window, button)) << button;
    type(*window, "EdNuevaSerie", QStringLiteral("ar"));
    EXPECT_EQ(child<QLineEdit>(*window, "EdNuevaSerie")->text(), QStringLiteral("AR"));
    // "AR" is refused with a single message, the field is emptied and the entry page stays open
    // for another try.
    click(*window, "BbGuardarSerie");
    EXPECT_EQ(ui->texts().size(), 1);
    EXPECT_EQ(child<QLineEdit>(*window, "EdNuevaSerie")->text(), QString()) << "a refused series is cleared";
    EXPECT_TRUE(pageShown(*window, "PnSerie"));

    type(*window, "EdNuevaSerie", QStringLiteral("b"));
    click(*window, "BbGuardarSerie");
    EXPECT_FALSE(pageShown(*window, "PnSerie"));
    // The rectification series is derived by adding R, so B gives BR, and both counters start at
    // 0.
    EXPECT_EQ(label(*window, "LbSerie"), QStringLiteral("Serie actual : B"));
    EXPECT_EQ(label(*window, "LbSerieR"), QStringLiteral("Serie actual : BR"));
    EXPECT_EQ(label(*window, "LbContador"), QStringLiteral("Ultima factura emitida : 0"));
    EXPECT_EQ(child<QPushButton>(*window, "BbCambiarSerie")->text(), QStringLiteral("Cambiar serie"));
    for (const char* button : {"BbCambiarSerie", "BbCambiarContadores", "BbVerSeries"})
        EXPECT_TRUE(enabled(*window, button)) << button;

    click(*window, "BbCambiarContadores");
    EXPECT_TRUE(pageShown(*window, "PnContadores"));
    EXPECT_FALSE(enabled(*window, "BbCambiarContadores"));
    EXPECT_EQ(child<QLineEdit>(*window, "EdUltimaFactura")->text(), QStringLiteral("0"));
    // Both counters are typed before one save, which writes the last invoice numbers 41 and 2.
    type(*window, "EdUltimaFactura", QStringLiteral("41"));
    type(*window, "EdUltimaFacturaR", QStringLiteral("2"));
    click(*window, "BbGuardarContadores");
    EXPECT_EQ(label(*window, "LbContador"), QStringLiteral("Ultima factura emitida : 41"));
    EXPECT_EQ(label(*window, "LbContadorR"), QStringLiteral("Ultima factura emitida : 2"));
    // Cancelling after a save only hides the page; the saved counters stay in the labels.
    click(*window, "BbCancelarContadores");
    EXPECT_FALSE(pageShown(*window, "PnContadores"));
    EXPECT_TRUE(enabled(*window, "BbCambiarContadores"));

    click(*window, "BbVerSeries");
    EXPECT_TRUE(pageShown(*window, "PnSeries"));
    QTableWidget* used = child<QTableWidget>(*window, "GrSeries");
    ASSERT_EQ(used->rowCount(), 2);
    EXPECT_EQ(used->item(0, 0)->text(), QStringLiteral("B"));
    EXPECT_EQ(used->item(0, 1)->text(), QStringLiteral("41"));
    EXPECT_EQ(used->item(0, 2)->text(), QStringLiteral("???"));
    EXPECT_EQ(used->item(1, 0)->text(), QStringLiteral("BR"));
    click(*window, "BbCerrarSeries");
    EXPECT_FALSE(pageShown(*window, "PnSeries"));

    // "Salir" after the series was given keeps it: it was written when it was given.
    window->reject();
    EXPECT_EQ(committed(QStringLiteral("select serie from empresas where id=12")).toString(),
              QStringLiteral("B"));
}
