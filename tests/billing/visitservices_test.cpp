// The services panel's rules without its widgets: totals, units, the new line's defaults, pricing
// from the rate tables, the panel's two selects, the invoicing window's lists, the co-payment
// check, and every unit of work left whole when its last step fails.

#include "invoicingfixture.h"

#include "billing/tdmf.h"
#include "billing/visitservices.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"

using namespace pv;

namespace {

// Checks the rules of the services panel through VisitServices, ServiceEntry and free functions,
// without widgets. The first tests need no database: they cover amount text, the totals message
// and the units parser. VisitServicesTest adds a Tdmf and a VisitServices over InvoicingTest's
// database. newEntry sets a visit, starts a new line and builds a ServiceEntry for it, and formOf
// turns an entry's line into the form that save takes. The last tests install Firebird triggers
// that raise an exception on the final insert or delete, then check that no part of that work was
// left written.
TEST(ServicesTotal, AmountsHaveGroupedThousandsAndTwoDecimalsOrNone) {
    // Thousands are grouped with points and decimals follow a comma, and whole amounts drop ",00".
    // For example 123450 cents gives "1.234,50", 6000 gives "60", and 7 gives "0,07".
    const std::pair<qint64, const char*> cases[] = {{6000, "60"},      {123450, "1.234,50"},
                                                    {0, "0"},          {123456789, "1.234.567,89"},
                                                    {-2005, "-20,05"}, {7, "0,07"}};
    for (const auto& [cents, text] : cases)
        EXPECT_EQ(totalAmountText(Money::fromCents(cents)), QString::fromUtf8(text)) << cents;
}

TEST(ServicesTotal, TheMessageHasOneOfThreeShapes) {
    // p1000 is 100050 cents, that is 1.000,50.
    const Money p30 = Money::fromCents(3000), p1000 = Money::fromCents(100050);
    struct Case {
        const char* what;
        std::vector<ServiceAmountRow> rows;
        QString message;
    };
    // Each row holds an entity, a billed-to mark, units and a price. With one group only the total
    // is given: 2 × 30 + 30 = 90. With two groups of one entity, the patient's part is 1.000,50 +
    // 30 = 1.030,50 and the insurer's is 2 × 30 = 60. With several entities each entity and party
    // has its own line. In every shape the total comes last, after a blank line.
    const Case cases[] = {
        {"one group",
         {{"SOL", "S", 2, p30}, {"SOL", "S", 1, p30}},
         QStringLiteral("Importe total de servicios : 90")},
        {"two groups of one entity",
         {{"SOL", "P", 1, p1000}, {"SOL", "S", 2, p30}, {"SOL", "P", 1, p30}},
         QStringLiteral("Importe a facturar al paciente : 1.030,50\nImporte a facturar al seguro : 60\n\n"
                        "Importe total de servicios : 1.090,50")},
        {"several entities",
         {{"SOL", "S", 2, p30}, {"LUNA", "S", 1, p30}, {"SOL", "P", 1, p1000}},
         QStringLiteral("Importe al seguro por SOL : 60\nImporte al seguro por LUNA : 30\n"
                        "Importe al paciente por SOL : 1.000,50\n\nImporte total de servicios : 1.090,50")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(servicesTotalText(c.rows), c.message) << c.what;
}

TEST(ServiceUnits, OnlyWholeNumbersFromOneTo32767) {
    // Spaces around the number are accepted.
    const std::pair<const char*, int> good[] = {{"1", 1}, {" 12 ", 12}, {"32767", 32767}};
    for (const auto& [typed, value] : good)
        EXPECT_EQ(parseUnits(QString::fromUtf8(typed)).value, value) << typed;
    // An empty entry and 0 both ask for the units. A negative number or one above 32767 is out of
    // range. Decimals or words are not whole numbers.
    const std::pair<const char*, const char*> bad[] = {
        {"", "Introduzca las unidades."},
        {"0", "Introduzca las unidades."},
        {"-2", "Las unidades deben estar entre 1 y 32767."},
        {"32768", "Las unidades deben estar entre 1 y 32767."},
        {"1,5", "Las unidades deben ser un número entero, sin decimales."},
        {"dos", "Las unidades deben ser un número entero, sin decimales."}};
    for (const auto& [typed, problem] : bad) {
        const UnitsEntry e = parseUnits(QString::fromUtf8(typed));
        // When there is a problem, no value is given.
        EXPECT_FALSE(e.value) << typed;
        EXPECT_EQ(e.problem, QString::fromUtf8(problem)) << typed;
    }
}

class VisitServicesTest : public pvtest::InvoicingTest {
protected:
    void SetUp() override {
        InvoicingTest::SetUp();
        tdmf = std::make_unique<Tdmf>(*dm);
        // VisitServices is built over tdmf, which is why TearDown releases services first.
        services = std::make_unique<VisitServices>(*dm, *tdmf);
    }
    void TearDown() override {
        services.reset();
        tdmf.reset();
        InvoicingTest::TearDown();
    }
    // Returns the ID of each row in the lines dataset, in the order the rows are held.
    std::vector<int> shownIds() {
        std::vector<int> ids;
        fb::DataSet& l = services->lines();
        for (int r = 0; r < l.recordCount(); ++r)
            ids.push_back(l.record(r).asInt("ID"));
        return ids;
    }
    // The new line must be started before the entry is built. The entry gets the visit's insurer
    // and tariff together with that insurer's payment method.
    std::unique_ptr<ServiceEntry> newEntry(int visit, int insurer, int tariff) {
        services->setVisit(visitOf(visit, insurer, tariff));
        EXPECT_TRUE(services->Nuevo());
        return std::make_unique<ServiceEntry>(
            *dm, *tdmf, ServiceEntryParams{insurer, tariff, services->insurerPaymentMethod(insurer)});
    }
    // The date, code, payment method, practitioner and entity are taken from the entry's line.
    // Units and price are passed as typed text, by default 2 and 30, and the last field is left
    // empty.
    static ServiceEntryForm formOf(ServiceEntry& e, const QString& units = QStringLiteral("2"),
                                   const QString& price = QStringLiteral("30")) {
        fb::DataSet& l = e.line();
        return {l.asDate("FECHA"),   l.asString("CODSER"), units,    price, l.asInt("FORMAP"),
                l.asInt("IDMEDICO"), l.asInt("IDEMPRESA"), QString()};
    }

    std::unique_ptr<Tdmf> tdmf;
    std::unique_ptr<VisitServices> services;
};

TEST_F(VisitServicesTest, TheNewLineTakesTheOnlyEntityTheDefaultOneOrNone) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, bool>> entities; // id, default
        int expected;
    };
    const Case cases[] = {{"one entity", {{4, false}}, 4},
                          {"a default among several", {{4, false}, {5, true}, {6, false}}, 5},
                          {"several, none by default", {{4, false}, {6, false}}, 0}};
    for (const Case& c : cases) {
        // Each case starts with no entities at all, so only the ones that case adds can be chosen.
        sql(QStringLiteral("delete from empresas"));
        for (const auto& [id, predeterminada] : c.entities)
            addEntity(id, QStringLiteral("E%1").arg(id), QString(), predeterminada);
        const int visit = addVisit(kSiete, kB2);
        services->setVisit(visitOf(visit, kSiete, kB2));
        ASSERT_TRUE(services->Nuevo()) << c.what;
        const fb::DataSet& l = services->lines();
        EXPECT_EQ(l.asInt("IDEMPRESA"), c.expected) << c.what;
        EXPECT_EQ(l.asInt("IDVISITA"), visit) << c.what;
        EXPECT_EQ(l.asInt("CANT"), 1) << c.what;
        EXPECT_EQ(l.asInt("IDMEDICO"), kPerez) << c.what;
        EXPECT_EQ(l.asString("FACTURARA"), QStringLiteral("S")) << c.what;
        // The payment method comes from the visit's insurer, not from the line.
        EXPECT_EQ(l.asInt("FORMAP"), 2) << c.what << ": the insurer's payment method";
        EXPECT_EQ(l.asInt("TARIFA"), kB2) << c.what;
        EXPECT_EQ(l.asDate("FECHA"), visitOf(visit, kSiete, kB2).date) << c.what;
        // Cancelling the pending insert lets the next case start a new line on the same dataset.
        services->lines().cancel();
    }
    EXPECT_TRUE(ui->texts().isEmpty());
}

TEST_F(VisitServicesTest, NoNewLineWithoutASavedVisitOrAnEntity) {
    services->setVisit({});
    EXPECT_FALSE(services->Nuevo());
    services->setVisit(visitOf(addVisit(kPrivado, 0), kPrivado, 0));
    EXPECT_FALSE(services->Nuevo());
    // The first message is for the visit that is missing. The second is for the entity that is
    // missing, since this test adds none.
    ASSERT_EQ(ui->texts().size(), 2);
    EXPECT_TRUE(ui->texts()[0].startsWith(
        QStringLiteral("Antes de introducir servicios debe introducir una visita.\n")));
    EXPECT_EQ(ui->texts()[1],
              QStringLiteral("No tiene creada ninguna empresa.\nPara crear una empresa, vaya al "
                             "menú Facturación, Empresas/Profesionales."));
}

TEST_F(VisitServicesTest, LinesArePricedFromTheRateTableOfTheirBilledParty) {
    addSol();
    struct Case {
        const char* what;
        int insurer, tariff;
        std::optional<bool> switchTo; // "Facturar al" changed: true insurer
        std::optional<int> rateTable; // a rate table chosen afterwards
        bool insurerChoosable;
        QString facturara;
        qint64 price;
        int baremo, tarifa, formap;
    };
    // Patient lines carry baremo 1 and formap 1 whatever the visit's insurer is. The default
    // patient price is 40.00, and choosing VIP makes it 45.00. Lines billed to insurer 7 keep its
    // tariff B2 at 30.00 with formap 2. Switching back to the insurer restores all of its values.
    const Case cases[] = {
        {"patient's visit", kPrivado, 0, {}, {}, false, "P", 4000, 1, 0, 1},
        {"patient's visit, rate table VIP chosen", kPrivado, 0, {}, kVip, false, "P", 4500, 1, kVip, 1},
        {"insurer 7, rate table 2", kSiete, kB2, {}, {}, true, "S", 3000, kSiete, kB2, 2},
        {"insurer 7 switched to the patient", kSiete, kB2, false, {}, true, "P", 4000, 1, 0, 1},
        {"switched to the patient and back", kSiete, kB2, true, {}, true, "S", 3000, kSiete, kB2, 2},
    };
    for (const Case& c : cases) {
        auto entry = newEntry(addVisit(c.insurer, c.tariff), c.insurer, c.tariff);
        EXPECT_EQ(entry->insurerChoosable(), c.insurerChoosable) << c.what;
        entry->setCode(QStringLiteral("cons"));
        EXPECT_EQ(entry->priceLine(), PriceResult::Priced) << c.what;
        // A switch always goes to the patient first and, when asked, back to the insurer.
        if (c.switchTo) {
            entry->setBilledTo(false);
            if (*c.switchTo)
                entry->setBilledTo(true);
        }
        if (c.rateTable)
            entry->chooseRateTable(*c.rateTable);
        const fb::DataSet& l = entry->line();
        EXPECT_EQ(l.asString("FACTURARA"), c.facturara) << c.what;
        EXPECT_EQ(l.asMoney("PVP"), Money::fromCents(c.price)) << c.what;
        EXPECT_EQ(l.asInt("BAREMO"), c.baremo) << c.what;
        EXPECT_EQ(l.asInt("TARIFA"), c.tarifa) << c.what;
        EXPECT_EQ(l.asInt("FORMAP"), c.formap) << c.what;
        // Only lines billed to the patient may choose a rate table.
        EXPECT_EQ(entry->rateChooserEnabled(), c.facturara == u"P") << c.what;
        entry->cancel();
    }
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(u'|').toStdString();
}

TEST_F(VisitServicesTest, ACodeWithoutAPriceInTheRateTableIsToldAndCleared) {
    addSol();
    auto entry = newEntry(addVisit(kSiete, kB2), kSiete, kB2);
    // ECO has no price in B2 and NADA does not exist. Both get the same message, and both clear
    // the code.
    for (const char* code : {"ECO", "NADA"}) {
        entry->setCode(QString::fromUtf8(code));
        EXPECT_EQ(entry->priceLine(), PriceResult::NotInRateTable) << code;
        EXPECT_EQ(entry->line().asString("CODSER"), QString()) << code;
    }
    // With the code empty, priceLine returns NoCode and shows nothing. updatePrice below returns
    // NoCode too, and it is the call that shows the last message.
    EXPECT_EQ(entry->priceLine(), PriceResult::NoCode) << "nothing is asked while the code is empty";
    EXPECT_EQ(entry->updatePrice(), PriceResult::NoCode);
    EXPECT_EQ(ui->texts(), QStringList({QStringLiteral("Este servicio no existe o no está en el baremo."),
                                        QStringLiteral("Este servicio no existe o no está en el baremo."),
                                        QStringLiteral("Introduzca el código del servicio.")}));
}

TEST_F(VisitServicesTest, TheRateTableChooserAndThePaymentMethodsFollowTheBilledParty) {
    addSol();
    // A payment method whose tipo is null is still listed for the insurer.
    sql(QStringLiteral("insert into formaspago (id, nombre, tipo) values (4, 'ANTIGUA', null)"));
    auto entry = newEntry(addVisit(kSiete, kB2), kSiete, kB2);
    const auto keys = [](const auto& items) {
        std::vector<int> out;
        for (const auto& [id, name] : items)
            out.push_back(id);
        return out;
    };
    EXPECT_EQ(entry->rateTables().insurer, kSiete);
    EXPECT_EQ(keys(entry->rateTables().items), std::vector<int>({0, kB2}));
    EXPECT_EQ(entry->rateTables().selected, kB2);
    // Sorted by name rather than by id.
    EXPECT_EQ(keys(entry->paymentMethods()), std::vector<int>({4, 3, 2}))
        << "by name: ANTIGUA, TALON, TARJETA";
    entry->setBilledTo(false);
    EXPECT_EQ(entry->rateTables().insurer, kPrivado);
    EXPECT_EQ(keys(entry->rateTables().items), std::vector<int>({0, kVip}));
    // The patient's table has nothing selected, and only payment method 1 is offered.
    EXPECT_FALSE(entry->rateTables().selected) << "none selected: the visit's insurer is not the patient's";
    EXPECT_EQ(keys(entry->paymentMethods()), std::vector<int>({1}));
}

TEST_F(VisitServicesTest, ThePanelShowsTheVisitsPendingLinesOrThePatientsUpToThisVisit) {
    addSol();
    const int older = addVisit(kPrivado, 0);
    const int current = addVisit(kPrivado, 0);
    const int later = addVisit(kPrivado, 0);
    sql(QStringLiteral("insert into pacientes (historia, nombre, appnom) values (2, 'EVA', 'EVA')"));
    const int otherPatient = addVisit(kPrivado, 0, 0, 2);
    const int a = addLine(older, QStringLiteral("P"), 1, 1000);
    const int b = addLine(current, QStringLiteral("P"), 1, 1000);
    // Excluded from every list for being already invoiced.
    addLine(current, QStringLiteral("P"), 1, 1000, kSol, 99); // invoiced
    addLine(later, QStringLiteral("P"), 1, 1000);
    addLine(otherPatient, QStringLiteral("P"), 1, 1000);
    services->setVisit(visitOf(current, kPrivado, 0));
    // By default only the current visit's pending line is shown. With earlier visits on, the older
    // visit's line is added, but the later visit and the other patient stay out.
    EXPECT_EQ(shownIds(), std::vector<int>({b}));
    services->setEarlierVisits(true);
    EXPECT_EQ(shownIds(), std::vector<int>({a, b}));
    // With the last flag set, the scope finds the one entity of those pending lines.
    const InvoicingScope scope{current, kPrivado, 0, kAna, true};
    EXPECT_EQ(invoicingEntities(dm->reading(), scope).size(), 1u);
}

TEST_F(VisitServicesTest, TheInvoicingWindowListsTheEntitiesAndBilledPartiesOfThePendingLines) {
    addSol();
    addEntity(2, QStringLiteral("ALFA"), QStringLiteral("B"));
    addEntity(3, QStringLiteral("ZETA"), QStringLiteral("C"));
    const int visit = addVisit(kSiete, kB2);
    addLine(visit, QStringLiteral("P"), 1, 1000, kSol);
    addLine(visit, QStringLiteral("S"), 1, 1000, kSol);
    addLine(visit, QStringLiteral("S"), 1, 1000, 2);
    // ZETA appears only on an invoiced line, so it is not offered. ALFA sorts before CLINICA SOL.
    addLine(visit, QStringLiteral("P"), 1, 1000, 3, 77); // invoiced
    const InvoicingScope scope{visit, kSiete, kB2, kAna, false};
    const auto entities = invoicingEntities(dm->reading(), scope);
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[0].second, QStringLiteral("ALFA"));
    EXPECT_EQ(entities[1].second, QStringLiteral("CLINICA SOL"));
    struct Case {
        int entity;
        bool patient, insurer;
    };
    // Entity 0 gathers both kinds across all entities, kSol has both, entity 2 has only the
    // insurer, and entity 3 has none because its only line is invoiced.
    for (const Case& c :
         {Case{0, true, true}, Case{kSol, true, true}, Case{2, false, true}, Case{3, false, false}}) {
        const BilledPartyKinds k = billedPartyKinds(dm->reading(), scope, c.entity);
        EXPECT_EQ(k.patient, c.patient) << c.entity;
        EXPECT_EQ(k.insurer, c.insurer) << c.entity;
    }
}

