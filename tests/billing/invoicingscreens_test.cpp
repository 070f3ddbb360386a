// The invoicing windows as a person uses them, offscreen, through their widgets: the service entry
// window's checks, warnings, pricing and search; the services panel from a new line to an issued
// invoice; the invoicing window's checks in order; an invoice's observations.

#include "invoicingfixture.h"
#include "support/widgets.h"

#include "billing/tdmf.h"
#include "billing/tfeditarobs.h"
#include "billing/tffacturar.h"
#include "billing/tfintroser.h"
#include "billing/visitservicespanel.h"
#include "common/tpvrichedit.h"
#include "platform/fb/dataset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

using namespace pv;
using pvtest::child;

namespace {

// Every screens test gets CLINICA SOL, a billing data module and a VisitServices built on that
// module.
class InvoicingScreensTest : public pvtest::InvoicingTest {
protected:
    // addSol runs before any window is built, so the entity and its series sequence already exist.
    void SetUp() override {
        InvoicingTest::SetUp();
        addSol();
        // tdmf is built before services because services is constructed from it.
        tdmf = std::make_unique<Tdmf>(*dm);
        services = std::make_unique<VisitServices>(*dm, *tdmf);
    }
    // Objects are released in reverse order of construction: services before the tdmf it was
    // given, and both before the base TearDown.
    void TearDown() override {
        services.reset();
        tdmf.reset();
        InvoicingTest::TearDown();
    }
    // Behaves like a user typing. Selecting all first replaces what the field held. The final
    // Return lets the window react to the finished entry, for example by pricing a typed code.
    static void type(QWidget& window, const char* edit, const QString& text) {
        auto* e = child<QLineEdit>(window, edit);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    static void click(QWidget& window, const char* button) { child<QPushButton>(window, button)->click(); }
    // setCurrentIndex alone does not emit activated, which Qt reserves for user choices, so the
    // signal is emitted here by hand.
    static void choose(QWidget& window, const char* combo, int index) {
        auto* c = child<QComboBox>(window, combo);
        c->setCurrentIndex(index);
        Q_EMIT c->activated(index);
    }
    // Puts the services on the visit and starts a new line before the entry window is built, and
    // passes the insurer's payment method to it. A failed Nuevo is recorded, but the window is
    // still returned.
    std::unique_ptr<TfIntroser> newLine(int visit, int insurer, int tariff) {
        services->setVisit(visitOf(visit, insurer, tariff));
        EXPECT_TRUE(services->Nuevo());
        return std::make_unique<TfIntroser>(
            *dm, *tdmf, ServiceEntryParams{insurer, tariff, services->insurerPaymentMethod(insurer)});
    }
    // Same as newLine, except that it first locates the stored line by its ID and puts it into
    // editing.
    std::unique_ptr<TfIntroser> editLine(int visit, int insurer, int tariff, int line) {
        services->setVisit(visitOf(visit, insurer, tariff));
        EXPECT_TRUE(services->lines().locate(QStringLiteral("ID"), line));
        EXPECT_TRUE(services->Editar());
        return std::make_unique<TfIntroser>(
            *dm, *tdmf, ServiceEntryParams{insurer, tariff, services->insurerPaymentMethod(insurer)});
    }

    std::unique_ptr<Tdmf> tdmf;
    std::unique_ptr<VisitServices> services;
};

// Each case enters one set of wrong values. A single Guardar must then show every problem joined
// by line breaks, and must store nothing.
TEST_F(InvoicingScreensTest, TheEntryWindowCollectsEveryProblemInOneMessage) {
    struct Case {
        const char* code;
        const char* units;
        const char* price;
        bool practitioner;
        QString message;
    };
    // The first case breaks four checks at once: empty code, zero units, a price with three
    // decimals and no practitioner.
    const Case cases[] = {
        {"", "0", "1,234", false,
         QStringLiteral(
             "Introduzca un servicio.\nIntroduzca las unidades.\nEl precio no puede tener más de dos "
             "decimales.\nSeleccione el médico que realiza el servicio.")},
        {"CONS", "-3", "-5", true,
         QStringLiteral("Las unidades deben estar entre 1 y 32767.\nEl precio no puede ser negativo.")},
        {"CONS", "1.5", "30", true,
         QStringLiteral("Las unidades deben ser un número entero, sin decimales.")},
    };
    const int visit = addVisit(kSiete, kB2);
    for (const Case& c : cases) {
        auto window = newLine(visit, kSiete, kB2);
        type(*window, "EdCodigo", QString::fromUtf8(c.code));
        type(*window, "EdUnidades", QString::fromUtf8(c.units));
        type(*window, "EdPvp", QString::fromUtf8(c.price));
        // Only the first case clears the practitioner; the other cases keep the one the window
        // preselects.
        if (!c.practitioner)
            child<QComboBox>(*window, "CbMedico")->setCurrentIndex(-1);
        // Cleared so that shown() holds only what Guardar produces.
        ui->clear();
        click(*window, "BbGuardar");
        ASSERT_EQ(ui->shown().size(), 1u) << c.code;
        EXPECT_EQ(ui->shown()[0].text, c.message);
        EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("Info"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from fralin")), 0);
        // Closes this window before the next case opens a new one on the same visit.
        click(*window, "BbSalir");
    }
}

TEST_F(InvoicingScreensTest, TheEntryWindowPricesTheTypedCodeAndSavesTheLine) {
    auto window = newLine(addVisit(kSiete, kB2), kSiete, kB2);
    // On a new line the price update button stays hidden. It appears only when a stored line's
    // rate table differs from the visit's.
    EXPECT_FALSE(child<QPushButton>(*window, "BbActualizarPrecio")->isVisibleTo(window.get()));
    EXPECT_TRUE(child<QRadioButton>(*window, "RbSeguro")->isChecked());
    EXPECT_FALSE(child<QComboBox>(*window, "CbBaremo")->isEnabled());
    // The lower-case code is found as CONS. Insurer 7 on table 2 prices it at 30,00, with a comma
    // as the decimal sign.
    type(*window, "EdCodigo", QStringLiteral("cons"));
    EXPECT_EQ(child<QLineEdit>(*window, "EdPvp")->text(), QStringLiteral("30,00"));
    EXPECT_EQ(child<QLabel>(*window, "LbNombreInterno")->text(), QStringLiteral("CONSULTA"));
    EXPECT_EQ(child<QLabel>(*window, "LbNombreSeguro")->text(), QStringLiteral("CONSULTA CIA"));
    // Switching the party to the patient reprices with the patient's insurer 1 on table 0, giving
    // 40,00. It also brings the payment method CONTADO and enables the rate table choice.
    child<QRadioButton>(*window, "RbPaciente")->click();
    EXPECT_EQ(child<QLineEdit>(*window, "EdPvp")->text(), QStringLiteral("40,00"));
    EXPECT_EQ(child<QComboBox>(*window, "CbFormaPago")->currentText(), QStringLiteral("CONTADO"));
    EXPECT_TRUE(child<QComboBox>(*window, "CbBaremo")->isEnabled());
    // Typed values override the suggested ones: 3 units at 38,5.
    type(*window, "EdUnidades", QStringLiteral("3"));
    type(*window, "EdPvp", QStringLiteral("38,5"));
    click(*window, "BbGuardar");
    EXPECT_EQ(window->result(), QDialog::Accepted);
    // The stored line carries the patient's own insurer and table (baremo 1, tarifa 0), party P,
    // payment method 1 and entity 1.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from fralin where codser='CONS' and cant=3 and pvp=38.5 and "
                             "facturara='P' and baremo=1 and tarifa=0 and formap=1 and idempresa=1")),
        1);
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(u'|').toStdString();
}

