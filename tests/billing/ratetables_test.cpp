// The rate-table store without screens: the one price look-up, the lists the windows choose from,
// a table's rows read and saved, rate tables created, renamed and deleted, copied onto others and
// increased; each write one unit that leaves nothing behind when its last step fails.

#include "billingfixture.h"

#include "billing/ratetablestore.h"
#include "platform/fb/error.h"

#include <optional>

using namespace pv;

namespace pvtest {
namespace {

// Services, insurers with named rate tables and prices:
//   PRIVADO (1): default CONS 40, ECO with no price; ESPECIAL (7) CONS 35.
//   ASISA (2): default CONS 30 "CONSULTA ASISA" "A1" (co-payment 50), ECO 50, BIO 20.
//   SANITAS (3): default CONS 12 (co-payment 70), BIO 0 with a name, RX 9.
//   MAPFRE (4): default CONS 20, ECO 33.33; T2 (2) CONS 20; T1 (8) with no prices.
//   ADESLAS (5): default CONS 25; T3 (3) without CONS.
class RateTablesTest : public BillingTest {
protected:
    // Insurer ids, equal to the ids SetUp writes into seguros; tests pass them to the store and
    // also spell them out in raw SQL (cia=3, cia=4), so the two must stay in step.
    static constexpr int kAsisa = 2, kSanitas = 3, kMapfre = 4, kAdeslas = 5;
    // Rate-table ids as inserted into tarifas; 0 has no tarifas row of its own and is every
    // insurer's default table, which the store lists as 0 PREDETERMINADO even for SANITAS, which
    // has no named tables.
    static constexpr int kT2 = 2, kT3 = 3, kEspecial = 7, kT1 = 8;

    // Services go in first because price rows name them by code, then insurers and rate tables
    // with explicit ids, then the price rows described above the class.
    void SetUp() override {
        BillingTest::SetUp();
        const char* services[][2] = {
            {"CONS", "CONSULTA"}, {"ECO", "ECOGRAFIA"}, {"BIO", "BIOPSIA"}, {"RX", "RADIOGRAFIA"}};
        // Pre-incremented, so the four services get ids 1 to 4 in array order.
        int id = 0;
        for (const auto& s : services)
            sql(QStringLiteral("insert into servicios (id, codigo, nombre) values (?, ?, ?)"),
                {++id, QString::fromUtf8(s[0]), QString::fromUtf8(s[1])});
        sql(QStringLiteral("insert into seguros (id, nombre) values (2, 'ASISA')"));
        sql(QStringLiteral("insert into seguros (id, nombre) values (3, 'SANITAS')"));
        sql(QStringLiteral("insert into seguros (id, nombre) values (4, 'MAPFRE')"));
        sql(QStringLiteral("insert into seguros (id, nombre) values (5, 'ADESLAS')"));
        // Puts the generator at the highest id written by hand.
        sql(QStringLiteral("set generator IDSEGUROS to 5"));
        sql(QStringLiteral("insert into tarifas (id, cia, nombre) values (2, 4, 'T2')"));
        sql(QStringLiteral("insert into tarifas (id, cia, nombre) values (3, 5, 'T3')"));
        sql(QStringLiteral("insert into tarifas (id, cia, nombre) values (7, 1, 'ESPECIAL')"));
        sql(QStringLiteral("insert into tarifas (id, cia, nombre) values (8, 4, 'T1')"));
        // With the generator at 8, the tests expect the next rate table created through the store
        // to get id 9, as in "9 NUEVA TARIFA".
        sql(QStringLiteral("set generator IDTARIFAS to 8"));
        price(kPrivado, 0, "CONS", "40");
        // A null QVariant stores a row with no price; ratePrice reports such a row as Money(), not
        // nullopt.
        price(kPrivado, 0, "ECO", {});
        price(kPrivado, kEspecial, "CONS", "35");
        price(kAsisa, 0, "CONS", "30", "CONSULTA ASISA", "A1", 50);
        price(kAsisa, 0, "ECO", "50");
        price(kAsisa, 0, "BIO", "20");
        price(kSanitas, 0, "CONS", "12", {}, {}, 70);
        price(kSanitas, 0, "BIO", "0", "BIOPSIA SANITAS");
        price(kSanitas, 0, "RX", "9");
        price(kMapfre, 0, "CONS", "20");
        price(kMapfre, 0, "ECO", "33.33");
        price(kMapfre, kT2, "CONS", "20");
        price(kAdeslas, 0, "CONS", "25");
    }