TEST_F(VisitServicesTest, ARateTableWithCopaymentNeedsTheVisitsCopayer) {
    addSol();
    // Turns co-payment on for the tarifas row with id 2.
    sql(QStringLiteral("update tarifas set copago='S' where id=2"));
    const int visit = addVisit(kSiete, kB2);
    addLine(visit, QStringLiteral("S"), 1, 1000);
    services->setVisit(visitOf(visit, kSiete, kB2));
    EXPECT_FALSE(services->mayInvoice());
    EXPECT_EQ(ui->shown().back().text, QStringLiteral("Seleccione el Copago"));
    EXPECT_EQ(ui->shown().back().caption, QStringLiteral("¡ Atención !"));
    // Once the visit names its copayer, invoicing is allowed.
    services->setVisit(visitOf(visit, kSiete, kB2, kPrivado));
    EXPECT_TRUE(services->mayInvoice());
    // The same visit on tariff 0 is allowed even with no copayer.
    services->setVisit(visitOf(visit, kSiete, 0));
    EXPECT_TRUE(services->mayInvoice()) << "the default rate table has no co-payment";
}

TEST_F(VisitServicesTest, ALineSavedOrDeletedIsWholeOrNotAtAllWhenTheLastStepFails) {
    addSol();
    // Firebird needs the exception to exist before the trigger that raises it. Because the trigger
    // fires before both insert and delete, it refuses both saving and deleting lines.
    sql(QStringLiteral("create exception line_refused 'refused'"));
    sql(QStringLiteral("create trigger fralin_refuse for fralin before insert or delete as begin "
                       "exception line_refused; end"));
    const int visit = addVisit(kSiete, kB2);
    auto entry = newEntry(visit, kSiete, kB2);
    entry->setCode(QStringLiteral("CONS"));
    entry->priceLine();
    // The refused insert throws out of save, and no row is left behind.
    EXPECT_THROW(entry->save(formOf(*entry)), fb::Error);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fralin")), 0);
    // The dataset stays in Insert, so what was typed is still there to be saved again.
    EXPECT_EQ(entry->line().state(), fb::DataSetState::Insert) << "what was typed stays";

    // With the trigger inactive the same entry saves. It still holds the 2 units and 30 from the
    // form.
    sql(QStringLiteral("alter trigger fralin_refuse inactive"));
    EXPECT_EQ(entry->save(formOf(*entry)), EntrySave::Saved);
    EXPECT_EQ(count(QStringLiteral(
                  "select count(*) from fralin where cant=2 and pvp=30 and baremo=7 and tarifa=2")),
              1);

    // Reactivated so that the delete fails. The reload picks up the saved line to be deleted.
    sql(QStringLiteral("alter trigger fralin_refuse active"));
    services->reload();
    ui->thenAnswer(Answer::Yes);
    // The confirmation is answered Yes, the delete throws, and the line is still there.
    EXPECT_THROW(services->Borrar(), fb::Error);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fralin")), 1);
    sql(QStringLiteral("drop trigger fralin_refuse"));
    services->reload();
    // No to the confirmation deletes nothing and returns false.
    ui->thenAnswer(Answer::No);
    EXPECT_FALSE(services->Borrar());
    ui->thenAnswer(Answer::Yes);
    EXPECT_TRUE(services->Borrar());
    EXPECT_EQ(count(QStringLiteral("select count(*) from fralin")), 0);
    // The last shown message is the delete confirmation.
    EXPECT_EQ(ui->shown().back().text, QStringLiteral("¿ Seguro que quiere borrar este servicio ?"));
}