// F2 on the code opens the help list. The dialog runner stands in for running it: it records the
// title, the header of column 1 and the first code, then accepts.
TEST_F(InvoicingScreensTest, TheSearchListWritesTheChosenCodeAndPricesIt) {
    auto window = newLine(addVisit(kSiete, kB2), kSiete, kB2);
    QStringList captions;
    window->setDialogRunner([&](QDialog& d) {
        auto* grid = child<QTableWidget>(d, "GridAyuda");
        captions << d.windowTitle() << grid->horizontalHeaderItem(1)->text() << grid->item(0, 0)->text();
        return QDialog::Accepted;
    });
    // Shown so that the key press reaches the code field.
    window->show();
    QTest::keyClick(child<QLineEdit>(*window, "EdCodigo"), Qt::Key_F2);
    EXPECT_EQ(captions, QStringList({QStringLiteral("Ayuda servicios"), QStringLiteral("Nombre del seguro"),
                                     QStringLiteral("CONS")}));
    EXPECT_EQ(child<QLineEdit>(*window, "EdCodigo")->text(), QStringLiteral("CONS"));
    EXPECT_EQ(child<QLineEdit>(*window, "EdPvp")->text(), QStringLiteral("30,00"));
}

TEST_F(InvoicingScreensTest, EditingALineOfAnotherInsurerWarnsAndOffersToUpdateItsPrice) {
    const int ofInsurer = addVisit(kSiete, kB2);
    // A pending line of 10.00 on baremo 9, which is not the visit's insurer 7.
    const int line = addLine(ofInsurer, QStringLiteral("S"), 1, 1000, kSol, 0, 9, 0);
    auto window = editLine(ofInsurer, kSiete, kB2, line);
    window->show();
    EXPECT_TRUE(child<QPushButton>(*window, "BbActualizarPrecio")->isVisible());
    ASSERT_EQ(ui->texts().size(), 1);
    EXPECT_EQ(ui->texts()[0],
              QStringLiteral("Este servicio tiene un baremo que no coincide con el seguro actual del "
                             "paciente.\nPara actualizar el precio del servicio al baremo actual "
                             "clique en el botón \"Actualizar precio\""));
    // The update reprices the line only in the window, to the current insurer 7, table 2 price of
    // 30,00.
    click(*window, "BbActualizarPrecio");
    EXPECT_EQ(child<QLineEdit>(*window, "EdPvp")->text(), QStringLiteral("30,00"));
    click(*window, "BbSalir");
    EXPECT_EQ(fb::value::toMoney(committed(QStringLiteral("select pvp from fralin where id=?"), {line})),
              Money::fromCents(1000))
        << "Salir keeps what is stored";

    ui->clear();
    // The line's party is the insurer (S) on a kPrivado visit, so the insurer choice is disabled
    // and a different warning is shown.
    const int ofPatient = addVisit(kPrivado, 0);
    const int other = addLine(ofPatient, QStringLiteral("S"), 1, 1000, kSol, 0, 7, 0);
    auto second = editLine(ofPatient, kPrivado, 0, other);
    second->show();
    EXPECT_FALSE(child<QRadioButton>(*second, "RbSeguro")->isEnabled());
    EXPECT_EQ(ui->texts(),
              QStringList(QStringLiteral(
                  "Este servicio tiene un \"Facturar al\" que no coincide con el seguro actual del "
                  "paciente.")));
}

