// The insurers store on a real database: the list with its document counts, the deletion guards
// and their texts, what a deletion takes with it over both databases (and leaves when its last
// step fails), saving a name and an empty warning period, and the agenda colour.

#include "billingfixture.h"

#include "billing/insurerstore.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"

#include <optional>
#include <tuple>

using namespace pv;

namespace {

// Each test starts from ASISA (id 2, with a 7-day warning period, two patients and one price) and
// MAPFRE (id 3, with colour 255 and prices on tariffs 0 and 7). PRIVADO, which is not inserted
// here, is in the list as kPrivado. The generator at 3 makes the next insurer id 4.
class InsurerStoreTest : public pvtest::BillingTest {
protected:
    static constexpr int kAsisa = 2;
    static constexpr int kMapfre = 3;

    void SetUp() override {
        BillingTest::SetUp();
        sql(QStringLiteral("insert into seguros (id, nombre, formap, agdias) values (2, 'ASISA', 2, 7)"));
        sql(QStringLiteral("insert into seguros (id, nombre, formap, agcolor) values (3, 'MAPFRE', 3, 255)"));
        sql(QStringLiteral("set generator IDSEGUROS to 3"));
        sql(QStringLiteral("insert into pacientes (historia, nombre, seguro) values (1, 'ANA', 2)"));
        sql(QStringLiteral("insert into pacientes (historia, nombre, seguro) values (2, 'LUIS', 2)"));
        sql(QStringLiteral(
            "insert into serviciocia (id, cia, tarifa, codigo, precio) values (1, 2, 0, 'C1', 30)"));
        sql(QStringLiteral(
            "insert into serviciocia (id, cia, tarifa, codigo, precio) values (2, 3, 0, 'C1', 35)"));
        sql(QStringLiteral(
            "insert into serviciocia (id, cia, tarifa, codigo, precio) values (3, 3, 7, 'C2', 40)"));
        // Documents 1–3 are of type 'SEG', and document 4 is an 'EMP' one with the same owner
        // number as MAPFRE, so tests can tell an insurer's documents from an entity's.
        for (const auto& [id, tipo, owner] : {std::tuple{1, "SEG", kMapfre}, std::tuple{2, "SEG", kMapfre},
                                              std::tuple{3, "SEG", kAsisa}, std::tuple{4, "EMP", kMapfre}})
            sqlDocuments(QStringLiteral(
                             "insert into documentos (id, tipo, idtipo1, archivo) values (?, ?, ?, 'a.pdf')"),
                         {id, QString::fromLatin1(tipo), owner});
        // The store is created only after every row is in place, so its list reads them all.
        store = std::make_unique<InsurerStore>(*dm);
    }
    void TearDown() override {
        // The store is dropped before the base teardown.
        store.reset();
        BillingTest::TearDown();
    }

    // Being a void helper, its ASSERT ends only this helper on failure, not the calling test.
    void select(int id) { ASSERT_TRUE(store->seguros().locate(QStringLiteral("ID"), id)) << id; }
    // Documents of an owner, as another workstation sees them.
    int documents(const char* tipo, int owner) {
        // A separate attachment and transaction on the documents database see only what has been
        // committed there, as another workstation would.
        fb::Attachment db = fb::Attachment::attach(run.PathDbDoc);
        fb::Transaction tr(db);
        return fb::queryValue(tr,
                              QStringLiteral("select count(*) from documentos where tipo=? and idtipo1=?"),
                              {QString::fromLatin1(tipo), owner})
            .toInt();
    }
    // The count helper returns the first value of its query, so it also serves to read a single
    // column such as agdias or formap.
    int insurers(int id) { return count(QStringLiteral("select count(*) from seguros where id=?"), {id}); }
    int prices(int insurer) {
        return count(QStringLiteral("select count(*) from serviciocia where cia=?"), {insurer});
    }

