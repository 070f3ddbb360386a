// The insurer and payment-method windows as a person uses them, offscreen, through their widgets:
// the lists' columns and keys, the tabs the insurer editor shows for the patient's row and for a
// new insurer, saving, the agenda colour and the e-mail caption, and the payment-method editor's
// kind.

#include "billingfixture.h"
#include "support/widgets.h"

#include "billing/insurerstore.h"
#include "billing/paymentmethodstore.h"
#include "billing/tfformasp.h"
#include "billing/tfformasp2.h"
#include "billing/tfseguros.h"
#include "billing/tfseguros2.h"
#include "platform/color/wincolor.h"
#include "platform/fb/dataset.h"

#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace pv;
using pvtest::child;

namespace {

class InsurerScreensTest : public pvtest::BillingTest {
protected:
    static constexpr int kAsisa = 2;
    static constexpr int kMapfre = 3;

    void SetUp() override {
        BillingTest::SetUp();
        // ASISA gets a seven-day agenda warning and no colour, so the list must fall back to the
        // default colour for it. MAPFRE's colour 255 is read with red in the low byte, which the
        // list test expects as pure red.
        sql(QStringLiteral("insert into seguros (id, nombre, formap, agdias) values (2, 'ASISA', 2, 7)"));
        sql(QStringLiteral("insert into seguros (id, nombre, formap, agcolor) values (3, 'MAPFRE', 3, 255)"));
        // Setting the generator to the highest seeded id makes the next insurer saved through the
        // editor get id 4, which the new-insurer test reads back.
        sql(QStringLiteral("set generator IDSEGUROS to 3"));
        sql(QStringLiteral("insert into formaspago (id, nombre) values (4, 'VISA')"));
        sql(QStringLiteral("set generator IDFORMASPAGO to 4"));
        // Gives MAPFRE (idtipo1 3) a row in the documents database, so MAPFRE is the only insurer
        // whose Doc cell carries an icon.
        sqlDocuments(QStringLiteral(
            "insert into documentos (id, tipo, idtipo1, archivo) values (1, 'SEG', 3, 'a.pdf')"));
    }

