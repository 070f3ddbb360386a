// The invoices store's service lines and invoice list on a real database: the names a line shows
// for its rate table, the rate-table caption, totals, the invoice list's look-ups and billing
// address mark, co-payment settings, and the copy of a line.

#include "billingfixture.h"

#include "billing/tdmf.h"
#include "platform/fb/dataset.h"
#include "platform/fb/unitofwork.h"

using namespace pv;

namespace {

// Builds on BillingTest's database with insurer ASISA (id 3) and its tariffs B2 (no co-payment)
// and B3 (co-payment, 60), plus an entity, two catalogue services and three price rows, then makes
// a Tdmf whose idSeguro is ASISA. The tests write fralin and fracab rows directly with SQL and
// read them back through the datasets and list methods of Tdmf. The helper price takes row ids
// from IDSERVICIOCIA, and line takes them from IDFRALIN. Every line belongs to visit 40 and shares
// entity 1, practitioner 1, the date, payment method 2, copagopvp 40.00 and copagopor 75.
class TdmfTest : public pvtest::BillingTest {
protected:
    // kAsisa must equal the id that SetUp gives ASISA, and kVisit is only used as the idvisita of
    // the lines and invoices.
    static constexpr int kAsisa = 3, kVisit = 40;
    void SetUp() override {
        BillingTest::SetUp();
        sql(QStringLiteral(
            "insert into seguros (id, nombre, formap, copago, porcentaje) values (3, 'ASISA', 2, 'S', 80)"));
        sql(QStringLiteral(
            "insert into tarifas (id, cia, nombre, copago, porcentaje) values (7, 3, 'B2', 'N', 0)"));
        sql(QStringLiteral(
            "insert into tarifas (id, cia, nombre, copago, porcentaje) values (8, 3, 'B3', 'S', 60)"));
        sql(QStringLiteral("insert into empresas (id, nombre, serie) values (1, 'CLINICA SOL', 'A')"));
        sql(QStringLiteral("insert into servicios (id, codigo, nombre) values (1, 'CONS', 'CONSULTA')"));
        sql(QStringLiteral("insert into servicios (id, codigo, nombre) values (2, 'ECO', 'ECOGRAFIA')"));
        price(kAsisa, 0, "CONS", "CONSULTA ASISA", "30.00");
        price(kAsisa, 7, "CONS", "CONSULTA B2", "25.00");
        price(kPrivado, 0, "CONS", "CONSULTA PRIVADA", "50.00");
        store = std::make_unique<Tdmf>(*dm);
        // Lines whose BAREMO is 0 take their names from this insurer's table, as the fifth
        // expected row shows.
        store->idSeguro = kAsisa;
    }
    void TearDown() override {
        store.reset();
        BillingTest::TearDown();
    }
    void price(int cia, int tarifa, const char* code, const char* name, const char* precio) {
        sql(QStringLiteral("insert into serviciocia (id, cia, tarifa, codigo, nombre, precio) values "
                           "(gen_id(IDSERVICIOCIA, 1), ?, ?, ?, ?, ?)"),
            {cia, tarifa, QString::fromLatin1(code), QString::fromLatin1(name), QString::fromLatin1(precio)});
    }
    // The fixed copagopvp, copagopor, fecha and formap values are the ones the copy test later
    // expects to find on the copy.
    void line(const char* code, int cant, const char* pvp, const char* facturara, int baremo, int tarifa) {
        sql(QStringLiteral("insert into fralin (id, idfra, idvisita, codser, cant, pvp, idmedico, idempresa, "
                           "facturara, fecha, formap, baremo, tarifa, copagopvp, copagopor) values "
                           "(gen_id(IDFRALIN, 1), 0, ?, ?, ?, ?, 1, 1, ?, '2026-12-14', 2, ?, ?, 40.00, 75)"),
            {kVisit, QString::fromLatin1(code), cant, QString::fromLatin1(pvp),
             QString::fromLatin1(facturara), baremo, tarifa});
    }
    std::unique_ptr<Tdmf> store;
};

} // namespace