    std::unique_ptr<InsurerStore> store;
};

TEST_F(InsurerStoreTest, TheListIsByNameWithTheDocumentsOfEachInsurer) {
    fb::DataSet& s = store->seguros();
    s.fetchAll();
    QStringList names;
    for (int r = 0; r < s.recordCount(); ++r)
        names << s.record(r).asString("NOMBRE");
    // The names come back sorted: ASISA, MAPFRE, PRIVADO.
    EXPECT_EQ(names, (QStringList{"ASISA", "MAPFRE", "PRIVADO"}));
    EXPECT_EQ(store->documentCount(kMapfre), 2)
        << "an entity's document of the same number is not the insurer's";
    EXPECT_EQ(store->documentCount(kAsisa), 1);
    EXPECT_EQ(store->documentCount(kPrivado), 0);
    // Payment methods are ordered by name, not id: CONTADO 1, TALON 3, TARJETA SEGURO 2.
    EXPECT_EQ(store->paymentMethods(),
              (std::vector<std::pair<int, QString>>{{1, "CONTADO"}, {3, "TALON"}, {2, "TARJETA SEGURO"}}));
}

TEST_F(InsurerStoreTest, DeletionGuardsAndTheirTexts) {
    // Each case runs Borrar on one insurer and checks the single message shown, whether it was
    // deleted and that any scripted answer was used up. PRIVADO is refused outright, ASISA because
    // two patients use it, and MAPFRE is asked about and then either kept or deleted.
    struct Case {
        int insurer;
        std::optional<Answer> answer; // to the question, when it is asked
        QString caption;
        QString text;
        bool deleted;
    };
    const Case cases[] = {
        {kPrivado, std::nullopt, QStringLiteral("Atención"),
         QStringLiteral("El seguro de PRIVADOS no se puede borrar."), false},
        {kAsisa, std::nullopt, QStringLiteral("Info"),
         QStringLiteral("Hay 2 pacientes que utilizan este seguro") + lineBreak() +
             QStringLiteral("y por lo tanto no se puede eliminar."),
         false},
        {kMapfre, Answer::No, QStringLiteral("¡ Atención !"),
         QStringLiteral("¿ Seguro que quiere borrar el seguro MAPFRE ?"), false},
        {kMapfre, Answer::Yes, QStringLiteral("¡ Atención !"),
         QStringLiteral("¿ Seguro que quiere borrar el seguro MAPFRE ?"), true},
    };
    for (const Case& c : cases) {
        // Clearing before each case makes the size check count only this case's message.
        ui->clear();
        select(c.insurer);
        if (c.answer)
            ui->thenAnswer(*c.answer);
        EXPECT_EQ(store->Borrar(), c.deleted) << c.text.toStdString();
        ASSERT_EQ(ui->shown().size(), 1u) << c.text.toStdString();
        EXPECT_EQ(ui->shown()[0].caption, c.caption);
        EXPECT_EQ(ui->shown()[0].text, c.text);
        EXPECT_EQ(insurers(c.insurer), c.deleted ? 0 : 1) << c.text.toStdString();
        EXPECT_TRUE(ui->scriptFinished());
    }
}

// Deleting MAPFRE removes its two prices on both tariffs and its two 'SEG' documents. It leaves
// the 'EMP' document with the same owner number, and everything of ASISA's.
TEST_F(InsurerStoreTest, ADeletionTakesTheInsurersDocumentsAndPricesAndNothingElse) {
    // The shared list is checked to hold MAPFRE first, so that its absence afterwards shows the
    // list was read again.
    EXPECT_TRUE(dm->IbqSeguros().locate(QStringLiteral("ID"), kMapfre));
    select(kMapfre);
    ui->thenAnswer(Answer::Yes);
    ASSERT_TRUE(store->Borrar());
    EXPECT_EQ(insurers(kMapfre), 0);
    EXPECT_EQ(prices(kMapfre), 0) << "every rate table of the insurer";
    EXPECT_EQ(documents("SEG", kMapfre), 0);
    EXPECT_EQ(documents("EMP", kMapfre), 1);
    EXPECT_EQ(documents("SEG", kAsisa), 1);
    EXPECT_EQ(prices(kAsisa), 1);
    EXPECT_FALSE(store->seguros().locate(QStringLiteral("ID"), kMapfre));
    EXPECT_EQ(store->documentCount(kMapfre), 0);
    EXPECT_FALSE(dm->IbqSeguros().locate(QStringLiteral("ID"), kMapfre)) << "the shared list is read again";
}

TEST_F(InsurerStoreTest, AFailureAtTheLastStepOfADeletionLeavesDocumentsAndPrices) {
    // A before-delete trigger that raises an exception makes the insurer's own delete the failing
    // step.
    sql(QStringLiteral("create exception insurer_refused 'No se borra'"));
    sql(QStringLiteral(
        "create trigger seguros_refuse for seguros before delete as begin exception insurer_refused; end"));
    select(kMapfre);
    ui->thenAnswer(Answer::Yes);
    // The error reaches the caller, and the prices and the documents in the other database are
    // both still there.
    EXPECT_THROW(store->Borrar(), fb::Error);
    EXPECT_EQ(insurers(kMapfre), 1);
    EXPECT_EQ(prices(kMapfre), 2);
    EXPECT_EQ(documents("SEG", kMapfre), 2);
    EXPECT_EQ(store->seguros().asInt("ID"), kMapfre) << "and it stays in the list";

    // With the trigger gone, the same selection deletes everything, documents included.
    sql(QStringLiteral("drop trigger seguros_refuse"));
    ui->thenAnswer(Answer::Yes);
    EXPECT_TRUE(store->Borrar()) << "tried again, it goes through whole";
    EXPECT_EQ(documents("SEG", kMapfre), 0);
}

// A name of only spaces is refused with a message; nothing is inserted (the three rows include
// PRIVADO) and the record stays in insert.
TEST_F(InsurerStoreTest, SavingTrimsTheNameAndStoresAnEmptyWarningPeriodAsZero) {
    fb::DataSet& s = store->seguros();
    store->Nuevo();
    EXPECT_TRUE(store->isNew());
    s.setValue(QStringLiteral("NOMBRE"), QStringLiteral("   "));
    EXPECT_FALSE(store->Guardar());
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("¡ Atención !"));
    EXPECT_EQ(ui->shown()[0].text, QStringLiteral("Debe introducir un nombre de seguro"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from seguros")), 3);
    EXPECT_TRUE(store->isNew()) << "still being entered";

    // The surrounding spaces are trimmed, and with no warning period set, 0 is stored.
    s.setValue(QStringLiteral("NOMBRE"), QStringLiteral("  SANITAS  "));
    s.setValue(QStringLiteral("FORMAP"), 3);
    ASSERT_TRUE(store->Guardar());
    EXPECT_EQ(committed(QStringLiteral("select nombre from seguros where id=4")).toString(),
              QStringLiteral("SANITAS"));
    EXPECT_EQ(count(QStringLiteral("select agdias from seguros where id=4")), 0);
    EXPECT_EQ(count(QStringLiteral("select formap from seguros where id=4")), 3);
    EXPECT_EQ(s.asInt("ID"), 4) << "the list is read again and stands on the new insurer";
    // Row 3 is the fourth in name order: ASISA, MAPFRE, PRIVADO, SANITAS.
    EXPECT_EQ(s.currentRow(), 3);
    EXPECT_TRUE(dm->IbqSeguros().locate(QStringLiteral("ID"), 4));

    // Emptied on an insurer that had one, the warning period is again stored as 0.
    select(kAsisa);
    // ASISA had 7 days; setting a null value and saving stores 0 again.
    s.edit();
    s.setValue(QStringLiteral("AGDIAS"), QVariant());
    ASSERT_TRUE(store->Guardar());
    EXPECT_EQ(count(QStringLiteral("select agdias from seguros where id=?"), {kAsisa}), 0);
}

// A before-insert trigger makes the save fail at the insert itself. The exception reaches the
// caller, and the record stays new with its typed name.
TEST_F(InsurerStoreTest, AFailureAtTheLastStepOfASaveKeepsWhatWasTyped) {
    sql(QStringLiteral("create exception insurer_refused 'No se guarda'"));
    sql(QStringLiteral(
        "create trigger seguros_refuse for seguros before insert as begin exception insurer_refused; end"));
    store->Nuevo();
    store->seguros().setValue(QStringLiteral("NOMBRE"), QStringLiteral("SANITAS"));
    EXPECT_THROW(store->Guardar(), fb::Error);
    EXPECT_EQ(count(QStringLiteral("select count(*) from seguros")), 3);
    EXPECT_TRUE(store->isNew());
    EXPECT_EQ(store->seguros().asString("NOMBRE"), QStringLiteral("SANITAS"));
}

TEST_F(InsurerStoreTest, TheColoursAnInsurerCanHave) {
    struct Case {
        QVariant stored;
        std::int32_t painted;
    };
    // Values from 1 to 0xFFFFFF are painted as stored; null, 0, negatives and anything above
    // 0xFFFFFF give the default colour.
    const Case cases[] = {
        {QVariant(), kDefaultInsurerColour},
        {0, kDefaultInsurerColour},
        {255, 255},
        {0xFFFFFF, 0xFFFFFF},
        {-1, kDefaultInsurerColour},
        {0x1000000, kDefaultInsurerColour},
        {0x1FFFFFFF, kDefaultInsurerColour}, // "no colour"
    };
    for (const Case& c : cases)
        EXPECT_EQ(insurerColour(c.stored), c.painted) << c.stored.toString().toStdString();
}

TEST_F(InsurerStoreTest, ThePickedColourIsStoredAtOnceAndTheDefaultAsZero) {
    const QString stored = QStringLiteral("select agcolor from seguros where id=?");
    select(kAsisa);
    EXPECT_EQ(store->agendaColour(), kDefaultInsurerColour);
    // The picked colour is written at once and the dataset returns to Browse, so nothing is left
    // pending.
    ASSERT_TRUE(store->setAgendaColour(0x563412));
    EXPECT_EQ(count(stored, {kAsisa}), 0x563412);
    EXPECT_EQ(store->agendaColour(), 0x563412);
    EXPECT_EQ(store->seguros().state(), fb::DataSetState::Browse);

    // Colours outside 0 to 0xFFFFFF are refused and leave the stored value as it was.
    for (const qint64 refused : {qint64(-1), qint64(0x1000000), qint64(0x1FFFFFFF)}) {
        EXPECT_FALSE(store->setAgendaColour(refused)) << refused;
        EXPECT_EQ(count(stored, {kAsisa}), 0x563412) << refused;
    }

    // Resetting stores 0, which reads back as the default colour; none of these steps shows a
    // message.
    ASSERT_TRUE(store->resetAgendaColour());
    EXPECT_EQ(count(stored, {kAsisa}), 0);
    EXPECT_EQ(store->agendaColour(), kDefaultInsurerColour);
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(u'|').toStdString();
}

} // namespace
