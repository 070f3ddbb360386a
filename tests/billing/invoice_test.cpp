// Issuing an invoice from a visit on a real database: exact amounts, the lines moved onto it, the
// billing address, the log, and nothing written (and no empty invoice) when a step fails or no
// line is left to invoice.

#include "billingfixture.h"

#include "billing/tdmf.h"

using namespace pv;

namespace {

class InvoiceTest : public pvtest::BillingTest {
protected:
    // ASISA (7) is the visit's insurer. CLINICA SOL (entity 1, series A) withholds 15 % and DR.
    // RUIZ (entity 2, series B) withholds nothing.
    static constexpr int kAsisa = 7, kSol = 1, kRuiz = 2, kVisit = 40, kEarlier = 39, kHistoria = 5;
    void SetUp() override {
        BillingTest::SetUp();
        sql(QStringLiteral("insert into seguros (id, nombre, formap) values (7, 'ASISA', 2)"));
        sql(QStringLiteral("insert into empresas (id, nombre, serie, irpfsw, irpfpor) values "
                           "(1, 'CLINICA SOL', 'A', 'S', 15)"));
        sql(QStringLiteral("insert into empresas (id, nombre, serie, irpfsw, irpfpor) values "
                           "(2, 'DR. RUIZ', 'B', 'N', 0)"));
        // One numbering sequence per entity and series. A later test reads FRA000001A to prove no
        // number was taken.
        sql(QStringLiteral("create sequence FRA000001A"));
        sql(QStringLiteral("create sequence FRA000002B"));
        // The store is built after seeding and reset in TearDown before the base fixture goes.
        store = std::make_unique<Tdmf>(*dm);
    }
    void TearDown() override {
        store.reset();
        BillingTest::TearDown();
    }
    // Inserts a pending line (idfra 0) with an id from IDFRALIN. Passing nullptr for facturara
    // stores a null billed party.
    void line(int visit, int entity, const char* facturara, int cant, const char* pvp) {
        sql(QStringLiteral("insert into fralin (id, idfra, idvisita, codser, cant, pvp, idmedico, idempresa, "
                           "facturara, fecha, formap, baremo, tarifa) values "
                           "(gen_id(IDFRALIN, 1), 0, ?, 'CONS', ?, ?, 1, ?, ?, '2026-12-14', 2, 7, 0)"),
            {visit, cant, QString::fromLatin1(pvp), entity,
             facturara ? QVariant(QString::fromLatin1(facturara)) : QVariant()});
    }
    // Defaults to CLINICA SOL, visit 40 of historia 5, and the visit's insurer ASISA.
    InvoiceRequest request(bool toInsurer, int entity = kSol) {
        InvoiceRequest r;
        r.visit = kVisit;
        r.historia = kHistoria;
        r.entity = entity;
        r.toInsurer = toInsurer;
        r.visitInsurer = kAsisa;
        r.date = QDate(2026, 12, 14);
        return r;
    }
    Money amount(const QString& column, int invoice) {
        return fb::value::toMoney(
            committed(QStringLiteral("select %1 from fracab where id=?").arg(column), {invoice}));
    }
    // Dereferences the parse result unchecked, so it is only given literal amounts.
    static Money eur(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

    std::unique_ptr<Tdmf> store;
};

} // namespace

TEST_F(InvoiceTest, AnInsurerInvoiceCarriesTheWithholdingInExactCents) {
    line(kVisit, kSol, "S", 2, "30.00");
    line(kVisit, kSol, "P", 1, "50.00");  // the patient's: not on this invoice
    line(kVisit, kRuiz, "S", 1, "70.00"); // another entity's
    // Only the first line qualifies: it is the insurer's part and belongs to entity 1. Base 2 ×
    // 30.00 = 60.00, withholding 15 % = 9.00, total 60.00 − 9.00 = 51.00.
    const IssuedInvoice issued = store->issueInvoice(request(true), kPerez);

    EXPECT_EQ(issued.number.serie, QStringLiteral("A"));
    EXPECT_EQ(issued.number.factura, 1);
    EXPECT_EQ(issued.lines, 1);
    EXPECT_EQ(amount(QStringLiteral("bimp1"), issued.id), eur("60.00"));
    EXPECT_EQ(amount(QStringLiteral("irpfimp"), issued.id), eur("9.00"));
    EXPECT_EQ(amount(QStringLiteral("irpfpor"), issued.id), eur("15"));
    EXPECT_EQ(amount(QStringLiteral("importe"), issued.id), eur("51.00"));
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from fracab where id=? and idseguro=7 and idvisita=40 and "
                             "rect='N' and factura=1 and serie='A' and fecha='2026-12-14' and idempresa=1"),
              {issued.id}),
        1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fralin where idfra=?"), {issued.id}), 1);
    // The patient's line and DR. RUIZ's line stay pending.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fralin where idfra=0")), 2);
    EXPECT_EQ(logged(), QStringList{QStringLiteral("1|12|VISITA=40 FRA=A-1")});
}