    // Each row takes its id from the IDSERVICIOCIA generator; a non-null price is bound as its
    // text, so "33.33" reaches the column as written, and a null one stays null.
    void price(int cia, int tarifa, const char* code, const QVariant& precio, const QVariant& nombre = {},
               const QVariant& codigoExt = {}, const QVariant& porcentaje = {}) {
        sql(QStringLiteral("insert into serviciocia (id, cia, tarifa, codigo, nombre, codigoext, precio, "
                           "porcentaje) values (gen_id(IDSERVICIOCIA, 1), ?, ?, ?, ?, ?, ?, ?)"),
            {cia, tarifa, QString::fromUtf8(code), nombre, codigoExt,
             precio.isNull() ? QVariant() : QVariant(precio.toString()), porcentaje});
    }
    // A table's stored rows as another workstation sees them: "code|name|code ext|price|percentage".
    QStringList stored(int cia, int tarifa) {
        // A fresh attachment and transaction on each call, so tests can read the table before and
        // after a store write and compare the two lists.
        fb::Attachment other = fb::Attachment::attach(run.PathDb);
        fb::Transaction tr(other);
        QStringList out;
        for (const auto& row :
             fb::queryRows(tr,
                           QStringLiteral("select codigo, nombre, codigoext, precio, porcentaje "
                                          "from serviciocia where cia=? and tarifa=? "
                                          "order by codigo"),
                           {cia, tarifa}))
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(fb::value::toString(row[0]), fb::value::toString(row[1]),
                            fb::value::toString(row[2]),
                            row[3].isNull() ? QStringLiteral("-") : fb::value::toMoney(row[3]).toString(),
                            row[4].isNull() ? QStringLiteral("-") : fb::value::toString(row[4]));
        return out;
    }
    // The store's order puts the default first, then named tables by name: for MAPFRE "8 T1" comes
    // before "2 T2", and for ADESLAS "9 NUEVA TARIFA" comes after PREDETERMINADO.
    QStringList tableNames(int cia) {
        QStringList names;
        for (const RateChoice& c : store().rateTables(cia))
            names << QStringLiteral("%1 %2").arg(c.key).arg(c.name);
        return names;
    }
    // Created on first use and then reused, so every call in one test goes through the same store
    // object.
    RateTableStore& store() {
        if (!store_)
            store_ = std::make_unique<RateTableStore>(*dm);
        return *store_;
    }
    // Matches the code exactly; a missing code records a failure and returns the first row so the
    // test can go on, so rows must not be empty.
    static RateRow& rowOf(std::vector<RateRow>& rows, const char* code) {
        for (RateRow& row : rows)
            if (row.codser == QLatin1String(code))
                return row;
        ADD_FAILURE() << code;
        return rows.front();
    }
    // A before-trigger raises the refused exception whenever the condition holds, so a test can
    // make one chosen step of a store write fail; the exception and trigger names are fixed, so a
    // test may call this only once.
    void refuse(const char* table, const char* event, const char* condition = "1=1") {
        sql(QStringLiteral("create exception refused 'refused'"));
        sql(QStringLiteral(
                "create trigger refuse for %1 before %2 as begin if (%3) then exception refused; end")
                .arg(QLatin1String(table), QLatin1String(event), QLatin1String(condition)));
    }
    // Empty when nothing was shown; tests compare the message of the last dialog.
    QString lastText() const { return ui->texts().isEmpty() ? QString() : ui->texts().last(); }

