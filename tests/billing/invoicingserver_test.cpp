// One visit's services on two workstations on the loopback server, each with its own data module
// and invoices store: the same pending line edited on both is refused to the second, changes that
// do not meet both survive, a line deleted or invoiced elsewhere is never written, the same visit
// invoiced on both gives one invoice (never an empty one, never a number twice), and an invoice's
// observations changed on both are refused to the second.

#include "support/serverdatabases.h"
#include "support/widgets.h"

#include "billing/tdmf.h"
#include "billing/tfeditarobs.h"
#include "billing/tffacturar.h"
#include "billing/visitservices.h"
#include "billing/visitservicespanel.h"
#include "common/tpvrichedit.h"
#include "db/datamod.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"

#include <QPushButton>
#include <QTableWidget>
#include <thread>

using namespace pv;
using pvtest::child;

namespace {

// Prefix the tests expect at the start of the first message shown when a save meets data another
// workstation changed first; it is matched with startsWith, so more text may follow it.
const QString kChangedMeanwhile = QStringLiteral("Otro puesto ha cambiado estos mismos datos");
// Prefix of the first message shown when the record being saved was deleted by the other
// workstation; also matched with startsWith.
const QString kDeletedMeanwhile = QStringLiteral("Otro puesto ha borrado este registro");
// Whole text of the only message expected when invoicing is refused because another attachment
// holds the visit's lines locked.
const QString kBeingInvoicedElsewhere =
    QStringLiteral("Ha ocurrido un error al emitir la factura.\nOtro puesto está facturando o modificando "
                   "estos servicios en este momento. Espere a que termine y vuelva a intentarlo.");

// The ids that SetUp's rows use: kSiete is insurer 7, kB2 its tariff 2, kSol entity 1 and kAna
// patient historia 1.
constexpr int kSiete = 7, kB2 = 2, kSol = 1, kAna = 1;

// One workstation, made of its own data module, its own invoices store over that module and its
// own services list over both.
struct Workstation {
    // Each instance builds its own Tdm from the shared run state, and the fixture builds two of
    // them. The initializer order follows the field order, so tdmf gets a built dm and services
    // gets both.
    Workstation(const RunState& run, const fb::Credentials& credentials)
        : dm(run, credentials), tdmf(dm), services(dm, tdmf) {}
    // Puts the line in edit, as "Editar servicio" does, and returns its entry.
    std::unique_ptr<ServiceEntry> edit(const ServicesVisit& visit, int line) {
        // Loads the visit's lines into the list so that locate has rows to search.
        services.setVisit(visit);
        EXPECT_TRUE(services.lines().locate(QStringLiteral("ID"), line));
        EXPECT_TRUE(services.Editar());
        return std::make_unique<ServiceEntry>(dm, tdmf, ServiceEntryParams{kSiete, kB2, 2});
    }
    // Builds what the entry window would submit. Date, service code, payment method, doctor and
    // entity are copied from the line as the entry holds it, so only units, price and observations
    // differ between the two workstations' saves.
    static ServiceEntryForm form(ServiceEntry& e, const QString& units, const QString& price,
                                 const QString& obs) {
        fb::DataSet& l = e.line();
        return {l.asDate("FECHA"),   l.asString("CODSER"), units, price, l.asInt("FORMAP"),
                l.asInt("IDMEDICO"), l.asInt("IDEMPRESA"), obs};
    }
    // The field order matters: members are initialized in declaration order, and each one is built
    // from the ones above it.
    Tdm dm;
    Tdmf tdmf;
    VisitServices services;
};

// Runs against a loopback server database. Each test starts with reference rows, one seen visit
// with one pending line, two workstations and an empty message log.
class InvoicingServerTest : public pvtest::ServerDatabasesTest {
protected:
    void SetUp() override {
        ServerDatabasesTest::SetUp();
        // Stops here after a fatal failure in the base setup, so the inserts never run against a
        // database that is not there.
        if (HasFatalFailure())
            return;
        sql(QStringLiteral(
            "insert into medicos (id, nombre, activo, tipo) values (1, 'DRA. PEREZ', 'S', 'M')"));
        sql(QStringLiteral("insert into seguros (id, nombre, formap) values (1, 'PRIVADO', 1)"));
        // Insurer 7 is the visit's insurer, and its payment method 2 is the kind 'S' method
        // inserted below.
        sql(QStringLiteral("insert into seguros (id, nombre, formap) values (7, 'SEGURO SIETE', 2)"));
        sql(QStringLiteral("insert into tarifas (id, cia, nombre) values (2, 7, 'B2')"));
        sql(QStringLiteral("insert into formaspago (id, nombre, tipo) values (2, 'TARJETA SEGURO', 'S')"));
        // Entity 1 invoices in series A with the irpfsw/irpfpor values 'S' and 15.
        sql(QStringLiteral(
            "insert into empresas (id, nombre, serie, irpfsw, irpfpor) values (1, 'CLINICA SOL', 'A', "
            "'S', 15)"));
        // The counter of entity 1's series A: "FRA", the entity id in six digits, then the series.
        // Entity 1 with series A gives FRA000001A, the same pattern numbering_test checks.
        sql(QStringLiteral("create sequence FRA000001A"));
        sql(QStringLiteral(
            "insert into pacientes (historia, nombre, appnom) values (1, 'ANA', 'GARCIA, ANA')"));
        // The visit and its line exist before either workstation is built, so both see them from
        // their first read.
        visit = addVisit();
        line = addLine(visit);
        first = std::make_unique<Workstation>(run, credentials());
        second = std::make_unique<Workstation>(run, credentials());
        // Clears anything the setup showed, so every test's checks count only its own messages.
        ui->clear();
    }
    void TearDown() override {
        // The workstations go before the base TearDown, while the database they use is still in
        // place.
        first.reset();
        second.reset();
        ServerDatabasesTest::TearDown();
    }
    int addVisit() {
        // The id is drawn from IDVISITAS in its own committed query, so gen_id's increment stands
        // apart from the insert below.
        const int id = committed(QStringLiteral("select gen_id(IDVISITAS, 1) from rdb$database")).toInt();
        sql(QStringLiteral("insert into visitas (id, historia, fecha, medico, seguro, tarifa, visto) values "
                           "(?, 1, '2026-12-01 09:00', 1, 7, 2, 'S')"),
            {id});
        return id;
    }
    int addLine(int v) {
        const int id = committed(QStringLiteral("select gen_id(IDFRALIN, 1) from rdb$database")).toInt();
        // idfra 0 marks a pending, uninvoiced line; the tests treat idfra<>0 as invoiced. The line
        // has cant 2 and pvp 30, so stored("pvp") reads "30.00" until someone saves a change.
        sql(QStringLiteral(
                "insert into fralin (id, idfra, idvisita, codser, cant, pvp, idmedico, idempresa, "
                "facturara, fecha, formap, baremo, tarifa) values (?, 0, ?, 'CONS', 2, 30, 1, 1, 'S', "
                "'2026-12-01', 2, 7, 2)"),
            {id, v});
        return id;
    }
    // The visit as the services list and panel are given it, with patient, insurer, tariff and
    // date matching addVisit's row.
    ServicesVisit shown() const { return {visit, kAna, kSiete, kB2, 1, QDate(2026, 12, 1), 0}; }
    // Reads a column of the fixture's current line from committed data, as text, so it sees only
    // what a workstation actually saved.
    QString stored(const char* column) {
        return fb::value::toString(
            committed(QStringLiteral("select %1 from fralin where id=?").arg(QLatin1String(column)), {line}));
    }
    InvoicingScope scope() const { return {visit, kSiete, kB2, kAna, false}; }
    // Asks to invoice the visit for patient 1 from entity 1, billed to insurer 7, dated 14
    // December 2026.
    static InvoiceRequest request(int v) {
        InvoiceRequest r;
        r.visit = v;
        r.historia = kAna;
        r.entity = kSol;
        r.toInsurer = true;
        r.visitInsurer = kSiete;
        r.date = QDate(2026, 12, 14);
        return r;
    }