class InvoicingPanelTest : public InvoicingScreensTest {
protected:
    void SetUp() override {
        InvoicingScreensTest::SetUp();
        panel = std::make_unique<VisitServicesPanel>(*dm);
    }
    void TearDown() override {
        panel.reset();
        InvoicingScreensTest::TearDown();
    }
    // The grid columns read in these tests are 0 (font), 7 (amount), 8 (party) and 12 (insurer and
    // rate table, with its colour).
    QTableWidget& grid() { return *child<QTableWidget>(*panel, "GridServicios"); }
    bool enabled(const char* button) { return child<QPushButton>(*panel, button)->isEnabled(); }
    std::unique_ptr<VisitServicesPanel> panel;
};

// With no lines, every button that needs a line starts disabled. One line added through the entry
// window enables them all.
TEST_F(InvoicingPanelTest, ANewServiceInvoicedToTheInsurerWithholdsAndLeavesThePanel) {
    const int visit = addVisit(kSiete, kB2);
    panel->setVisit(visitOf(visit, kSiete, kB2));
    for (const char* b : {"BbEditarServicio", "BbBorrarServicio", "BbFacturar", "BbTotal"})
        EXPECT_FALSE(enabled(b)) << b;
    // One runner answers both dialogs: the entry window adds 2 units of CONS, and the invoicing
    // window issues the invoice.
    panel->setDialogRunner([&](QDialog& d) {
        if (auto* entry = qobject_cast<TfIntroser*>(&d)) {
            type(*entry, "EdCodigo", QStringLiteral("CONS"));
            type(*entry, "EdUnidades", QStringLiteral("2"));
            click(*entry, "BbGuardar");
        } else if (auto* invoicing = qobject_cast<TfFacturar*>(&d)) {
            EXPECT_FALSE(child<QComboBox>(*invoicing, "CbEmpresa")->isEnabled()) << "the only entity, locked";
            EXPECT_EQ(child<QComboBox>(*invoicing, "CbFacturarA")->currentText(), QStringLiteral("Seguro"));
            EXPECT_FALSE(child<QCheckBox>(*invoicing, "CbDatosDistintos")->isVisibleTo(invoicing));
            click(*invoicing, "BbFacturar");
        }
        // Returns the dialog's own result, so the panel sees whatever Guardar or Facturar set.
        return d.result();
    });
    click(*panel, "BbNuevoServicio");
    ASSERT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(grid().item(0, 8)->text(), QStringLiteral("Seguro"));
    // 2 units × 30,00 = 60,00.
    EXPECT_EQ(grid().item(0, 7)->text(), QStringLiteral("60,00"));
    EXPECT_EQ(grid().item(0, 12)->text(), QStringLiteral("SEGURO SIETE : B2"));
    for (const char* b : {"BbEditarServicio", "BbBorrarServicio", "BbFacturar", "BbTotal"})
        EXPECT_TRUE(enabled(b)) << b;
    click(*panel, "BbTotal");
    EXPECT_EQ(ui->shown().back().text, QStringLiteral("Importe total de servicios : 60"));
    EXPECT_EQ(ui->shown().back().caption, QStringLiteral("Total de servicios"));

    bool issued = false;
    QObject::connect(panel.get(), &VisitServicesPanel::invoicingClosed, [&] { issued = true; });
    click(*panel, "BbFacturar");
    EXPECT_TRUE(issued);
    EXPECT_EQ(grid().rowCount(), 0);
    EXPECT_FALSE(enabled("BbFacturar"));
    // Base 60.00, withholding 15 % = 9.00, total 51.00. The invoice is number 1 of series A and is
    // billed to insurer 7.
    EXPECT_EQ(committed(QStringLiteral(
                            "select bimp1 || '|' || irpfimp || '|' || irpfpor || '|' || importe || '|' "
                            "|| serie || '-' || factura || '|' || idseguro from fracab where idvisita=?"),
                        {visit})
                  .toString(),
              QStringLiteral("60.00|9.00|15.00|51.00|A-1|7"));
    // The pending line now points at the issued invoice.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fralin f join fracab c on c.id=f.idfra")), 1);
    tdmf->openVisitInvoices(visit);
    EXPECT_EQ(tdmf->IbqFracab().recordCount(), 1) << "the invoice is listed on the visit";
    EXPECT_TRUE(logged().contains(QStringLiteral("-1|12|VISITA=%1 FRA=A-1").arg(visit)));
}