TEST_F(VisitServicesTest, AnInvoiceThatFailsAtItsLastStepLeavesNothing) {
    addSol();
    const int visit = addVisit(kSiete, kB2);
    addLine(visit, QStringLiteral("S"), 2, 3000);
    // The trigger refuses every insert into datosfactura. Writing that table is the last step,
    // because the form below asks for its own address.
    sql(QStringLiteral("create exception invoice_refused 'refused'"));
    sql(QStringLiteral("create trigger datosfactura_refuse for datosfactura before insert as begin "
                       "exception invoice_refused; end"));
    addLine(visit, QStringLiteral("P"), 1, 4000);
    InvoicingForm form;
    form.entity = kSol;
    form.toInsurer = false;
    form.date = QDate(2026, 12, 14);
    // With ownAddress set, issuing writes a datosfactura row, which is the insert the trigger
    // refuses.
    form.ownAddress = true;
    form.address = {"luis", "CALLE 1", "", "28001", "MADRID", "MADRID", "x1"};
    // The failure is reported as false with a message rather than thrown.
    EXPECT_FALSE(issueVisitInvoice(*dm, *tdmf, {visit, kSiete, kB2, kAna, false}, form, -1));
    EXPECT_TRUE(
        ui->texts().back().startsWith(QStringLiteral("Ha ocurrido un error al emitir la factura.\n")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fracab")), 0);
    // Neither an invoice header nor any line marked with an invoice is left, so every step before
    // the last was undone.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fralin where idfra<>0")), 0);
}

} // namespace