    std::unique_ptr<RateTableStore> store_;
};

// Each case looks in one table only: a service missing from a named table gives nullopt even when
// the default has it, a row with a null price gives Money(), and the code must match exactly, so
// "cons" finds nothing.
TEST_F(RateTablesTest, APriceComesOnlyFromItsOwnRateTable) {
    const struct {
        int insurer;
        int tariff;
        const char* code;
        std::optional<Money> price;
    } cases[] = {
        {kAdeslas, 0, "CONS", Money::fromCents(2500)},
        {kAdeslas, kT3, "CONS", std::nullopt}, // not in the tariff: the default table is not consulted
        {kPrivado, 0, "CONS", Money::fromCents(4000)},
        {kPrivado, kEspecial, "CONS", Money::fromCents(3500)},
        {kPrivado, kEspecial, "ECO", std::nullopt},
        {kPrivado, 0, "ECO", Money()}, // in the table with no price
        {kMapfre, kT1, "CONS", std::nullopt},
        {kAdeslas, 0, "ECO", std::nullopt}, // nor are the patient's prices
        {kAsisa, 0, "cons", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ratePrice(dm->reading(), c.insurer, c.tariff, QString::fromUtf8(c.code)), c.price)
            << c.insurer << "/" << c.tariff << " " << c.code;
}

TEST_F(RateTablesTest, TheListsOfInsurersAndRateTables) {
    // A tarifas row for insurer 0 with id 0; none of the lists below may show it, neither as a
    // named table nor as a second default.
    sql(QStringLiteral(
        "insert into tarifas (id, cia, nombre) values (0, 0, 'PRIVADOS')")); // left by old upgrades
    EXPECT_EQ(tableNames(kMapfre), (QStringList{"0 PREDETERMINADO", "8 T1", "2 T2"}));
    EXPECT_EQ(tableNames(kSanitas), (QStringList{"0 PREDETERMINADO"}));
    QStringList all;
    // Expected order is by insurer name, the default first and then named tables by name; a named
    // table's caption joins insurer and table with " - ", while the default shows the insurer
    // alone.
    for (const RateTableRef& t : store().allRateTables())
        all << QStringLiteral("%1/%2 %3").arg(t.insurer).arg(t.tariff).arg(t.caption);
    EXPECT_EQ(all,
              (QStringList{"5/0 ADESLAS", "5/3 ADESLAS - T3", "2/0 ASISA", "4/0 MAPFRE", "4/8 MAPFRE - T1",
                           "4/2 MAPFRE - T2", "1/0 PRIVADO", "1/7 PRIVADO - ESPECIAL", "3/0 SANITAS"}));
    QStringList insurers;
    // PRIVADO is listed although SetUp writes no seguros row for it, so its row comes from
    // BillingTest.
    for (const RateChoice& c : store().insurers())
        insurers << c.name;
    EXPECT_EQ(insurers, (QStringList{"ADESLAS", "ASISA", "MAPFRE", "PRIVADO", "SANITAS"}));
}

TEST_F(RateTablesTest, TheRowsAreEveryServiceOrThoseWithData) {
    const auto codes = [this](RateFilter filter) {
        QStringList out;
        for (const RateRow& row : store().loadRows(kSanitas, 0, filter).rows)
            out << row.codser + (row.stored ? QStringLiteral("*") : QString());
        return out;
    };
    // By internal name: BIOPSIA, CONSULTA, ECOGRAFIA, RADIOGRAFIA.
    EXPECT_EQ(codes(RateFilter::Todos), (QStringList{"BIO*", "CONS*", "ECO", "RX*"}));
    EXPECT_EQ(codes(RateFilter::ConDatos), (QStringList{"BIO*", "CONS*", "RX*"}));
    // Index 1 is CONS in the order above; besides the table's price and percentage, the row
    // carries the service's own name in nomgen.
    const RateRow cons = store().loadRows(kSanitas, 0, RateFilter::Todos).rows.at(1);
    EXPECT_EQ(cons.nomgen, QStringLiteral("CONSULTA"));
    EXPECT_EQ(cons.pvp, Money::fromCents(1200));
    EXPECT_EQ(cons.porcentaje, 70);
}

// A row is stored only while it keeps a non-zero price, a name or a code; BIO, priced 0, is
// dropped once its only data, the name, is blanked.
TEST_F(RateTablesTest, SavingStoresTheRowsWithDataAndCarriesTheirPercentages) {
    const RateTableRows loaded = store().loadRows(kSanitas, 0, RateFilter::Todos);
    std::vector<RateRow> rows = loaded.rows;
    rowOf(rows, "ECO").pvp = Money::fromCents(40);       // a price alone is kept
    rowOf(rows, "CONS").pvp = Money::fromCents(1500);    // its percentage goes with it
    rowOf(rows, "BIO").nomcom = QStringLiteral("   ");   // nothing left: not stored
    rowOf(rows, "RX").codigo = QStringLiteral(" RX-1 "); // trimmed
    EXPECT_EQ(store().save(loaded, rows), RateSave::Saved);
    // Rows come back ordered by code: CONS keeps percentage 70 with its new price, ECO is new, RX
    // keeps price 9 and gets the trimmed external code.
    EXPECT_EQ(stored(kSanitas, 0), (QStringList{"CONS|||15.00|70", "ECO|||0.40|-", "RX||RX-1|9.00|-"}));
    EXPECT_TRUE(ui->texts().isEmpty()) << lastText().toStdString();

    // A row that keeps a price 0 and no name or code is not stored either.
    const RateTableRows again = store().loadRows(kSanitas, 0, RateFilter::ConDatos);
    rows = again.rows;
    rowOf(rows, "ECO").pvp = Money();
    EXPECT_EQ(store().save(again, rows), RateSave::Saved);
    EXPECT_EQ(stored(kSanitas, 0), (QStringList{"CONS|||15.00|70", "RX||RX-1|9.00|-"}));
}

TEST_F(RateTablesTest, ARowThatCannotBeStoredIsRefusedBeforeAnythingIsWritten) {
    const QStringList before = stored(kSanitas, 0);
    const RateTableRows loaded = store().loadRows(kSanitas, 0, RateFilter::Todos);
    std::vector<RateRow> rows = loaded.rows;
    // 100000000 cents is 1000000.00, one cent over 999999.99.
    rowOf(rows, "ECO").pvp = Money::fromCents(100000000);
    // 21 letters, one more than the limit the message names.
    rowOf(rows, "RX").codigo = QString(21, u'X');
    // Every bad row is checked before any write: both problems come in one message, in code order,
    // and the table is as before.
    EXPECT_EQ(store().save(loaded, rows), RateSave::NotSaved);
    EXPECT_EQ(lastText(),
              QStringLiteral("No se han guardado los cambios:\n\nECO ECOGRAFIA: el precio no puede pasar de "
                             "999999,99.\nRX RADIOGRAFIA: el código del seguro no puede pasar de 20 "
                             "letras."));
    EXPECT_EQ(stored(kSanitas, 0), before);
}

// Each case changes CONS to 13.00 in memory, then changes the table directly before saving: a
// change to another service is merged with no question, while one to the same service asks, No
// keeping the other change and saving nothing, Yes returning Reload without writing.
TEST_F(RateTablesTest, ChangesMadeElsewhereMeanwhileAreKeptOrReported) {
    const struct {
        const char* name;
        const char* theirs;
        std::optional<Answer> answer;
        RateSave outcome;
        QStringList stored;
    } cases[] = {
        {"another service",
         "update serviciocia set precio=10 where cia=3 and codigo='RX'",
         std::nullopt,
         RateSave::Saved,
         {"BIO|BIOPSIA SANITAS||0.00|-", "CONS|||13.00|70", "RX|||10.00|-"}},
        {"the same service",
         "update serviciocia set precio=14 where cia=3 and codigo='CONS'",
         Answer::No,
         RateSave::NotSaved,
         {"BIO|BIOPSIA SANITAS||0.00|-", "CONS|||14.00|70", "RX|||9.00|-"}},
        {"the same service, read again",
         "delete from serviciocia where cia=3 and codigo='CONS'",
         Answer::Yes,
         RateSave::Reload,
         {"BIO|BIOPSIA SANITAS||0.00|-", "RX|||9.00|-"}},
    };
    // Each case rebuilds SANITAS's three rows, so no case sees another's changes.
    for (const auto& c : cases) {
        sql(QStringLiteral("delete from serviciocia where cia=3"));
        price(kSanitas, 0, "CONS", "12", {}, {}, 70);
        price(kSanitas, 0, "BIO", "0", "BIOPSIA SANITAS");
        price(kSanitas, 0, "RX", "9");
        ui->clear();
        const RateTableRows loaded = store().loadRows(kSanitas, 0, RateFilter::Todos);
        std::vector<RateRow> rows = loaded.rows;
        rowOf(rows, "CONS").pvp = Money::fromCents(1300);
        // Runs after loadRows and before save, so save meets a table that differs from what was
        // loaded.
        sql(QString::fromUtf8(c.theirs));
        // Only the cases that touch CONS expect the question, so only they get an answer.
        if (c.answer)
            ui->thenAnswer(*c.answer);
        EXPECT_EQ(store().save(loaded, rows), c.outcome) << c.name;
        EXPECT_EQ(stored(kSanitas, 0), c.stored) << c.name;
        if (c.answer)
            EXPECT_TRUE(lastText().startsWith(QStringLiteral("Otro puesto ha cambiado en este baremo")))
                << c.name;
        else
            EXPECT_TRUE(ui->texts().isEmpty()) << c.name;
    }
}

TEST_F(RateTablesTest, ARateTableDeletedElsewhereIsNotSavedBack) {
    // T2 of MAPFRE holds only CONS, so ECO would be a new row there.
    const RateTableRows loaded = store().loadRows(kMapfre, kT2, RateFilter::Todos);
    std::vector<RateRow> rows = loaded.rows;
    rowOf(rows, "ECO").pvp = Money::fromCents(700);
    sql(QStringLiteral("delete from serviciocia where cia=4 and tarifa=2"));
    sql(QStringLiteral("delete from tarifas where id=2"));
    // With the tarifas row gone, save refuses and writes no price, so the table stays empty
    // instead of coming back with ECO.
    EXPECT_EQ(store().save(loaded, rows), RateSave::NotSaved);
    EXPECT_EQ(lastText(), QStringLiteral("Otro puesto ha borrado este baremo.\n\nNo se ha guardado nada."));
    EXPECT_TRUE(stored(kMapfre, kT2).isEmpty());
}

TEST_F(RateTablesTest, ASaveThatFailsAtItsLastStepWritesNothing) {
    const QStringList before = stored(kSanitas, 0);
    // RX is not edited, yet its insert is refused, so save writes unchanged stored rows too.
    refuse("serviciocia", "insert", "new.codigo='RX'"); // the last row written
    const RateTableRows loaded = store().loadRows(kSanitas, 0, RateFilter::Todos);
    std::vector<RateRow> rows = loaded.rows;
    rowOf(rows, "ECO").pvp = Money::fromCents(40);
    // The error reaches the caller as fb::Error, and the ECO row written before RX is undone with
    // the rest.
    EXPECT_THROW(store().save(loaded, rows), fb::Error);
    EXPECT_EQ(stored(kSanitas, 0), before);
}

TEST_F(RateTablesTest, NewRenamedAndDeletedRateTables) {
    // Shown when the name is asked for; cases that end at the name prompt expect it as the last
    // text.
    const QString kPrompt = QStringLiteral("Introduzca el nombre");
    // The cases run in order on ADESLAS, each starting from the state the one before left: "new"
    // makes id 9, later cases rename T3 to T4 and finally delete 9.
    const struct {
        const char* name;
        std::function<void()> act;
        QStringList tables; // of ADESLAS afterwards
        QString says;
    } cases[] = {
        {"new",
         [&] {
             // Surrounding spaces are trimmed and the name upper-cased, giving NUEVA TARIFA.
             ui->thenInput(QStringLiteral(" nueva tarifa "));
             store().createRateTable(kAdeslas, "ADESLAS");
         },
         {"0 PREDETERMINADO", "9 NUEVA TARIFA", "3 T3"},
         kPrompt},
        {"new, cancelled",
         [&] {
             // No input creates nothing; the prompt is still the last text shown.
             ui->thenInput(std::nullopt);
             store().createRateTable(kAdeslas, "ADESLAS");
         },
         {"0 PREDETERMINADO", "9 NUEVA TARIFA", "3 T3"},
         kPrompt},
        {"new, reserved",
         [&] {
             // The reserved name is refused whatever its case.
             ui->thenInput(QStringLiteral("predeterminado"));
             store().createRateTable(kAdeslas, "ADESLAS");
         },
         {"0 PREDETERMINADO", "9 NUEVA TARIFA", "3 T3"},
         QStringLiteral("El baremo PREDETERMINADO está reservado. Seleccione otro.")},
        {"new, no insurer",
         [&] { store().createRateTable(0, QString()); },
         {"0 PREDETERMINADO", "9 NUEVA TARIFA", "3 T3"},
         QStringLiteral("Seleccione un seguro.")},
        {"rename",
         [&] {
             ui->thenInput(QStringLiteral("t4"));
             store().renameRateTable(kAdeslas, kT3, "T3");
         },
         {"0 PREDETERMINADO", "9 NUEVA TARIFA", "3 T4"},
         kPrompt},
        {"rename, unchanged",
         [&] {
             // The same name as the current one leaves everything as it was.
             ui->thenInput(QStringLiteral("T4"));
             store().renameRateTable(kAdeslas, kT3, "T4");
         },
         {"0 PREDETERMINADO", "9 NUEVA TARIFA", "3 T4"},
         kPrompt},
        {"rename, reserved",
         [&] {
             ui->thenInput(QStringLiteral("PREDETERMINADO"));
             store().renameRateTable(kAdeslas, kT3, "T4");
         },
         {"0 PREDETERMINADO", "9 NUEVA TARIFA", "3 T4"},
         QStringLiteral("El baremo PREDETERMINADO está reservado. Seleccione otro.")},
        {"rename, the default",
         [&] { store().renameRateTable(kAdeslas, 0, "PREDETERMINADO"); },
         {"0 PREDETERMINADO", "9 NUEVA TARIFA", "3 T4"},
         QStringLiteral("El baremo PREDETERMINADO no se puede editar.")},
        {"rename, renamed elsewhere",
         [&] {
             // The current name passed, T3, no longer matches the stored T4, so the rename is
             // refused as a change made elsewhere.
             ui->thenInput(QStringLiteral("T5"));
             store().renameRateTable(kAdeslas, kT3, "T3");
         },
         {"0 PREDETERMINADO", "9 NUEVA TARIFA", "3 T4"},
         QStringLiteral(
             "Otro puesto ha cambiado estos mismos datos mientras usted los tenía abiertos.\n\nNo se "
             "ha hecho nada.")},
        {"delete, the default",
         [&] { store().deleteRateTable(kAdeslas, 0, "PREDETERMINADO"); },
         {"0 PREDETERMINADO", "9 NUEVA TARIFA", "3 T4"},
         QStringLiteral("El baremo PREDETERMINADO no se puede eliminar.")},
        {"delete, not confirmed",
         [&] {
             // Answering No to the confirmation leaves table 9 in the list.
             ui->thenAnswer(Answer::No);
             store().deleteRateTable(kAdeslas, 9, "NUEVA TARIFA");
         },
         {"0 PREDETERMINADO", "9 NUEVA TARIFA", "3 T4"},
         QStringLiteral("¿ Seguro que quiere eliminar el baremo NUEVA TARIFA ?")},
        {"delete",
         [&] {
             ui->thenAnswer(Answer::Yes);
             store().deleteRateTable(kAdeslas, 9, "NUEVA TARIFA");
         },
         {"0 PREDETERMINADO", "3 T4"},
         QStringLiteral("¿ Seguro que quiere eliminar el baremo NUEVA TARIFA ?")},
    };
    // Each case also checks that every reply set up for it was consumed, so a case that asks one
    // question too few or too many fails.
    for (const auto& c : cases) {
        ui->clear();
        c.act();
        EXPECT_EQ(tableNames(kAdeslas), c.tables) << c.name;
        EXPECT_EQ(lastText(), c.says) << c.name;
        EXPECT_TRUE(ui->scriptFinished()) << c.name;
    }
}

TEST_F(RateTablesTest, ANewRateTableBelongsToItsInsurerWithNoCoPayment) {
    ui->thenInput(QStringLiteral("nueva"));
    // The new table's id comes back; the prompt's caption names the insurer, and the row stores
    // the insurer as cia with porcentaje 0.
    const std::optional<int> id = store().createRateTable(kAdeslas, QStringLiteral("ADESLAS"));
    ASSERT_TRUE(id);
    EXPECT_EQ(ui->shown().at(0).caption, QStringLiteral("Nuevo baremo de ADESLAS"));
    EXPECT_EQ(
        committed(QStringLiteral("select cia || '|' || nombre || '|' || porcentaje from tarifas where id=?"),
                  {*id})
            .toString(),
        QStringLiteral("5|NUEVA|0"));
}

TEST_F(RateTablesTest, DeletingARateTableTakesItsPricesAndLeavesTheLinesThatNameIt) {
    // An invoice line naming MAPFRE (baremo 4) and its table 2; deleting the table must keep this
    // line.
    sql(QStringLiteral(
        "insert into fralin (id, idfra, idvisita, codser, cant, pvp, idmedico, idempresa, baremo, "
        "tarifa) values (1, 0, 1, 'CONS', 1, 20, 1, 1, 4, 2)"));
    ui->thenAnswer(Answer::Yes);
    EXPECT_TRUE(store().deleteRateTable(kMapfre, kT2, QStringLiteral("T2")));
    EXPECT_TRUE(stored(kMapfre, kT2).isEmpty());
    EXPECT_EQ(stored(kMapfre, 0).size(), 2) << "the default table is untouched";
    EXPECT_EQ(count(QStringLiteral("select count(*) from fralin where baremo=4 and tarifa=2")), 1);
}

TEST_F(RateTablesTest, ADeletionThatFailsAtItsLastStepLeavesTheRateTable) {
    // Every delete on tarifas is refused; the price rows deleted before it come back, so both the
    // price and the list are as before.
    refuse("tarifas", "delete");
    ui->thenAnswer(Answer::Yes);
    EXPECT_THROW(store().deleteRateTable(kMapfre, kT2, QStringLiteral("T2")), fb::Error);
    EXPECT_EQ(stored(kMapfre, kT2), QStringList{"CONS|||20.00|-"});
    EXPECT_EQ(tableNames(kMapfre), (QStringList{"0 PREDETERMINADO", "8 T1", "2 T2"}));
}

TEST_F(RateTablesTest, CopyValidationCollectsEveryMissingChoice) {
    const RateTableRef asisa{kAsisa, 0, QStringLiteral("ASISA")};
    const RateTableRef sanitas{kSanitas, 0, QStringLiteral("SANITAS")};
    const QString noOrigin = QStringLiteral("Seleccione el baremo que desea copiar.");
    const QString noDestination = QStringLiteral("Seleccione por lo menos un seguro de destino.");
    const QString noData = QStringLiteral("Seleccione alguno de los datos que hay que copiar.");
    const QString noExisting = QStringLiteral("Seleccione que hacer si un valor ya existe.");
    const QString noExtra =
        QStringLiteral("Seleccione que hacer con los datos que están en destino y no en origen.");
    // Problems come all at once in a fixed order: origin, destination, data, existing, extra. With
    // origin and destination set and all three flags false, the data choice is the only problem;
    // RateCopy{} reports four problems but not that one.
    const struct {
        RateCopy copy;
        QStringList problems;
    } cases[] = {
        {RateCopy{}, {noOrigin, noDestination, noExisting, noExtra}},
        {RateCopy{asisa, {sanitas}, false, false, false, WhenExisting::Conservar, WhenExtra::Eliminar},
         {noData}},
        {RateCopy{asisa, {sanitas}, false, false, true, std::nullopt, WhenExtra::Conservar}, {noExisting}},
        {RateCopy{std::nullopt, {sanitas}, true, true, true, WhenExisting::Reemplazar, std::nullopt},
         {noOrigin, noExtra}},
        {RateCopy{asisa, {sanitas}, false, true, false, WhenExisting::Reemplazar, WhenExtra::Conservar}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rateCopyProblems(c.copy), c.problems) << c.problems.join(u'|').toStdString();

    // The store says them in one message, before any question, and writes nothing.
    const QStringList before = stored(kSanitas, 0);
    // The problems are shown as one Info message joined by newlines, copy returns false, and no
    // confirmation is asked.
    EXPECT_FALSE(store().copy(cases[0].copy));
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("Info"));
    EXPECT_EQ(ui->shown()[0].text, cases[0].problems.join(u'\n'));
    EXPECT_EQ(stored(kSanitas, 0), before);
}

// The expected rows show that the first flag copies names, the second external codes and the third
// prices, and that percentages are never copied: CONS keeps 70, not ASISA's 50.
TEST_F(RateTablesTest, CopyingKeepsOrReplacesAndKeepsOrDeletes) {
    const RateTableRef asisa{kAsisa, 0, QStringLiteral("ASISA")};
    const RateTableRef sanitas{kSanitas, 0, QStringLiteral("SANITAS")};
    // SANITAS before: BIO 0 "BIOPSIA SANITAS", CONS 12 (70), RX 9. ASISA: BIO 20, CONS 30 with name and
    // code, ECO 50.
    const struct {
        const char* name;
        RateCopy copy;
        QStringList sanitas;
    } cases[] = {
        {"keep, keep",
         {asisa, {sanitas}, true, true, true, WhenExisting::Conservar, WhenExtra::Conservar},
         {"BIO|BIOPSIA SANITAS||20.00|-", "CONS|CONSULTA ASISA|A1|12.00|70", "ECO|||50.00|-", "RX|||9.00|-"}},
        {"replace, delete",
         {asisa, {sanitas}, true, true, true, WhenExisting::Reemplazar, WhenExtra::Eliminar},
         {"BIO|||20.00|-", "CONS|CONSULTA ASISA|A1|30.00|70", "ECO|||50.00|-"}},
        {"prices only, replace",
         {asisa, {sanitas}, false, false, true, WhenExisting::Reemplazar, WhenExtra::Conservar},
         {"BIO|BIOPSIA SANITAS||20.00|-", "CONS|||30.00|70", "ECO|||50.00|-", "RX|||9.00|-"}},
        {"names only",
         {asisa, {sanitas}, true, false, false, WhenExisting::Conservar, WhenExtra::Conservar},
         {"BIO|BIOPSIA SANITAS||0.00|-", "CONS|CONSULTA ASISA||12.00|70", "ECO|||0.00|-", "RX|||9.00|-"}},
    };
    // Each case restores SANITAS and gives one Yes, so each copy starts from the same destination.
    for (const auto& c : cases) {
        sql(QStringLiteral("delete from serviciocia where cia=3"));
        price(kSanitas, 0, "CONS", "12", {}, {}, 70);
        price(kSanitas, 0, "BIO", "0", "BIOPSIA SANITAS");
        price(kSanitas, 0, "RX", "9");
        ui->clear();
        ui->thenAnswer(Answer::Yes);
        std::vector<std::pair<int, int>> steps;
        EXPECT_TRUE(store().copy(c.copy, [&](int done, int total) { steps.emplace_back(done, total); }))
            << c.name;
        EXPECT_EQ(stored(kSanitas, 0), c.sanitas) << c.name;
        EXPECT_EQ(ui->texts(),
                  (QStringList{"¿ Seguro que quiere copiar el baremo seleccionado ?", "Copia terminada."}))
            << c.name;
        // One step per ASISA row, 3 in all; with Eliminar the test expects 6. The last report must
        // be total of total.
        const int total = c.copy.extra == WhenExtra::Eliminar ? 6 : 3;
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.back(), std::make_pair(total, total)) << c.name;
    }
    EXPECT_EQ(stored(kAsisa, 0).size(), 3) << "the origin is untouched";
}

TEST_F(RateTablesTest, ACopyGoesToEveryDestinationOnceAndNotWhenUnconfirmed) {
    const RateTableRef origin{kMapfre, 0, QStringLiteral("MAPFRE")};
    const RateTableRef t1{kMapfre, kT1, QStringLiteral("MAPFRE - T1")};
    const RateTableRef t3{kAdeslas, kT3, QStringLiteral("ADESLAS - T3")};
    // t1 appears twice and the origin is among the destinations; all of them end with exactly the
    // origin's two rows, and the origin is unchanged.
    RateCopy copy{
        origin, {t1, t3, t1, origin}, true, true, true, WhenExisting::Reemplazar, WhenExtra::Conservar};
    // Answering No leaves T1 without rows, and copy returns false.
    ui->thenAnswer(Answer::No);
    EXPECT_FALSE(store().copy(copy));
    EXPECT_TRUE(stored(kMapfre, kT1).isEmpty());
    ui->thenAnswer(Answer::Yes);
    EXPECT_TRUE(store().copy(copy));
    const QStringList expected{"CONS|||20.00|-", "ECO|||33.33|-"};
    EXPECT_EQ(stored(kMapfre, kT1), expected);
    EXPECT_EQ(stored(kAdeslas, kT3), expected);
    EXPECT_EQ(stored(kMapfre, 0), expected);
}

TEST_F(RateTablesTest, ACopyThatFailsAtItsLastStepWritesNothing) {
    const QStringList sanitas = stored(kSanitas, 0), t2 = stored(kMapfre, kT2);
    refuse("serviciocia", "delete"); // the deletion of what the origin lacks, in the last destination
    ui->thenAnswer(Answer::Yes);
    // MAPFRE T2 holds only CONS, which ASISA also has, so SANITAS's RX is the first row the origin
    // lacks; the throw must also undo what was already copied into T2.
    RateCopy copy{RateTableRef{kAsisa, 0, QStringLiteral("ASISA")},
                  {RateTableRef{kMapfre, kT2, QStringLiteral("MAPFRE - T2")},
                   RateTableRef{kSanitas, 0, QStringLiteral("SANITAS")}},
                  true,
                  true,
                  true,
                  WhenExisting::Reemplazar,
                  WhenExtra::Eliminar};
    EXPECT_THROW(store().copy(copy), fb::Error);
    EXPECT_EQ(stored(kSanitas, 0), sanitas);
    EXPECT_EQ(stored(kMapfre, kT2), t2);
}

TEST_F(RateTablesTest, IncreasedPricesAreExactToTheCent) {
    const struct {
        const char* price;
        const char* percent;
        const char* result;
    } cases[] = {
        {"20.00", "10", "22.00"},  {"33.33", "3", "34.33"},     {"20.00", "-10", "18.00"},
        {"0.05", "10", "0.06"}, // 0.055 to even
        {"0.15", "10", "0.16"}, // 0.165 to even
        {"10.00", "2.5", "10.25"}, {"99.99", "-99.99", "0.01"}, {"0.00", "50", "0.00"},
    };
    // The percent is parsed as Money, so "2.5" is 250 cents; 33.33 plus 3 % is 34.3299, giving
    // 34.33, and 99.99 less 99.99 % is 0.009999, giving 0.01.
    for (const auto& c : cases)
        EXPECT_EQ(increasedPrice(*Money::parse(QString::fromUtf8(c.price)),
                                 *Money::parse(QString::fromUtf8(c.percent)))
                      .toString(),
                  QString::fromUtf8(c.result))
            << c.price << " " << c.percent;
    // The percent is held in cents: 1000 shows as 10, 250 as 2,5 with a decimal comma and no
    // trailing zero, -325 as -3,25.
    EXPECT_EQ(percentText(Money::fromCents(1000)), QStringLiteral("10"));
    EXPECT_EQ(percentText(Money::fromCents(250)), QStringLiteral("2,5"));
    EXPECT_EQ(percentText(Money::fromCents(-325)), QStringLiteral("-3,25"));
}

TEST_F(RateTablesTest, IncreasingChangesEachTickedTableOnce) {
    const RateTableRef mapfre{kMapfre, 0, QStringLiteral("MAPFRE")};
    const RateTableRef t2{kMapfre, kT2, QStringLiteral("MAPFRE - T2")};
    ui->thenAnswer(Answer::Yes);
    // MAPFRE's default is ticked twice but rises only once: CONS goes from 20 to 22.00, not 24.20,
    // and ECO from 33.33 to 36.663, kept as 36.66.
    EXPECT_TRUE(store().increase({mapfre, t2, mapfre}, Money::fromCents(1000)));
    EXPECT_EQ(ui->texts(), (QStringList{"¿ Seguro que quiere aumentar un 10 % los baremos seleccionados ?",
                                        "Proceso terminado."}));
    EXPECT_EQ(stored(kMapfre, 0), (QStringList{"CONS|||22.00|-", "ECO|||36.66|-"}));
    EXPECT_EQ(stored(kMapfre, kT2), QStringList{"CONS|||22.00|-"});
    EXPECT_EQ(stored(kAdeslas, 0), QStringList{"CONS|||25.00|-"}) << "tables not ticked are untouched";

    ui->clear();
    ui->thenAnswer(Answer::Yes);
    // Less 10 % of 22.00 gives 19.80.
    EXPECT_TRUE(store().increase({t2}, Money::fromCents(-1000)));
    EXPECT_EQ(stored(kMapfre, kT2), QStringList{"CONS|||19.80|-"}) << "a negative percentage lowers";
}

TEST_F(RateTablesTest, AnIncreaseIsRefusedBeforeTheQuestionOrWhenAPriceWouldNotFit) {
    const RateTableRef mapfre{kMapfre, 0, QStringLiteral("MAPFRE")};
    const struct {
        std::vector<RateTableRef> tables;
        Money percent;
        QString says;
    } cases[] = {
        {{mapfre}, Money(), QStringLiteral("No ha introducido un porcentaje.")},
        {{}, Money::fromCents(1000), QStringLiteral("No ha seleccionado ningún seguro.")},
        {{}, Money(), QStringLiteral("No ha introducido un porcentaje.\nNo ha seleccionado ningún seguro.")},
        {{mapfre},
         Money::fromCents(-10000),
         QStringLiteral(
             "Un porcentaje de -100 % o menos dejaría los precios a cero o en negativo. Introduzca un "
             "porcentaje mayor que -100.")},
        {{mapfre},
         Money::fromCents(-20000),
         QStringLiteral(
             "Un porcentaje de -100 % o menos dejaría los precios a cero o en negativo. Introduzca un "
             "porcentaje mayor que -100.")},
    };
    // These cases fail before the question: texts holds only the problem, both lines joined by
    // newline when both apply; -10000 cents is exactly -100 %, refused like anything lower.
    for (const auto& c : cases) {
        ui->clear();
        EXPECT_FALSE(store().increase(c.tables, c.percent));
        EXPECT_EQ(ui->texts(), QStringList{c.says});
    }
    // 999000 plus 10 % is 1098900, over 999999.99, so after the Yes the whole increase is refused,
    // CONS included.
    sql(QStringLiteral("update serviciocia set precio=999000 where cia=4 and tarifa=0 and codigo='ECO'"));
    ui->clear();
    ui->thenAnswer(Answer::Yes);
    EXPECT_FALSE(store().increase({mapfre}, Money::fromCents(1000)));
    EXPECT_EQ(lastText(), QStringLiteral("Estos precios pasarían de 999999,99, el mayor precio que se puede "
                                         "guardar:\nMAPFRE, ECO\n\nNo se ha aumentado ningún precio."));
    EXPECT_EQ(stored(kMapfre, 0), (QStringList{"CONS|||20.00|-", "ECO|||999000.00|-"}));
}

TEST_F(RateTablesTest, AnIncreaseThatFailsAtItsLastStepWritesNothing) {
    // Only updates of MAPFRE T2, the second table, are refused; the ADESLAS price updated before
    // it must be undone too.
    refuse("serviciocia", "update", "new.cia=4 and new.tarifa=2"); // the last table ticked
    ui->thenAnswer(Answer::Yes);
    EXPECT_THROW(store().increase({RateTableRef{kAdeslas, 0, QStringLiteral("ADESLAS")},
                                   RateTableRef{kMapfre, kT2, QStringLiteral("MAPFRE - T2")}},
                                  Money::fromCents(1000)),
                 fb::Error);
    EXPECT_EQ(stored(kAdeslas, 0), QStringList{"CONS|||25.00|-"});
    EXPECT_EQ(stored(kMapfre, kT2), QStringList{"CONS|||20.00|-"});
}

} // namespace
} // namespace pvtest