// The activity log refuses the entry of an invoice that was issued: the invoice stands, the panel
// and the visit show it, and the user is told the entry is missing, never that the invoice failed.
TEST_F(InvoicingPanelTest, AnIssuedInvoiceTheLogRefusesIsShownAndTheLogFailureTold) {
    {
        // In the log database, a trigger makes every insert into tabla raise an exception. The
        // exception is committed before the trigger that names it is created.
        fb::Attachment logs = fb::Attachment::attach(run.PathDbLog);
        fb::Transaction tr(logs);
        fb::execute(tr, QStringLiteral("create exception log_refused 'refused'"));
        tr.commit();
        fb::execute(tr, QStringLiteral("create trigger tabla_refuse for tabla before insert as begin "
                                       "exception log_refused; end"));
        tr.commit();
    }
    const int visit = addVisit(kSiete, kB2);
    // A pending line billed to the insurer: 2 × 30.00 on insurer 7, table 2.
    addLine(visit, QStringLiteral("S"), 2, 3000, kSol, 0, kSiete, kB2);
    panel->setVisit(visitOf(visit, kSiete, kB2));
    panel->setDialogRunner([&](QDialog& d) {
        click(d, "BbFacturar");
        return d.result();
    });
    bool issued = false;
    QObject::connect(panel.get(), &VisitServicesPanel::invoicingClosed, [&] { issued = true; });
    click(*panel, "BbFacturar");

    EXPECT_TRUE(issued) << "the visit reads its invoices again";
    EXPECT_EQ(grid().rowCount(), 0);
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from fracab where idvisita=? and serie='A' and factura=1"),
              {visit}),
        1);
    // Exactly one message is shown, a warning rather than an error.
    ASSERT_EQ(ui->shown().size(), 1u) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("Aviso"));
    EXPECT_TRUE(ui->shown()[0].text.startsWith(
        QStringLiteral("La factura A-1 se ha emitido, pero no se ha podido anotar en el registro de "
                       "actividad.\n\n")))
        << ui->shown()[0].text.toStdString();
    // The refused entry leaves nothing in the log.
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(InvoicingPanelTest, LinesOfOtherVisitsAndRateTablesAreMarked) {
    const int older = addVisit(kSiete, kB2);
    const int visit = addVisit(kSiete, kB2);
    // A patient line of an earlier visit; it is listed only once previous services are ticked.
    addLine(older, QStringLiteral("P"), 1, 1000, kSol, 0, 1, 0);
    addLine(visit, QStringLiteral("S"), 1, 1000, kSol, 0, 9, 0);      // another insurer's rate table
    addLine(visit, QStringLiteral("S"), 1, 1000, kSol, 0, kSiete, 0); // the insurer's other rate table
    addLine(visit, QStringLiteral("S"), 1, 1000, kSol, 0, kSiete, kB2);
    panel->setVisit(visitOf(visit, kSiete, kB2));
    // Without the box, only this visit's three lines show.
    EXPECT_EQ(grid().rowCount(), 3);
    child<QCheckBox>(*panel, "CbServiciosAnteriores")->setChecked(true);
    ASSERT_EQ(grid().rowCount(), 4);
    // Row 0 is the earlier visit's line, in bold; the visit's own lines are not bold.
    EXPECT_TRUE(grid().item(0, 0)->font().bold());
    EXPECT_FALSE(grid().item(1, 0)->font().bold());
    EXPECT_EQ(grid().item(0, 8)->text(), QStringLiteral("PAX"));
    // The line that matches the visit's insurer and table is the reference for an unmarked cell.
    const QColor none = grid().item(3, 12)->background().color();
    // Red marks another insurer's rate table; orange marks another table of the same insurer.
    EXPECT_EQ(grid().item(1, 12)->background().color(), QColor(Qt::red));
    EXPECT_EQ(grid().item(2, 12)->background().color(), QColor(0xFF, 0xA5, 0x00));
    EXPECT_NE(none, QColor(Qt::red));
}