    int visit = 0, line = 0;
    std::unique_ptr<Workstation> first, second;
};

TEST_F(InvoicingServerTest, TheSameLineEditedOnBothIsRefusedToTheSecond) {
    // Both workstations put the same line in edit before either saves, so both start from pvp 30.
    auto mine = first->edit(shown(), line);
    auto theirs = second->edit(shown(), line);
    EXPECT_EQ(mine->save(Workstation::form(*mine, "2", "31", "")), EntrySave::Saved);
    ui->thenAnswer(Answer::No); // keep what was typed
    // The second save carries 35 over a line whose stored price has become 31, so it is refused
    // and returns NotSaved.
    EXPECT_EQ(theirs->save(Workstation::form(*theirs, "2", "35", "")), EntrySave::NotSaved);
    // The second workstation is shown exactly two messages, and the first of them is the refusal.
    ASSERT_EQ(ui->shown().size(), 2u);
    EXPECT_TRUE(ui->shown()[0].text.startsWith(kChangedMeanwhile)) << ui->shown()[0].text.toStdString();
    EXPECT_EQ(stored("pvp"), QStringLiteral("31.00"));
    // The second workstation's dataset still holds 35.00 (3500 cents), although the database keeps
    // 31.00.
    EXPECT_EQ(theirs->line().asMoney("PVP"), Money::fromCents(3500)) << "what was typed stays";
}

TEST_F(InvoicingServerTest, ChangesToDifferentFieldsOfALineBothSurvive) {
    auto mine = first->edit(shown(), line);
    auto theirs = second->edit(shown(), line);
    // The first workstation changes only cant, from 2 to 3.
    EXPECT_EQ(mine->save(Workstation::form(*mine, "3", "30", "")), EntrySave::Saved);
    // The second workstation's form still carries the 2 units it loaded, plus a new observation.
    // Both saves go through, and the stored cant stays at the first workstation's 3.
    EXPECT_EQ(theirs->save(Workstation::form(*theirs, "2", "30", "urgente")), EntrySave::Saved);
    // No message of any kind is shown, refusal or question.
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(stored("cant"), QStringLiteral("3"));
    EXPECT_EQ(stored("obs"), QStringLiteral("urgente"));
}

TEST_F(InvoicingServerTest, ALineDeletedElsewhereIsNeverSaved) {
    // The first round saves the deleted line unchanged and the second with a changed price; both
    // must end in LetGo.
    for (const char* price : {"30", "33"}) { // untouched, and changed
        // A fresh line is needed each round because the previous round deleted its own.
        line = addLine(visit);
        auto mine = first->edit(shown(), line);
        second->services.setVisit(shown());
        ASSERT_TRUE(second->services.lines().locate(QStringLiteral("ID"), line));
        // Yes confirms the deletion question that Borrar asks on the second workstation.
        ui->thenAnswer(Answer::Yes);
        ASSERT_TRUE(second->services.Borrar());
        // Clears the deletion's messages, so shown().at(0) is the first message of the save below.
        ui->clear();
        ui->thenAnswer(Answer::Yes); // let what was typed go
        EXPECT_EQ(mine->save(Workstation::form(*mine, "2", QString::fromUtf8(price), "")), EntrySave::LetGo);
        EXPECT_TRUE(ui->shown().at(0).text.startsWith(kDeletedMeanwhile))
            << ui->shown().at(0).text.toStdString();
        // LetGo means nothing was written, not even a re-insert of the deleted line: no row with
        // that id remains.
        EXPECT_EQ(committed(QStringLiteral("select count(*) from fralin where id=?"), {line}).toInt(), 0)
            << price;
    }
}

TEST_F(InvoicingServerTest, ALineInvoicedElsewhereIsNeitherChangedNorDeleted) {
    auto mine = first->edit(shown(), line);
    // The edit is cancelled on the list and started again, so the save below comes from a second
    // edit of the same line.
    first->services.lines().cancel();
    mine = first->edit(shown(), line);
    // The other workstation invoices the visit, and the line gets an invoice while the first still
    // has it in edit.
    second->tdmf.issueInvoice(request(visit), 1);
    // The save is given up with no question asked, and the stored price stays at 30.00.
    EXPECT_EQ(mine->save(Workstation::form(*mine, "2", "99", "")), EntrySave::LetGo);
    EXPECT_EQ(ui->texts().back(),
              QStringLiteral("Otro puesto ha facturado este servicio.\n\nNo se ha hecho nada."));
    EXPECT_EQ(stored("pvp"), QStringLiteral("30.00"));

    // A new pending line for the second half: it must not be deleted once another workstation has
    // invoiced it.
    line = addLine(visit);
    first->services.setVisit(shown());
    ASSERT_TRUE(first->services.lines().locate(QStringLiteral("ID"), line));
    // This invoice takes the new line, the only one still pending.
    second->tdmf.issueInvoice(request(visit), 1);
    ui->thenAnswer(Answer::Yes);
    EXPECT_FALSE(first->services.Borrar());
    // The row still exists and still has a nonzero idfra, so Borrar neither removed it nor put it
    // back to pending.
    EXPECT_EQ(
        committed(QStringLiteral("select count(*) from fralin where id=? and idfra<>0"), {line}).toInt(), 1);
}

TEST_F(InvoicingServerTest, TheSameVisitInvoicedFromBothWindowsGivesOneInvoice) {
    TfFacturar mine(first->dm, first->tdmf, scope());
    TfFacturar theirs(second->dm, second->tdmf, scope());
    child<QPushButton>(mine, "BbFacturar")->click();
    // The first click has already invoiced the visit's only line, so the second window finds
    // nothing pending.
    child<QPushButton>(theirs, "BbFacturar")->click();
    EXPECT_TRUE(mine.issued());
    EXPECT_FALSE(theirs.issued());
    EXPECT_EQ(ui->texts(),
              QStringList(QStringLiteral("Ha ocurrido un error al emitir la factura.\nNo hay ningún "
                                         "servicio para facturar")));
    // Only one invoice header exists.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from fracab")).toInt(), 1);
    // gen_id with step 0 reads the counter without advancing it. A value of 1 means the refused
    // click drew no number.
    EXPECT_EQ(committed(QStringLiteral("select gen_id(FRA000001A, 0) from rdb$database")).toInt(), 1)
        << "no number taken for nothing";
}

// The other workstation invoices the visit's lines while this one has its invoicing window open:
// after the refused "Facturar" the panel no longer shows them as pending and the visit reads its
// invoices again, the other's invoice among them.
TEST_F(InvoicingServerTest, AfterARefusedInvoiceThePanelAndTheInvoiceListAreReadAgain) {
    VisitServicesPanel panel(first->dm);
    panel.setVisit(shown());
    auto* grid = child<QTableWidget>(panel, "GridServicios");
    // One pending line is listed before the invoicing window opens.
    ASSERT_EQ(grid->rowCount(), 1);
    int theirs = 0;
    // Replaces the modal run of the invoicing window. While it is open, the second workstation
    // invoices the visit; then the window's own Facturar is clicked, which is refused, and its
    // result is returned to the panel.
    panel.setDialogRunner([&](QDialog& window) {
        theirs = second->tdmf.issueInvoice(request(visit), 1).id;
        child<QPushButton>(window, "BbFacturar")->click();
        return window.result();
    });
    std::vector<int> listed;
    // Reads the visit's invoices again through the panel's store once the invoicing window closes,
    // and records every id that is listed.
    QObject::connect(&panel, &VisitServicesPanel::invoicingClosed, [&] {
        fb::DataSet& invoices = panel.tdmf().IbqFracab();
        panel.tdmf().openVisitInvoices(visit);
        for (int r = 0; r < invoices.recordCount(); ++r)
            listed.push_back(invoices.record(r).asInt("ID"));
    });
    child<QPushButton>(panel, "BbFacturar")->click();
    EXPECT_EQ(ui->texts(),
              QStringList(QStringLiteral("Ha ocurrido un error al emitir la factura.\nNo hay ningún "
                                         "servicio para facturar")));
    // The panel has reread the lines, so the line invoiced elsewhere is no longer shown as
    // pending.
    EXPECT_EQ(grid->rowCount(), 0);
    // With nothing pending, the panel's Facturar button is disabled.
    EXPECT_FALSE(child<QPushButton>(panel, "BbFacturar")->isEnabled());
    // The invoice list holds exactly the other workstation's invoice.
    EXPECT_EQ(listed, std::vector<int>{theirs});
}

TEST_F(InvoicingServerTest, LinesHeldByAnotherWorkstationsInvoiceRefuseTheSecondWhole) {
    // The other workstation is in the middle of invoicing these lines: they are locked.
    fb::Attachment other = fb::Attachment::attach(run.PathDb, credentials());
    // This unit of work is never committed and lives to the end of the test, so the row locks
    // taken below stay held while the second workstation tries to invoice.
    fb::UnitOfWork held(other);
    fb::queryRows(held.main(), QStringLiteral("select id from fralin where idvisita=? for update with lock"),
                  {visit});
    TfFacturar theirs(second->dm, second->tdmf, scope());
    child<QPushButton>(theirs, "BbFacturar")->click();
    // A lock conflict refuses the whole invoice, with only the kBeingInvoicedElsewhere message
    // shown.
    EXPECT_FALSE(theirs.issued());
    EXPECT_EQ(ui->texts(), QStringList(kBeingInvoicedElsewhere));
    // Neither a header nor any line marked as invoiced is left behind.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from fracab")).toInt(), 0);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from fralin where idfra<>0")).toInt(), 0);
}

TEST_F(InvoicingServerTest, BothInvoicingTogetherNeverGiveAnEmptyInvoiceNorANumberTwice) {
    // Each round races the two workstations on a fresh visit with two pending lines.
    constexpr int kRounds = 6;
    for (int round = 0; round < kRounds; ++round) {
        const int v = addVisit();
        addLine(v);
        addLine(v);
        int issued = 0;
        // Counts a success into count. The losing side may end in NothingToInvoice or in a lock
        // conflict; any other failure is stored for the checks below.
        const auto issue = [&](Workstation& w, int& count, QString& failure) {
            try {
                w.tdmf.issueInvoice(request(v), 1);
                ++count;
            } catch (const NothingToInvoice&) {
                // The other one took the lines first.
            } catch (const fb::Error& e) {
                if (!e.isLockConflict()) // only the other one holding the lines refuses this one
                    failure = e.message();
            } catch (const std::exception& e) {
                // Any other standard exception's text is kept as the failure.
                failure = QString::fromUtf8(e.what());
            }
        };
        int a = 0, b = 0;
        QString failedA, failedB;
        // Each thread uses its own workstation, so the two invoices are issued through separate
        // data modules.
        std::thread one([&] { issue(*first, a, failedA); });
        std::thread two([&] { issue(*second, b, failedB); });
        // Both threads are joined before a, b and the failure strings are read.
        one.join();
        two.join();
        EXPECT_TRUE(failedA.isEmpty()) << failedA.toStdString();
        EXPECT_TRUE(failedB.isEmpty()) << failedB.toStdString();
        issued = a + b;
        // Exactly one of the two attempts succeeds in every round.
        EXPECT_EQ(issued, 1) << round;
        // Exactly one header exists for the round's visit.
        EXPECT_EQ(committed(QStringLiteral("select count(*) from fracab where idvisita=?"), {v}).toInt(), 1)
            << round;
    }
    // No header anywhere has bimp1 zero or null, so no invoice was written without lines.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from fracab where bimp1=0 or bimp1 is null")).toInt(),
              0);
    // No series and number pair appears on more than one header.
    EXPECT_EQ(
        committed(QStringLiteral("select count(*) from (select factura from fracab group by serie, factura "
                                 "having count(*)>1)"))
            .toInt(),
        0);
    // Six headers in total, one per round; the setup's visit is never invoiced in this test.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from fracab")).toInt(), kRounds);
}