TEST_F(InvoiceTest, APatientInvoiceHasNoWithholdingAndMayGoToAnotherAddress) {
    line(kVisit, kSol, "P", 1, "50.00");
    // 3 × 0.35 = 1.05, so the base is exactly 51.05 in cents, with no withholding on a patient
    // invoice.
    line(kVisit, kSol, "P", 3, "0.35");
    InvoiceRequest r = request(false);
    r.address = BillingAddress{QStringLiteral("EMPRESA PAGADORA SL"),
                               QStringLiteral("C/ MAYOR 1"),
                               QString(),
                               QStringLiteral("28001"),
                               QStringLiteral("MADRID"),
                               QStringLiteral("MADRID"),
                               QStringLiteral("B12345678")};
    r.observations = QStringLiteral("{\\rtf1\\ansi Pagado en efectivo}");
    // The invoice is stored under insurer 1 rather than the visit's ASISA, and the separate
    // billing address goes to datosfactura.
    const IssuedInvoice issued = store->issueInvoice(r, kPerez);
    EXPECT_EQ(issued.base, eur("51.05"));
    EXPECT_EQ(amount(QStringLiteral("irpfimp"), issued.id), Money());
    EXPECT_EQ(amount(QStringLiteral("importe"), issued.id), eur("51.05"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fracab where id=? and idseguro=1"), {issued.id}), 1);
    EXPECT_EQ(committed(QStringLiteral("select nif from datosfactura where idfra=?"), {issued.id}).toString(),
              QStringLiteral("B12345678"));
    EXPECT_TRUE(committed(QStringLiteral("select obs from fracab where id=?"), {issued.id})
                    .toString()
                    .contains(QStringLiteral("Pagado en efectivo")));
}

// A line whose billed party was never written counts as the insurer's, as the invoicing window
// offers it, so the invoice it was offered for is not issued empty.
TEST_F(InvoiceTest, EarlierVisitsAndLinesWithoutBilledPartyAreTakenWhenAsked) {
    sql(QStringLiteral(
        "insert into pacientes (historia, nombre, app1, apellidos, appnom, lopd, seguro, tarifa, "
        "poliza) values (5, 'ANA', 'GARCIA', 'GARCIA', 'GARCIA, ANA', 'S', 7, 0, '')"));
    sql(QStringLiteral("insert into visitas (id, historia, fecha, medico, seguro, tarifa, poliza) values "
                       "(39, 5, '2026-12-01 10:00', 1, 7, 0, '')"));
    sql(QStringLiteral("insert into visitas (id, historia, fecha, medico, seguro, tarifa, poliza) values "
                       "(40, 5, '2026-12-14 10:00', 1, 7, 0, '')"));
    sql(QStringLiteral("insert into visitas (id, historia, fecha, medico, seguro, tarifa, poliza) values "
                       "(41, 5, '2026-12-20 10:00', 1, 7, 0, '')"));
    line(kEarlier, kSol, "S", 1, "10.00");
    line(kVisit, kSol, nullptr, 1, "20.00");
    line(41, kSol, "S", 1, "40.00"); // a later visit: never on this invoice
    InvoiceRequest r = request(true);
    // Only visit 40's line with a null billed party is taken: the earlier visit's line waits
    // because earlierVisits is off, and visit 41 is later.
    EXPECT_EQ(store->issueInvoice(r, kPerez).base, eur("20.00"));
    line(kVisit, kSol, "S", 1, "5.00");
    r.earlierVisits = true;
    const IssuedInvoice both = store->issueInvoice(r, kPerez);
    // The new 5.00 line and the earlier visit's 10.00 line give 15.00. The header still points at
    // visit 40, and only visit 41's line stays pending.
    EXPECT_EQ(both.base, eur("15.00"));
    EXPECT_EQ(both.number.factura, 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fracab where id=? and idvisita=40"), {both.id}), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fralin where idfra=0")), 1);
}

TEST_F(InvoiceTest, WithNothingLeftToInvoiceNoInvoiceAndNoNumber) {
    line(kVisit, kSol, "P", 1, "50.00");
    // Only a patient line exists, so an insurer invoice throws before numbering: no header, the
    // counter still at 0, no log entry.
    EXPECT_THROW(store->issueInvoice(request(true), kPerez), NothingToInvoice);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fracab")), 0);
    EXPECT_EQ(committed(QStringLiteral("select gen_id(FRA000001A, 0) from rdb$database")).toInt(), 0);
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(InvoiceTest, ARefusedNumberWritesNothing) {
    line(kVisit, kSol, "S", 1, "50.00");
    // Without a series no number can be given, so the invoice is refused and its line stays
    // pending.
    sql(QStringLiteral("update empresas set serie=null where id=1"));
    EXPECT_THROW(store->issueInvoice(request(true), kPerez), InvoiceNumberRefused);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fracab")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fralin where idfra=0")), 1);
}

// A failure at the last step (the billing address) leaves no header and every line pending; the
// number taken is lost, as counters stand outside transactions, and the next invoice goes on.
TEST_F(InvoiceTest, AFailureAtTheLastStepLeavesNothingHalfWritten) {
    line(kVisit, kSol, "P", 1, "50.00");
    // The trigger makes every datosfactura insert fail, the last step of a patient invoice with an
    // address.
    sql(QStringLiteral("create exception address_refused 'refused'"));
    sql(QStringLiteral("create trigger datosfactura_refuse for datosfactura before insert as begin "
                       "exception address_refused; end"));
    InvoiceRequest r = request(false);
    r.address = BillingAddress{QStringLiteral("X"),     QStringLiteral("Y"), {},
                               QStringLiteral("28001"), QStringLiteral("Z"), QStringLiteral("W"),
                               QStringLiteral("N")};
    EXPECT_THROW(store->issueInvoice(r, kPerez), fb::Error);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fracab")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fralin where idfra=0")), 1);
    EXPECT_TRUE(logged().isEmpty());

    sql(QStringLiteral("drop trigger datosfactura_refuse"));
    // The failed attempt used number 1, so the next invoice after the trigger is dropped gets
    // number 2.
    EXPECT_EQ(store->issueInvoice(r, kPerez).number.factura, 2);
}