class InvoicingWindowTest : public InvoicingScreensTest {
protected:
    // Opens the invoicing window for insurer 7 on table 2 and the patient ANA.
    std::unique_ptr<TfFacturar> open(int visit) {
        return std::make_unique<TfFacturar>(*dm, *tdmf, InvoicingScope{visit, kSiete, kB2, kAna, false});
    }
};

TEST_F(InvoicingWindowTest, ItsChecksComeInOrderAndEachStops) {
    // ALFA has no series, so it has no numbering sequence.
    addEntity(2, QStringLiteral("ALFA")); // no series
    const int visit = addVisit(kSiete, kB2);
    addLine(visit, QStringLiteral("P"), 1, 1000, kSol);
    addLine(visit, QStringLiteral("S"), 1, 1000, kSol);
    addLine(visit, QStringLiteral("P"), 1, 1000, 2);
    auto window = open(visit);
    auto* entity = child<QComboBox>(*window, "CbEmpresa");
    auto* party = child<QComboBox>(*window, "CbFacturarA");
    EXPECT_TRUE(entity->isEnabled());
    // With two entities none is preselected and the choice is open. Compare the panel test, where
    // the only entity is locked.
    EXPECT_EQ(entity->currentIndex(), -1);
    EXPECT_EQ(child<QLineEdit>(*window, "EdFecha")->text(), QStringLiteral("14/12/2026"));
    const auto issue = [&] {
        ui->clear();
        click(*window, "BbFacturar");
        EXPECT_EQ(ui->shown().size(), 1u);
        EXPECT_EQ(ui->shown().back().caption, QStringLiteral("Atención"));
        return ui->shown().back().text;
    };
    EXPECT_EQ(issue(), QStringLiteral("Debe seleccionar la empresa/profesional que emite la factura."));
    // Index 1 is CLINICA SOL, which has lines for both parties, so the party choice opens.
    entity->setCurrentIndex(1); // CLINICA SOL: both kinds
    EXPECT_TRUE(party->isEnabled());
    EXPECT_EQ(issue(),
              QStringLiteral(
                  "Debe seleccionar si quiere facturar los servicios facturables al paciente o al seguro."));
    // Index 0 is ALFA, whose only line is the patient's, so the party is fixed to Paciente. The
    // next check then stops on ALFA's missing series.
    entity->setCurrentIndex(0); // ALFA: only the patient's
    EXPECT_FALSE(party->isEnabled());
    EXPECT_EQ(party->currentText(), QStringLiteral("Paciente"));
    EXPECT_EQ(issue(), noSeriesMessage(QStringLiteral("ALFA"), NumberingCaller::Visit));
    entity->setCurrentIndex(1);
    party->setCurrentIndex(0);
    // Billing the patient offers the patient's own billing data.
    auto* own = child<QCheckBox>(*window, "CbDatosDistintos");
    EXPECT_TRUE(own->isVisibleTo(window.get()));
    own->setChecked(true);
    EXPECT_TRUE(child<QWidget>(*window, "GbDatosFacturacion")->isVisibleTo(window.get()));
    // A blank name counts as missing. Only the town is given, so it is the one field absent from
    // the five messages.
    type(*window, "EdNombre", QStringLiteral("  "));
    type(*window, "EdPoblacion", QStringLiteral("MADRID"));
    EXPECT_EQ(issue(),
              QStringLiteral("Debe introducir el nombre.\nDebe introducir la dirección.\nDebe introducir el "
                             "código postal.\nDebe introducir la provincia.\nDebe introducir el NIF."));
    // Switching to the insurer hides the own data box and unticks it.
    party->setCurrentIndex(1);
    EXPECT_FALSE(own->isChecked()) << "hidden with the insurer, and unticked";
    // The sequence restarts at 0 and invoice A-1 is inserted beforehand, so the next number
    // collides. The window reports it and issues nothing, leaving only the inserted row.
    sql(QStringLiteral("alter sequence FRA000001A restart with 0"));
    sql(QStringLiteral(
        "insert into fracab (id, idempresa, idseguro, idvisita, serie, factura) values (90, 1, 1, 0, "
        "'A', 1)"));
    EXPECT_EQ(issue(), duplicateInvoiceMessage(QStringLiteral("CLINICA SOL"), NumberingCaller::Visit));
    EXPECT_FALSE(window->issued());
    EXPECT_EQ(count(QStringLiteral("select count(*) from fracab")), 1);
}