TEST_F(TdmfTest, LinesShowTheNamesOfTheirRateTable) {
    line("CONS", 2, "30.00", "S", kAsisa, 0);   // the insurer's default table
    line("CONS", 1, "25.00", "S", kAsisa, 7);   // its tariff B2
    line("ECO", 1, "80.00", "S", kAsisa, 0);    // in the catalogue, not in the table
    line("CONS", 1, "50.00", "P", kPrivado, 0); // billed to the patient
    line("CONS", 1, "30.00", "S", 0, 0);        // written before BAREMO: the visit's insurer
    line("CONS", 1, "25.00", "S", kAsisa, 9);   // a tariff deleted since
    line("GONE", 1, "10.00", "S", kAsisa, 0);   // a code no longer in the catalogue

    struct Expected {
        const char *nomsercom, *nomser, *tarifa, *total;
    };
    const Expected expected[] = {
        {"CONSULTA ASISA", "CONSULTA", "ASISA", "60.00"},
        {"CONSULTA B2", "CONSULTA", "ASISA : B2", "25.00"},
        {"", "ECOGRAFIA", "ASISA", "80.00"},
        {"CONSULTA PRIVADA", "CONSULTA", "PRIVADO", "50.00"},
        {"CONSULTA ASISA", "CONSULTA", "", "30.00"},
        {"", "CONSULTA", "ASISA : ???", "25.00"},
        {"", "", "ASISA", "10.00"},
    };
    store->openVisitLines(kVisit);
    fb::DataSet& lines = store->IbdFralin();
    // The rows are compared by position, so the dataset must return the lines in the order they
    // were inserted.
    ASSERT_EQ(lines.recordCount(), static_cast<int>(std::size(expected)));
    for (int row = 0; row < lines.recordCount(); ++row) {
        SCOPED_TRACE(row);
        lines.moveTo(row);
        const Expected& e = expected[row];
        EXPECT_EQ(lines.value("LKNOMSERCOM").toString(), QString::fromLatin1(e.nomsercom));
        EXPECT_EQ(lines.value("LKNOMSER").toString(), QString::fromLatin1(e.nomser));
        EXPECT_EQ(lines.value("CALCTARIFA").toString(), QString::fromLatin1(e.tarifa));
        EXPECT_EQ(lines.value("CALCTOTAL").value<Money>(), *Money::parse(QString::fromLatin1(e.total)));
        // These three look-ups are the same on every line, because every line has practitioner 1,
        // entity 1 and payment method 2.
        EXPECT_EQ(lines.value("LKNOMMED").toString(), QStringLiteral("DRA. PEREZ"));
        EXPECT_EQ(lines.value("LKNOMEMPRESA").toString(), QStringLiteral("CLINICA SOL"));
        EXPECT_EQ(lines.value("LKFORMAP").toString(), QStringLiteral("TARJETA SEGURO"));
    }
}

TEST_F(TdmfTest, ANewLineTakesItsKeyWhenPostedAndCopiesCarryEverythingButTheKey) {
    line("CONS", 2, "30.00", "S", kAsisa, 7);
    store->openVisitLines(kVisit);
    // The copy source is opened with its own select and the visit as its parameter, separately
    // from the lines dataset it is copied into.
    fb::DataSet& source = store->IbdFralinAct();
    OpenDataSetSql(source, source.selectSql(), {{QStringLiteral("IDVISITA"), kVisit}});
    fb::DataSet& lines = store->IbdFralin();
    lines.append();
    // Copies every field of the source into the appended row, apart from the key, which is
    // assigned when the row is posted.
    Tdmf::FralinactToFralin(source, lines);
    // CANT is set to -2 so that the copy can be told apart from the source line in the count
    // below.
    lines.setValue(QStringLiteral("CANT"), -2);
    {
        // The post runs inside a unit of work that is committed before the block ends, so the
        // count below reads committed data.
        fb::UnitOfWork unit(dm->mainDatabase());
        lines.post(unit.main());
        unit.commit();
    }
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from fralin where idvisita=? and cant=-2 and codser='CONS' and "
                             "pvp=30 and baremo=3 and tarifa=7 and copagopvp=40 and copagopor=75 and "
                             "facturara='S' and formap=2 and fecha='2026-12-14'"),
              {kVisit}),
        1);
    // Two distinct ids for the visit means that the copy got a new key rather than the source
    // line's key.
    EXPECT_EQ(count(QStringLiteral("select count(distinct id) from fralin where idvisita=?"), {kVisit}), 2);
}