    // Selecting everything first makes the key clicks replace the current text instead of
    // appending to it. Typing through key events runs the editor's own handling of each key,
    // unlike setText.
    static void type(QWidget& window, const char* edit, const QString& text) {
        auto* e = child<QLineEdit>(window, edit);
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // The tabs the editor shows, by caption, and the one it is on.
    static QStringList visibleTabs(TfSeguros2& editor) {
        // Tabs hidden with setTabVisible are skipped, so the list holds only the pages a user can
        // reach, in tab order.
        auto* tabs = child<QTabWidget>(editor, "PageControl");
        QStringList shown;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                shown << tabs->tabText(i);
        return shown;
    }
    static QString currentTab(TfSeguros2& editor) {
        auto* tabs = child<QTabWidget>(editor, "PageControl");
        return tabs->tabText(tabs->currentIndex());
    }
    // Reads through the view's model with the given role: DisplayRole for text, DecorationRole for
    // the Doc icon, BackgroundRole for the agenda colour.
    static QVariant cell(QTableView& grid, int row, int column, int role = Qt::DisplayRole) {
        return grid.model()->index(row, column).data(role);
    }
    // Shows a list window and gives its grid the focus, as the list's keys are pressed there.
    static void showForKeys(QDialog& list, QTableView& grid) {
        // Key clicks are only handled as a user's would be once the window is active, so this
        // waits for it before moving focus to the grid.
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
        grid.setFocus();
    }
    // Column 0 is enough, since the list's commands (Return, Delete, Insert, Editar) act on the
    // current row.
    static void selectRow(QTableView& grid, int row) { grid.setCurrentIndex(grid.model()->index(row, 0)); }
    QString storedInsurer(const char* column, int id) {
        // The column name is spliced in with arg because it cannot be a bound parameter. The value
        // is compared as text, so numbers come back as strings such as "3".
        return committed(QStringLiteral("select %1 from seguros where id=?").arg(QLatin1String(column)), {id})
            .toString();
    }
};

TEST_F(InsurerScreensTest, TheInsurerListShowsDocumentsDaysAndColours) {
    TfSeguros list(*dm);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Seguros"));
    QTableView& grid = list.grid();
    QStringList titles;
    for (int c = 0; c < grid.model()->columnCount(); ++c)
        titles << grid.model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Nombre", "Doc", "Dias", "Color"}));
    // Rows come in name order, and PRIVADO comes from the base fixture: ASISA is row 0, MAPFRE row
    // 1, PRIVADO row 2.
    ASSERT_EQ(grid.model()->rowCount(), 3);
    // ASISA, MAPFRE, PRIVADO
    EXPECT_EQ(cell(grid, 0, 0).toString(), QStringLiteral("ASISA"));
    EXPECT_TRUE(cell(grid, 0, 1, Qt::DecorationRole).isNull());
    EXPECT_FALSE(cell(grid, 1, 1, Qt::DecorationRole).value<QIcon>().isNull()) << "MAPFRE has a document";
    // The Doc column shows only an icon, never text.
    EXPECT_TRUE(cell(grid, 1, 1).toString().isEmpty());
    EXPECT_EQ(cell(grid, 0, 2).toString(), QStringLiteral("7"));
    EXPECT_EQ(cell(grid, 1, 3, Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    // ASISA stored no agcolor, so its cell is painted with kDefaultInsurerColour converted from
    // the Windows colour layout.
    EXPECT_EQ(cell(grid, 0, 3, Qt::BackgroundRole).value<QColor>(),
              wincolor::toQColor(kDefaultInsurerColour));
    // The Color column is shown only as a background, with empty text.
    EXPECT_TRUE(cell(grid, 1, 3).toString().isEmpty());
}

TEST_F(InsurerScreensTest, ThePatientsRowOpensOnObservacionesWithoutDatos) {
    TfSeguros list(*dm);
    showForKeys(list, list.grid());
    // Row 2 is PRIVADO, the patients' own insurer, which the editor shows without its Datos tab.
    selectRow(list.grid(), 2);
    int opened = 0;
    // The runner stands in for the modal exec and receives the built editor. Returning Rejected
    // closes it without saving. The counter proves the double click opened it exactly once.
    list.setEditorRunner([&](TfSeguros2& editor) {
        ++opened;
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Editar PRIVADO"));
        EXPECT_EQ(visibleTabs(editor), (QStringList{"Observaciones", "Documentos", "Agenda"}));
        EXPECT_EQ(currentTab(editor), QStringLiteral("Observaciones"));
        auto* tabs = child<QTabWidget>(editor, "PageControl");
        // The Documentos page stays listed among the visible tabs but cannot be entered for this
        // row.
        EXPECT_FALSE(tabs->isTabEnabled(tabs->indexOf(child<QWidget>(editor, "TsDocumentos"))));
        return QDialog::Rejected;
    });
    // The view takes a double click on the row it was pressed on.
    const QPoint row = list.grid().visualRect(list.grid().model()->index(2, 0)).center();
    // The single click first makes the row current, so the following double click lands on it.
    QTest::mouseClick(list.grid().viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(list.grid().viewport(), Qt::LeftButton, {}, row);
    EXPECT_EQ(opened, 1) << "a double click edits";
}

TEST_F(InsurerScreensTest, ANewInsurerShowsDatosAloneAndNeedsAName) {
    TfSeguros list(*dm);
    showForKeys(list, list.grid());
    list.setEditorRunner([&](TfSeguros2& editor) {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Nuevo seguro"));
        EXPECT_EQ(visibleTabs(editor), QStringList{QStringLiteral("Datos")});
        // An empty name is refused with a message, and the dialog is not accepted, so the test can
        // go on typing in the same window.
        child<QPushButton>(editor, "BbGuardar")->click();
        EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Debe introducir un nombre de seguro")});
        EXPECT_NE(editor.result(), QDialog::Accepted) << "the window stays";
        // Lower case and a trailing space are typed on purpose: the stored name is upper-cased and
        // trimmed to "SANITAS", and the NIF is upper-cased the same way.
        type(editor, "EdNombre", QStringLiteral("sanitas "));
        type(editor, "EdNif", QStringLiteral("a28000001"));
        auto* methods = child<QComboBox>(editor, "CbFormaPago");
        EXPECT_EQ(methods->itemText(0), QStringLiteral("CONTADO"));
        methods->setCurrentIndex(methods->findText(QStringLiteral("TALON")));
        // setCurrentIndex alone never emits activated, which Qt sends only for a user's choice, so
        // the signal is raised by hand as a click would.
        Q_EMIT methods->activated(methods->currentIndex());
        child<QPushButton>(editor, "BbGuardar")->click();
        return editor.result();
    });
    // Insert on the grid opens the editor for a new insurer. Because of the generator set in
    // SetUp, it is stored with id 4.
    QTest::keyClick(&list.grid(), Qt::Key_Insert);
    EXPECT_EQ(storedInsurer("NOMBRE", 4), QStringLiteral("SANITAS"));
    EXPECT_EQ(storedInsurer("NIF", 4), QStringLiteral("A28000001"));
    // TALON has id 3 among the seeded payment methods, so choosing it stores FORMAP 3.
    EXPECT_EQ(storedInsurer("FORMAP", 4), QStringLiteral("3"));
    // A warning period never typed is stored as 0.
    EXPECT_EQ(storedInsurer("AGDIAS", 4), QStringLiteral("0"));
    // SANITAS sorts after PRIVADO, so the refreshed list moves to row 3.
    EXPECT_EQ(list.grid().currentIndex().row(), 3) << "the list stands on the new insurer";

    // Leaving a new insurer unsaved drops it.
    list.setEditorRunner([](TfSeguros2& editor) {
        type(editor, "EdNombre", QStringLiteral("DKV"));
        // BbSalir on a new insurer leaves without inserting, so both the table and the list keep
        // four insurers.
        child<QPushButton>(editor, "BbSalir")->click();
        return editor.result();
    });
    QTest::keyClick(&list.grid(), Qt::Key_Insert);
    EXPECT_EQ(count(QStringLiteral("select count(*) from seguros")), 4);
    EXPECT_EQ(list.grid().model()->rowCount(), 4);
}

TEST_F(InsurerScreensTest, RestoringTheDefaultAfterPickingAColourStoresZero) {
    TfSeguros list(*dm);
    showForKeys(list, list.grid());
    selectRow(list.grid(), 0); // ASISA
    list.setEditorRunner([&](TfSeguros2& editor) {
        EXPECT_EQ(currentTab(editor), QStringLiteral("Datos"));
        // The chooser replaces the colour dialog. It receives the colour currently shown, which is
        // the default because ASISA has none, and returns the colour picked.
        editor.setColourChooser([](const QColor& current, QWidget*) {
            EXPECT_EQ(current, wincolor::toQColor(kDefaultInsurerColour));
            return QColor(0x12, 0x34, 0x56);
        });
        child<QPushButton>(editor, "PnColor")->click();
        // QColor(0x12, 0x34, 0x56) is stored with red in the low byte, as 0x563412. It is written
        // when picked, before any BbGuardar.
        EXPECT_EQ(storedInsurer("AGCOLOR", kAsisa), QString::number(0x563412)) << "stored at once";
        // Restoring writes 0, which the list then paints as the default colour.
        child<QPushButton>(editor, "BbRestablecerColor")->click();
        EXPECT_EQ(storedInsurer("AGCOLOR", kAsisa), QStringLiteral("0"));
        // A cancelled choice changes nothing.
        editor.setColourChooser([](const QColor&, QWidget*) { return QColor(); });
        child<QPushButton>(editor, "PnColor")->click();
        EXPECT_EQ(storedInsurer("AGCOLOR", kAsisa), QStringLiteral("0"));
        child<QPushButton>(editor, "BbSalir")->click();
        return editor.result();
    });
    // Return on the grid opens the editor on the current row, ASISA.
    QTest::keyClick(&list.grid(), Qt::Key_Return);
    EXPECT_EQ(cell(list.grid(), 0, 3, Qt::BackgroundRole).value<QColor>(),
              wincolor::toQColor(kDefaultInsurerColour));
    // The joined texts are printed so a failure shows which message appeared.
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(u'|').toStdString();
}

TEST_F(InsurerScreensTest, TheWarningPeriodIsSavedAndLeftEmptyMeansNone) {
    TfSeguros list(*dm);
    // No window is shown here, because Editar is called directly instead of through the grid's
    // keys.
    selectRow(list.grid(), 1); // MAPFRE
    list.setEditorRunner([&](TfSeguros2& editor) {
        type(editor, "EdAgDias", QStringLiteral("15"));
        child<QPushButton>(editor, "BbGuardar")->click();
        return editor.result();
    });
    list.Editar();
    EXPECT_EQ(storedInsurer("AGDIAS", kMapfre), QStringLiteral("15"));
    // After saving, the list's cell shows the new period without reopening the window.
    EXPECT_EQ(cell(list.grid(), 1, 2).toString(), QStringLiteral("15"));

    list.setEditorRunner([&](TfSeguros2& editor) {
        // With empty text keyClicks sends no key, so the selection stays. The Backspace below then
        // deletes it, leaving the field empty as a user would.
        type(editor, "EdAgDias", QString());
        QTest::keyClick(child<QLineEdit>(editor, "EdAgDias"), Qt::Key_Backspace);
        child<QPushButton>(editor, "BbGuardar")->click();
        return editor.result();
    });
    list.Editar();
    // An empty field is stored as 0, the same as an insurer never given a period.
    EXPECT_EQ(storedInsurer("AGDIAS", kMapfre), QStringLiteral("0")) << "left empty: no warning";
}

TEST_F(InsurerScreensTest, TheEmailCaptionWantsAnAddress) {
    TfSeguros list(*dm);
    selectRow(list.grid(), 0);
    list.setEditorRunner([&](TfSeguros2& editor) {
        // LbEmail is a button caption. Clicking it while the e-mail field is empty raises the
        // warning recorded below.
        child<QPushButton>(editor, "LbEmail")->click();
        return QDialog::Rejected;
    });
    list.Editar();
    // shown() keeps every message with its caption and text, so exactly one warning, with this
    // caption, is expected.
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("¡ Atención !"));
    EXPECT_EQ(ui->shown()[0].text, QStringLiteral("Debe introducir el correo electrónico."));
}

TEST_F(InsurerScreensTest, TheListKeysDeleteFromTheList) {
    TfSeguros list(*dm);
    showForKeys(list, list.grid());
    selectRow(list.grid(), 2); // PRIVADO
    QTest::keyClick(&list.grid(), Qt::Key_Delete);
    // PRIVADO is refused at once with a message and no question. The recorded texts are then
    // cleared for the next step.
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("El seguro de PRIVADOS no se puede borrar.")});
    ui->clear();
    selectRow(list.grid(), 0); // ASISA
    // The queued Yes answers the deletion's confirmation question.
    ui->thenAnswer(Answer::Yes);
    QTest::keyClick(&list.grid(), Qt::Key_Delete);
    EXPECT_EQ(count(QStringLiteral("select count(*) from seguros where id=?"), {kAsisa}), 0);
    // The deleted row also leaves the list, so two insurers remain.
    EXPECT_EQ(list.grid().model()->rowCount(), 2);
}

// Reuses the insurer fixture's seeds, including the VISA payment method inserted without a tipo.
class PaymentMethodScreensTest : public InsurerScreensTest {};

TEST_F(PaymentMethodScreensTest, TheListShowsTheKindInWords) {
    TfFormasp list(*dm);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Formas de pago"));
    QTableView& grid = list.grid();
    ASSERT_EQ(grid.model()->rowCount(), 4);
    // CONTADO, TALON, TARJETA SEGURO, VISA
    const QStringList kinds{"Privado", "Seguro", "Seguro", ""};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(cell(grid, r, 1).toString(), kinds[r]) << r;
        EXPECT_EQ(cell(grid, r, 1, Qt::DecorationRole).isNull(), kinds[r].isEmpty()) << r;
    }
}

TEST_F(PaymentMethodScreensTest, TheEditorOpensWithAKindAndSavesIt) {
    TfFormasp list(*dm);
    showForKeys(list, list.grid());
    selectRow(list.grid(), 0); // CONTADO
    int opened = 0;
    list.setEditorRunner([&](TfFormasp2&) {
        ++opened;
        return QDialog::Rejected;
    });
    QTest::keyClick(&list.grid(), Qt::Key_Return);
    // CONTADO cannot be opened at all: the runner is never called and only the refusal message
    // appears.
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(ui->texts(),
              QStringList{QStringLiteral("La forma de pago CONTADO no se puede borrar ni editar.")});

    selectRow(list.grid(), 3); // VISA, without a kind
    list.setEditorRunner([&](TfFormasp2& editor) {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Modificar forma de pago"));
        EXPECT_EQ(child<QGroupBox>(editor, "RgTipo")->title(), QStringLiteral("Para pacientes"));
        // A method without a kind opens with Seguros chosen.
        EXPECT_TRUE(child<QRadioButton>(editor, "RbSeguros")->isChecked());
        EXPECT_FALSE(child<QRadioButton>(editor, "RbPrivados")->isChecked());
        child<QRadioButton>(editor, "RbPrivados")->click();
        // As with insurers, the name is stored trimmed and upper-cased, "VISA ORO".
        type(editor, "EdNombre", QStringLiteral("visa oro "));
        child<QPushButton>(editor, "BbGuardar")->click();
        return editor.result();
    });
    list.Editar();
    // Choosing RbPrivados is stored as tipo "P".
    EXPECT_EQ(committed(QStringLiteral("select tipo from formaspago where id=4")).toString(),
              QStringLiteral("P"));
    EXPECT_EQ(committed(QStringLiteral("select nombre from formaspago where id=4")).toString(),
              QStringLiteral("VISA ORO"));

    list.setEditorRunner([&](TfFormasp2& editor) {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Nueva forma de pago"));
        EXPECT_TRUE(child<QRadioButton>(editor, "RbSeguros")->isChecked());
        type(editor, "EdNombre", QStringLiteral("BIZUM"));
        child<QPushButton>(editor, "BbGuardar")->click();
        return editor.result();
    });
    QTest::keyClick(&list.grid(), Qt::Key_Insert);
    // A new method keeps the default Seguros choice, stored as "S".
    EXPECT_EQ(committed(QStringLiteral("select tipo from formaspago where nombre='BIZUM'")).toString(),
              QStringLiteral("S"));
}

} // namespace