// A 40.00 line billed to the patient, who supplies a different name and address.
TEST_F(InvoicingWindowTest, AnInvoiceToThePatientKeepsItsOwnAddressAndObservations) {
    const int visit = addVisit(kSiete, kB2);
    addLine(visit, QStringLiteral("P"), 1, 4000, kSol);
    auto window = open(visit);
    EXPECT_EQ(child<QComboBox>(*window, "CbFacturarA")->currentText(), QStringLiteral("Paciente"));
    child<TpvRichEdit>(*window, "MemoObs")->setPlainText(QStringLiteral("Pagado en efectivo"));
    child<QCheckBox>(*window, "CbDatosDistintos")->setChecked(true);
    type(*window, "EdNombre", QStringLiteral("luis sanz"));
    type(*window, "EdDireccion", QStringLiteral("CALLE MAYOR 1"));
    type(*window, "EdCp", QStringLiteral("28001"));
    type(*window, "EdPoblacion", QStringLiteral("MADRID"));
    type(*window, "EdProvincia", QStringLiteral("MADRID"));
    // Name and NIF are stored in upper case.
    type(*window, "EdNif", QStringLiteral("12345678z"));
    click(*window, "BbFacturar");
    ASSERT_TRUE(window->issued()) << ui->texts().join(u'|').toStdString();
    // No withholding applies, so the total equals the 40.00 line.
    EXPECT_EQ(window->invoice()->total, Money::fromCents(4000)) << "no withholding for the patient";
    EXPECT_EQ(committed(QStringLiteral("select nombre || '|' || nif from datosfactura")).toString(),
              QStringLiteral("LUIS SANZ|12345678Z"));
    // Only containment is checked, since the observations are not compared as plain text.
    EXPECT_TRUE(committed(QStringLiteral("select obs from fracab"))
                    .toString()
                    .contains(QStringLiteral("Pagado en efectivo")));
}