TEST_F(TdmfTest, TheInvoiceListNamesEntityAndInsurerAndMarksOwnBillingAddresses) {
    sql(QStringLiteral(
            "insert into fracab (id, idempresa, idseguro, idvisita, serie, factura, fecha, rect) values "
            "(1, 1, 1, ?, 'A', 1, '2026-12-14', 'N')"),
        {kVisit});
    sql(QStringLiteral(
            "insert into fracab (id, idempresa, idseguro, idvisita, serie, factura, fecha, rect) values "
            "(2, 1, 3, ?, 'A', 2, '2026-12-14', 'N')"),
        {kVisit});
    sql(QStringLiteral(
            "insert into fracab (id, idempresa, idseguro, idvisita, serie, factura, fecha, rect) values "
            "(3, 1, 1, ?, 'A', 3, '2026-12-14', 'N')"),
        {kVisit});
    sql(QStringLiteral("insert into datosfactura (idfra, nombre) values (1, 'EMPRESA PAGADORA SL')"));
    sql(QStringLiteral("insert into datosfactura (idfra, nombre) values (2, 'NO CUENTA')")); // to an insurer

    for (const bool calculate : {false, true}) {
        SCOPED_TRACE(calculate);
        // The SWDATOSFRA mark is worked out only when this switch is on. Otherwise the mark is
        // false for every row.
        store->swCalcularSwDatosfra = calculate;
        store->openVisitInvoices(kVisit);
        fb::DataSet& invoices = store->IbqFracab();
        ASSERT_EQ(invoices.recordCount(), 3);
        // Only invoice 1 is marked. It is billed to insurer 1 and has its own address. Invoice 2
        // also has an address, but it goes to ASISA, and invoice 3 has no address row.
        const bool expected[] = {calculate, false, false};
        for (int row = 0; row < 3; ++row) {
            invoices.moveTo(row);
            EXPECT_EQ(invoices.value("SWDATOSFRA").toBool(), expected[row]) << row;
            EXPECT_EQ(invoices.value("LKNOMEMP").toString(), QStringLiteral("CLINICA SOL"));
            EXPECT_EQ(invoices.value("LKNOMCIA").toString(),
                      row == 1 ? QStringLiteral("ASISA") : QStringLiteral("PRIVADO"));
        }
    }
    store->openBillingAddress(1);
    EXPECT_EQ(store->IbdDatosFra().value("NOMBRE").toString(), QStringLiteral("EMPRESA PAGADORA SL"));
}

TEST_F(TdmfTest, CoPaymentSettingsComeFromTheRateTable) {
    // Tariff 0 takes the insurer's own settings, S and 80. A numbered tariff takes the settings
    // from its tarifas row.
    const CopaymentSettings defaultTable = store->copaymentSettings(kAsisa, 0);
    EXPECT_TRUE(defaultTable.copago);
    EXPECT_EQ(defaultTable.insurerPercent, 80);
    const CopaymentSettings b2 = store->copaymentSettings(kAsisa, 7);
    EXPECT_FALSE(b2.copago);
    const CopaymentSettings b3 = store->copaymentSettings(kAsisa, 8);
    EXPECT_TRUE(b3.copago);
    EXPECT_EQ(b3.insurerPercent, 60);
    // Tariff 99 does not exist, and that case gives no co-payment.
    const CopaymentSettings gone = store->copaymentSettings(kAsisa, 99);
    EXPECT_FALSE(gone.copago);
}

TEST_F(TdmfTest, ListsOfEntitiesAndActivePractitionersByName) {
    sql(QStringLiteral("insert into empresas (id, nombre) values (2, 'AAA CONSULTA')"));
    sql(QStringLiteral("insert into medicos (id, nombre, activo, tipo) values (2, 'DR. ALBA', 'S', 'M')"));
    sql(QStringLiteral("insert into medicos (id, nombre, activo, tipo) values (3, 'DR. VIEJO', '.', 'M')"));
    // DR. VIEJO is left out for not being active (activo is not 'S'), and RECEPCION because its
    // tipo is not 'M'. DRA. PEREZ comes from the fixture and sorts after DR. ALBA.
    sql(QStringLiteral("insert into medicos (id, nombre, activo, tipo) values (4, 'RECEPCION', 'S', 'A')"));
    const auto entities = store->IbqEmpresas();
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities.front().second, QStringLiteral("AAA CONSULTA"));
    const auto practitioners = store->IbqMedActivos();
    ASSERT_EQ(practitioners.size(), 2u);
    EXPECT_EQ(practitioners[0].second, QStringLiteral("DR. ALBA"));
    EXPECT_EQ(practitioners[1].second, QStringLiteral("DRA. PEREZ"));
}

TEST_F(TdmfTest, ARateTableListsItsServicesWithTheirCatalogueNames) {
    // With this row ASISA's default table holds CONS and ECO. They come back in that order, each
    // carrying its catalogue name beside its insurer name.
    price(kAsisa, 0, "ECO", "ECO ASISA", "0.40");
    const std::vector<RateTableService> asisa = store->rateTableServices(kAsisa, 0);
    ASSERT_EQ(asisa.size(), 2u);
    EXPECT_EQ(asisa[0].code, QStringLiteral("CONS"));
    EXPECT_EQ(asisa[0].internalName, QStringLiteral("CONSULTA"));
    EXPECT_EQ(asisa[0].insurerName, QStringLiteral("CONSULTA ASISA"));
    EXPECT_EQ(asisa[0].price, *Money::parse(u"30"));
    EXPECT_EQ(asisa[1].price, *Money::parse(u"0.40"));
    // B2 has only its CONS price, and B3 has no price rows at all, so it gives an empty list.
    EXPECT_EQ(store->rateTableServices(kAsisa, 7).size(), 1u);
    EXPECT_TRUE(store->rateTableServices(kAsisa, 8).empty());
}