TEST_F(InvoicingServerTest, TheObservationsOfAnInvoiceChangedOnBothAreRefusedToTheSecond) {
    // The invoice comes from the second workstation; both workstations then open its observations.
    const int invoice = second->tdmf.issueInvoice(request(visit), 1).id;
    TfEditarObs mine(first->dm, invoice);
    TfEditarObs theirs(second->dm, invoice);
    // Both editors are changed before either saves, so both start from the same stored
    // observations.
    child<TpvDBRichEdit>(mine, "MemoObs")->setPlainText(QStringLiteral("primero"));
    child<TpvDBRichEdit>(theirs, "MemoObs")->setPlainText(QStringLiteral("segundo"));
    EXPECT_TRUE(mine.GuardarYSalir());
    ui->thenAnswer(Answer::No);
    // No is the answer to the question that follows the refusal, so GuardarYSalir returns false.
    EXPECT_FALSE(theirs.GuardarYSalir());
    EXPECT_TRUE(ui->shown().at(0).text.startsWith(kChangedMeanwhile)) << ui->shown().at(0).text.toStdString();
    // The stored observations contain only the first workstation's text.
    EXPECT_TRUE(fb::value::toString(committed(QStringLiteral("select obs from fracab where id=?"), {invoice}))
                    .contains(QStringLiteral("primero")));
}

} // namespace