TEST_F(InvoicingScreensTest, TheObservationsOfAnInvoiceAreEditedButNotThoseOfAMonthlyOne) {
    // Invoice 5 belongs to visit 3. Invoice 6, with visit -1, is treated as a monthly invoice.
    sql(QStringLiteral("insert into fracab (id, idempresa, idseguro, idvisita, serie, factura, obs) values "
                       "(5, 1, 1, 3, 'A', 12, 'antes')"));
    sql(QStringLiteral("insert into fracab (id, idempresa, idseguro, idvisita, serie, factura) values "
                       "(6, 1, 7, -1, 'A', 13)"));
    // The monthly invoice does not load and points the user to the monthly invoicing option
    // instead.
    TfEditarObs monthly(*dm, 6);
    EXPECT_FALSE(monthly.loaded());
    EXPECT_EQ(ui->texts(),
              QStringList(QStringLiteral("Para gestionar las facturas mensuales, utilice la opción de "
                                         "menú \"Facturación\" -> \"Facturación mensual\"")));
    TfEditarObs window(*dm, 5);
    ASSERT_TRUE(window.loaded());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Editar Observaciones"));
    EXPECT_EQ(child<QLabel>(window, "LbFactura")->text(), QStringLiteral("Factura A - 12"));
    auto* memo = child<TpvDBRichEdit>(window, "MemoObs");
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("antes"));
    memo->setPlainText(QStringLiteral("después"));
    click(window, "BbGuardar");
    EXPECT_EQ(window.result(), QDialog::Accepted);
    const QString stored = committed(QStringLiteral("select obs from fracab where id=5")).toString();
    // The edited observations are stored as rich text.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("{\\rtf1"))) << stored.toStdString();
}

} // namespace
