// The services store without screens: the list's search (bound, so quotes and wildcards are plain
// text) and its orders, the letter look-up, the editor's checks, the deletion guards and the one
// unit that deletes, and the prices of a service in every rate table, read and saved.

#include "billingfixture.h"

#include "billing/servicestore.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"

#include <functional>
#include <utility>

using namespace pv;

namespace pvtest {
namespace {

// Services, insurers with rate tables and prices of the service "C'1" in them: ASISA's default
// table (with a co-payment percentage), its table B2 (a row with neither price, name nor code), the
// patient's price, and a price of another service.
class ServicesTest : public BillingTest {
protected:
    // Exercises ServiceStore directly on the fixture's data module, with no window. It covers
    // listing and searching services, the letter look-up, creating and renaming through Nuevo and
    // Guardar, deleting through Borrar, and reading and saving one service's prices across all
    // rate tables. Each test starts from the rows inserted in SetUp, with the store already
    // loaded. Results are checked through the store's dataset, the scripted ui's messages, and
    // committed rows read over a second attachment. Some tests add Firebird triggers that raise
    // exceptions so a step fails. Others change rows between a read and a save, as another
    // workstation would.
    static constexpr int kAsisa = 2;
    static constexpr int kSanitas = 3;
    // Ids of the two rate tables inserted below. Rate table 0 in a price row means the insurer's
    // default table.
    static constexpr int kB2 = 10;
    static constexpr int kA1 = 11;

    // The service names hold a quote, a percent sign and an underscore, so the search can be
    // checked for treating them as plain text. The codes are inserted out of name order.
    void SetUp() override {
        BillingTest::SetUp();
        const struct {
            int id;
            const char* code;
            const char* name;
        } services[] = {{1, "CONS", "CONSULTA"},  {2, "ECO", "ECOGRAFIA"}, {3, "BIO", "BIOPSIA"},
                        {4, "D50", "DOSIS 50%"},  {5, "D5", "DOSIS 5 MG"}, {6, "OB", "O'BRIEN"},
                        {7, "C'1", "CURA_RAPIDA"}};
        for (const auto& s : services)
            sql(QStringLiteral("insert into servicios (id, codigo, nombre) values (?, ?, ?)"),
                {s.id, QString::fromUtf8(s.code), QString::fromUtf8(s.name)});
        // Sets the generator to the last id, so a service created by the store gets 8.
        sql(QStringLiteral("set generator IDSERVICIOS to 7"));
        sql(QStringLiteral("insert into seguros (id, nombre, porcentaje) values (2, 'ASISA', 90)"));
        sql(QStringLiteral("insert into seguros (id, nombre) values (3, 'SANITAS')"));
        sql(QStringLiteral("insert into tarifas (id, cia, nombre) values (10, 2, 'B2')"));
        sql(QStringLiteral("insert into tarifas (id, cia, nombre) values (11, 2, 'A1')"));
        addPrice(1, kAsisa, 0, QStringLiteral("C'1"), QStringLiteral("CURA ASISA"), QStringLiteral("AS-1"),
                 QStringLiteral("30.00"), 50);
        // B2's row has price 0 and an empty name and code, so it is stored but has no data.
        addPrice(2, kAsisa, kB2, QStringLiteral("C'1"), QString(), QString(), QStringLiteral("0"), 80);
        // An empty QVariant binds null, which storedPrices shows as "-".
        addPrice(3, kPrivado, 0, QStringLiteral("C'1"), QString(), QString(), QStringLiteral("45.00"), {});
        addPrice(4, kSanitas, 0, QStringLiteral("CONS"), QStringLiteral("X"), QStringLiteral("Y"),
                 QStringLiteral("99.00"), {});
        sql(QStringLiteral("set generator IDSERVICIOCIA to 4"));
        // Built after the data and reloaded, so the list starts complete, in name order.
        store = std::make_unique<ServiceStore>(*dm);
        store->reload();
    }
    void TearDown() override {
        // The store is released before the base fixture tears down the data module it was built
        // on.
        store.reset();
        BillingTest::TearDown();
    }

    void addPrice(int id, int cia, int tarifa, const QString& code, const QString& nombre,
                  const QString& codigoExt, const QString& precio, const QVariant& porcentaje) {
        sql(QStringLiteral("insert into serviciocia (id, cia, tarifa, codigo, nombre, codigoext, precio, "
                           "porcentaje) values (?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, cia, tarifa, code, nombre, codigoExt, precio, porcentaje});
    }
    // idfra is the invoice. In these tests 0 marks a line not yet invoiced, which the deletion
    // messages count as a pending visit; any other id counts as an invoice.
    void addLine(int id, const QString& code, int invoice) {
        sql(QStringLiteral("insert into fralin (id, idfra, idvisita, codser, cant, pvp, idmedico, idempresa) "
                           "values (?, ?, 1, ?, 1, 10, 1, 1)"),
            {id, invoice, code});
    }
    // A column of the listed services, in the list's order.
    QStringList listed(const char* field = "NOMBRE") {
        fb::DataSet& s = store->servicios();
        s.fetchAll();
        QStringList values;
        for (int row = 0; row < s.recordCount(); ++row)
            values << s.valueAt(row, s.fieldIndex(QLatin1String(field))).toString();
        return values;
    }
    QString current(const char* field = "NOMBRE") { return store->servicios().asString(field); }
    // The stored prices of a service, "insurer/tariff name|code|price|percentage", as others see them.
    QStringList storedPrices(const QString& code) {
        // A separate attachment with its own transaction, so only committed rows are read, not
        // unfinished work on the store's connection.
        fb::Attachment other = fb::Attachment::attach(run.PathDb);
        fb::Transaction tr(other);
        QStringList out;
        // Rows come in insurer order, then rate table order, each as e.g. "2/0 CURA
        // ASISA|AS-1|30.00|50", with "-" for a null percentage.
        for (const auto& row : fb::queryRows(tr,
                                             QStringLiteral("select cia, tarifa, nombre, codigoext, precio, "
                                                            "porcentaje from serviciocia where codigo=? "
                                                            "order by cia, tarifa"),
                                             {code}))
            out << QStringLiteral("%1/%2 %3|%4|%5|%6")
                       .arg(fb::value::toString(row[0]), fb::value::toString(row[1]),
                            fb::value::toString(row[2]), fb::value::toString(row[3]),
                            fb::value::toMoney(row[4]).toString(),
                            row[5].isNull() ? QStringLiteral("-") : fb::value::toString(row[5]));
        return out;
    }
    bool serviceExists(const QString& code) {
        return count(QStringLiteral("select count(*) from servicios where codigo=?"), {code}) == 1;
    }
    // On a missing caption the failure is recorded and the first row is returned, so the test can
    // go on. rows must not be empty.
    static ServicePriceRow& rowOf(std::vector<ServicePriceRow>& rows, const QString& caption) {
        for (ServicePriceRow& row : rows)
            if (row.caption == caption)
                return row;
        ADD_FAILURE() << caption.toStdString();
        return rows.front();
    }

    std::unique_ptr<ServiceStore> store;
};

// Answers like the scripted service, but lets another workstation act while a question is open.
class MeanwhileUi : public ScriptedUi {
public:
    std::function<void()> meanwhile;
    // The callback runs once, at the first question, before its answer is given. exchange clears
    // it first, so later questions do not run it again.
    Answer ask(MessageKind kind, const QString& caption, const QString& text,
               const std::vector<Answer>& buttons, Answer defaultAnswer) override {
        if (meanwhile)
            std::exchange(meanwhile, nullptr)();
        return ScriptedUi::ask(kind, caption, text, buttons, defaultAnswer);
    }
};

TEST_F(ServicesTest, TheSearchFindsItsTextLiterallyInTheName) {
    const struct {
        const char* text;
        QStringList names;
    } cases[] = {
        {"", {"BIOPSIA", "CONSULTA", "CURA_RAPIDA", "DOSIS 5 MG", "DOSIS 50%", "ECOGRAFIA", "O'BRIEN"}},
        {"50%", {"DOSIS 50%"}},
        {"%", {"DOSIS 50%"}},
        {"'", {"O'BRIEN"}},
        {"_", {"CURA_RAPIDA"}},
        {"dosis", {"DOSIS 5 MG", "DOSIS 50%"}},
        {"' or 1=1 --", {}},
    };
    // An empty text lists all seven by name. "%", "_" and the quote match only names that contain
    // them, the match ignores case ("dosis" finds DOSIS), and the injection text finds nothing.
    for (const auto& c : cases) {
        store->setSearch(QString::fromUtf8(c.text));
        store->reload();
        EXPECT_EQ(listed(), c.names) << c.text;
    }
}

TEST_F(ServicesTest, TheListIsOrderedOnlyByItsTwoColumns) {
    EXPECT_EQ(store->order(), QStringLiteral("NOMBRE"));
    // Only the exact column names NOMBRE and CODIGO are accepted. Anything else, lowercase
    // included, is refused and leaves the order as it was.
    ASSERT_TRUE(store->setOrder(QStringLiteral("CODIGO")));
    store->reload();
    // C'1 sorts between BIO and CONS, and D5 before D50.
    EXPECT_EQ(listed("CODIGO"), (QStringList{"BIO", "C'1", "CONS", "D5", "D50", "ECO", "OB"}));
    for (const char* refused : {"nombre", "ID", "NOMBRE DESC", "CODIGO; drop table servicios", ""}) {
        EXPECT_FALSE(store->setOrder(QString::fromUtf8(refused))) << refused;
        EXPECT_EQ(store->order(), QStringLiteral("CODIGO"));
    }
    // The SQL builder falls back to ordering by name for any order it does not accept. With a
    // search it adds the bound :BUSCAR parameter, never the text itself.
    EXPECT_EQ(serviceListSql(false, QStringLiteral("1; delete from servicios")),
              QStringLiteral("select * from servicios order by nombre"));
    EXPECT_EQ(serviceListSql(true, QStringLiteral("CODIGO")),
              QStringLiteral("select * from servicios where nombre containing :BUSCAR order by codigo"));
}

TEST_F(ServicesTest, ALetterMovesToTheFirstServiceWhoseNameStartsWithIt) {
    EXPECT_TRUE(store->locateLetter(u'D'));
    EXPECT_EQ(current(), QStringLiteral("DOSIS 5 MG"));
    // Failed look-ups return false and leave the current row where it was.
    EXPECT_FALSE(store->locateLetter(u'Z'));
    EXPECT_FALSE(store->locateLetter(u'd')) << "the look-up tells capitals apart";
    EXPECT_EQ(current(), QStringLiteral("DOSIS 5 MG"));
    // In code order the first C name is the one with the first code.
    store->setOrder(QStringLiteral("CODIGO"));
    store->reload();
    EXPECT_TRUE(store->locateLetter(u'C'));
    EXPECT_EQ(current(), QStringLiteral("CURA_RAPIDA"));
}

TEST_F(ServicesTest, TheEditorChecksTheCodeAndTheNameBeforeSaving) {
    const struct {
        const char* code;
        const char* name;
        ServiceSave outcome;
        QString message;
    } refused[] = {
        {"", "RADIOGRAFIA", ServiceSave::CodeProblem,
         QStringLiteral("Debe introducir un código de servicio.")},
        {"  ", "RADIOGRAFIA", ServiceSave::CodeProblem,
         QStringLiteral("Debe introducir un código de servicio.")},
        {"cons", "RADIOGRAFIA", ServiceSave::CodeProblem,
         QStringLiteral("Este codigo ya existe en el servicio\nCONSULTA")},
        {"RX", " ", ServiceSave::NameProblem, QStringLiteral("Debe introducir un nombre.")},
    };
    // Each refused case keeps the new record open, shows one warning and is cancelled before the
    // next. The code is checked trimmed and in capitals, so "  " counts as empty and "cons"
    // duplicates CONS.
    for (const auto& c : refused) {
        ui->clear();
        ASSERT_TRUE(store->Nuevo());
        store->servicios().setValue(QStringLiteral("CODIGO"), QString::fromUtf8(c.code));
        store->servicios().setValue(QStringLiteral("NOMBRE"), QString::fromUtf8(c.name));
        EXPECT_EQ(store->Guardar(), c.outcome) << c.code;
        EXPECT_EQ(ui->texts(), QStringList{c.message}) << c.code;
        EXPECT_EQ(ui->shown().front().caption, QStringLiteral("¡ Atención !"));
        EXPECT_TRUE(store->isNew()) << "what was typed stays";
        store->Cancelar();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from servicios")), 7);

    ui->clear();
    store->setOrder(QStringLiteral("CODIGO"));
    store->reload();
    store->Nuevo();
    // Both fields are trimmed and capitalised, accented letters included: " rx " is stored as RX
    // and "radiografía" as RADIOGRAFÍA.
    store->servicios().setValue(QStringLiteral("CODIGO"), QStringLiteral(" rx "));
    store->servicios().setValue(QStringLiteral("NOMBRE"), QStringLiteral("radiografía"));
    EXPECT_EQ(store->Guardar(), ServiceSave::Saved);
    EXPECT_TRUE(ui->texts().isEmpty());
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from servicios where codigo='RX' and nombre='RADIOGRAFÍA'")),
        1);
    // After saving, the list is read again in code order, and the new service becomes current.
    EXPECT_EQ(listed("CODIGO").last(), QStringLiteral("RX")) << "the list is read again in its order";
    EXPECT_EQ(current("CODIGO"), QStringLiteral("RX"));

    // An existing service changes its name only.
    ASSERT_TRUE(store->reloadForEdit());
    store->servicios().edit();
    store->servicios().setValue(QStringLiteral("NOMBRE"), QStringLiteral("rx de torax"));
    EXPECT_EQ(store->Guardar(), ServiceSave::Saved);
    EXPECT_EQ(committed(QStringLiteral("select nombre from servicios where codigo='RX'")).toString(),
              QStringLiteral("RX DE TORAX"));
}

TEST_F(ServicesTest, DeletionGuards) {
    // CONS is on two invoices and one pending line, ECO only on a pending line, BIO on none.
    addLine(1, QStringLiteral("CONS"), 5);
    addLine(2, QStringLiteral("CONS"), 6);
    addLine(3, QStringLiteral("CONS"), 0);
    addLine(4, QStringLiteral("ECO"), 0);
    const QString question =
        QStringLiteral("Se borrará este servicio de todos los seguros.\n¿ Desea borrar este servicio ?");
    // Invoiced lines block the deletion with a message and no question, so that case queues no
    // answer. Pending lines add a warning before the question. Without lines only the question is
    // asked, and only Yes deletes.
    const struct {
        const char* code;
        std::optional<Answer> answer;
        QString text;
        bool deleted;
    } cases[] = {
        {"CONS", std::nullopt,
         QStringLiteral("Este servicio aparece en 2 facturas\ny por lo tanto no se puede borrar"), false},
        {"ECO", Answer::No,
         QStringLiteral(
             "Este servicio aparece sin facturar en 1 visitas.\nSe borrarán también esos servicios sin "
             "facturar.\n\n") +
             question,
         false},
        {"BIO", Answer::No, question, false},
        {"BIO", Answer::Yes, question, true},
    };
    for (const auto& c : cases) {
        ui->clear();
        if (c.answer)
            ui->thenAnswer(*c.answer);
        // locate makes the service with that code current, and Borrar acts on the current record.
        ASSERT_TRUE(store->servicios().locate(QStringLiteral("CODIGO"), QString::fromUtf8(c.code)));
        EXPECT_EQ(store->Borrar(), c.deleted) << c.code;
        EXPECT_EQ(ui->texts(), QStringList{c.text}) << c.code;
        EXPECT_EQ(ui->shown().front().caption, QStringLiteral("¡ Atención !"));
        EXPECT_EQ(serviceExists(QString::fromUtf8(c.code)), !c.deleted) << c.code;
        EXPECT_TRUE(ui->scriptFinished());
    }
    // No line was removed: only BIO went, and it had none.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fralin")), 4);
    EXPECT_FALSE(listed().contains(QStringLiteral("BIOPSIA")));
}

TEST_F(ServicesTest, DeletingAServiceWithOnlyPendingLinesRemovesThemAndAllItsPrices) {
    // Two pending lines of C'1 and one of CONS; only C'1's lines go.
    addLine(1, QStringLiteral("C'1"), 0);
    addLine(2, QStringLiteral("C'1"), 0);
    addLine(3, QStringLiteral("CONS"), 0);
    ui->thenAnswer(Answer::Yes);
    ASSERT_TRUE(store->servicios().locate(QStringLiteral("CODIGO"), QStringLiteral("C'1")));
    EXPECT_TRUE(store->Borrar());
    // The pending-lines warning and the deletion question come as one message.
    EXPECT_EQ(ui->shown().size(), 1u) << "one confirmation";
    EXPECT_FALSE(serviceExists(QStringLiteral("C'1")));
    // All three of C'1's price rows, in every rate table, go with it.
    EXPECT_TRUE(storedPrices(QStringLiteral("C'1")).isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from fralin where codser=?"), {QStringLiteral("C'1")}),
              0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fralin")), 1);
    EXPECT_EQ(storedPrices(QStringLiteral("CONS")).size(), 1);
}

TEST_F(ServicesTest, ADeletionThatFailsAtItsLastStepLeavesEverything) {
    addLine(1, QStringLiteral("C'1"), 0);
    // The trigger makes deleting the service row raise. The checks below show that the line and
    // the prices removed with it in a full deletion are all still there.
    sql(QStringLiteral("create exception service_refused 'refused'"));
    sql(QStringLiteral("create trigger servicios_refuse for servicios before delete as begin exception "
                       "service_refused; end"));
    ui->thenAnswer(Answer::Yes);
    ASSERT_TRUE(store->servicios().locate(QStringLiteral("CODIGO"), QStringLiteral("C'1")));
    // The database error reaches the caller as fb::Error rather than a false result.
    EXPECT_THROW(store->Borrar(), fb::Error);
    EXPECT_TRUE(serviceExists(QStringLiteral("C'1")));
    EXPECT_EQ(storedPrices(QStringLiteral("C'1")).size(), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fralin")), 1);
    EXPECT_EQ(current("CODIGO"), QStringLiteral("C'1")) << "the service is still listed";
}

TEST_F(ServicesTest, ALineInvoicedElsewhereWhileTheQuestionIsOpenStopsTheDeletion) {
    addLine(1, QStringLiteral("C'1"), 0);
    auto owned = std::make_unique<MeanwhileUi>();
    MeanwhileUi& answering = *owned;
    // setUi returns the service it replaces, and that service is put back at the end.
    std::unique_ptr<UiService> previous = setUi(std::move(owned));
    answering.thenAnswer(Answer::Yes);
    // While the confirmation is open, the line gets invoice 9, as another workstation invoicing it
    // would.
    answering.meanwhile = [this] { sql(QStringLiteral("update fralin set idfra=9 where id=1")); };
    ASSERT_TRUE(store->servicios().locate(QStringLiteral("CODIGO"), QStringLiteral("C'1")));
    // Borrar checks again after the answer, refuses, and reports the one invoiced line.
    EXPECT_FALSE(store->Borrar());
    EXPECT_EQ(answering.texts().last(),
              QStringLiteral("Este servicio aparece en 1 facturas\ny por lo tanto no se puede borrar"));
    EXPECT_TRUE(serviceExists(QStringLiteral("C'1")));
    EXPECT_EQ(storedPrices(QStringLiteral("C'1")).size(), 3);
    setUi(std::move(previous));
}

TEST_F(ServicesTest, PricesAreReadForEveryRateTableOrForThoseWithARow) {
    const ServicePrices all = store->loadPrices(QStringLiteral("C'1"), PriceFilter::Todos);
    QStringList captions;
    for (const ServicePriceRow& row : all.rows)
        captions << row.caption;
    EXPECT_EQ(captions, (QStringList{"ASISA", "ASISA - A1", "ASISA - B2", "PRIVADO", "SANITAS"}));
    const ServicePriceRow& asisa = all.rows[0];
    EXPECT_EQ(asisa.insurer, kAsisa);
    EXPECT_EQ(asisa.tariff, 0);
    EXPECT_EQ(asisa.insurerName, QStringLiteral("ASISA"));
    EXPECT_TRUE(asisa.tariffName.isEmpty());
    EXPECT_EQ(asisa.nombre, QStringLiteral("CURA ASISA"));
    EXPECT_EQ(asisa.codigoExt, QStringLiteral("AS-1"));
    EXPECT_EQ(asisa.precio, Money::fromCents(3000));
    EXPECT_EQ(asisa.porcentaje, 50);
    // stored marks rows read from serviciocia. hasData is about their values, so B2's stored row,
    // with price 0 and no name or code, has none, yet its percentage 80 is still read.
    EXPECT_TRUE(asisa.stored);
    const ServicePriceRow& a1 = all.rows[1];
    EXPECT_EQ(a1.tariff, kA1);
    EXPECT_FALSE(a1.stored);
    EXPECT_FALSE(a1.hasData());
    EXPECT_EQ(all.rows[2].porcentaje, 80);
    EXPECT_FALSE(all.rows[2].hasData());
    EXPECT_FALSE(all.rows[4].stored) << "SANITAS has no price of this service";

    // ConDatos keeps the stored rows, B2 included although it has no data, and drops A1 and
    // SANITAS.
    const ServicePrices some = store->loadPrices(QStringLiteral("C'1"), PriceFilter::ConDatos);
    captions.clear();
    for (const ServicePriceRow& row : some.rows)
        captions << row.caption;
    EXPECT_EQ(captions, (QStringList{"ASISA", "ASISA - B2", "PRIVADO"}));
}

TEST_F(ServicesTest, SavingKeepsTheRowsWithDataAndTheirPercentages) {
    const ServicePrices loaded = store->loadPrices(QStringLiteral("C'1"), PriceFilter::Todos);
    std::vector<ServicePriceRow> rows = loaded.rows;
    rowOf(rows, QStringLiteral("SANITAS")).precio = Money::fromCents(40); // a price alone is kept
    rowOf(rows, QStringLiteral("ASISA")).precio = Money::fromCents(3550);
    rowOf(rows, QStringLiteral("ASISA - B2")).codigoExt = QStringLiteral("B2X"); // a code alone too
    rowOf(rows, QStringLiteral("ASISA - A1")).nombre = QStringLiteral("   ");    // blank: nothing
    rowOf(rows, QStringLiteral("PRIVADO")).precio = Money();                     // emptied: dropped
    EXPECT_EQ(store->savePrices(loaded, rows), PricesSave::Saved);
    EXPECT_TRUE(ui->texts().isEmpty());
    // ASISA's price changes and keeps its 50. B2 keeps 80 with its new code. SANITAS's new row has
    // no percentage. PRIVADO's emptied row is deleted.
    EXPECT_EQ(storedPrices(QStringLiteral("C'1")),
              (QStringList{"2/0 CURA ASISA|AS-1|35.50|50", "2/10 |B2X|0.00|80", "3/0 ||0.40|-"}));
    // Another service's prices are left alone.
    EXPECT_EQ(storedPrices(QStringLiteral("CONS")), QStringList{"3/0 X|Y|99.00|-"});
}

TEST_F(ServicesTest, PricesAreCheckedAsTypedAndBeforeSaving) {
    const struct {
        const char* typed;
        std::optional<qint64> cents;
        const char* problem;
    } entries[] = {
        {"0.40", 40, ""},
        {"0,4", 40, ""},
        {"", 0, ""},
        {"12", 1200, ""},
        {",5", 50, ""},
        {"-0", 0, ""},
        {"999999,99", 99999999, ""},
        {"1,234", std::nullopt, "El precio no puede tener más de dos decimales."},
        {"-3", std::nullopt, "El precio no puede ser negativo."},
        {"1000000", std::nullopt, "El precio no puede pasar de 999999,99."},
        {"12 euros", std::nullopt, "El precio debe ser un número, por ejemplo 25,50."},
        {"1.000,50", std::nullopt, "El precio debe ser un número, por ejemplo 25,50."},
    };
    // parsePrice takes a comma or a dot as the decimal mark, reads an empty entry as 0 and ",5" as
    // 0.50. It refuses more than two decimals, negatives, amounts above 999999,99, and anything
    // with other characters, "1.000,50" included. A refused entry has no value and a message.
    for (const auto& e : entries) {
        const PriceEntry entry = parsePrice(QString::fromUtf8(e.typed));
        EXPECT_EQ(entry.value ? std::optional<qint64>(entry.value->cents()) : std::nullopt, e.cents)
            << e.typed;
        EXPECT_EQ(entry.problem, QString::fromUtf8(e.problem)) << e.typed;
    }

    const ServicePrices loaded = store->loadPrices(QStringLiteral("C'1"), PriceFilter::Todos);
    std::vector<ServicePriceRow> rows = loaded.rows;
    rowOf(rows, QStringLiteral("SANITAS")).precio = Money::fromCents(-100);
    rowOf(rows, QStringLiteral("ASISA - A1")).precio = Money::fromCents(100000000);
    rowOf(rows, QStringLiteral("ASISA")).precio = Money::fromCents(100);
    // Every row is checked before anything is written, so the valid ASISA change is not saved
    // either. The message lists each bad row by caption, in row order.
    EXPECT_EQ(store->savePrices(loaded, rows), PricesSave::NotSaved);
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("No se han guardado los cambios:\n\n"
                                                      "ASISA - A1: el precio no puede pasar de 999999,99.\n"
                                                      "SANITAS: el precio no puede ser negativo.")});
    // Index 1 is ASISA's default row, because PRIVADO's (insurer 1) comes first. It still holds
    // 30.00.
    EXPECT_EQ(storedPrices(QStringLiteral("C'1")).at(1), QStringLiteral("2/0 CURA ASISA|AS-1|30.00|50"));
}

TEST_F(ServicesTest, ASaveThatFailsAtItsLastStepLeavesThePricesAsTheyWere) {
    const QStringList before = storedPrices(QStringLiteral("C'1"));
    sql(QStringLiteral("create exception price_refused 'refused'"));
    // Inserting the new SANITAS row will fail, and the whole save must be undone.
    sql(QStringLiteral("create trigger serviciocia_refuse for serviciocia before insert as begin exception "
                       "price_refused; end"));
    const ServicePrices loaded = store->loadPrices(QStringLiteral("C'1"), PriceFilter::Todos);
    std::vector<ServicePriceRow> rows = loaded.rows;
    rowOf(rows, QStringLiteral("SANITAS")).precio = Money::fromCents(40);
    // The stored rows must match the snapshot taken before the save.
    EXPECT_THROW(store->savePrices(loaded, rows), fb::Error);
    EXPECT_EQ(storedPrices(QStringLiteral("C'1")), before);
}

// Another workstation saves prices of the same service between this one's reading and its save.
TEST_F(ServicesTest, PricesChangedElsewhereAreKeptOrReported) {
    // Changes to other rate tables, or to the same value, let our save through. A different change
    // to the table we edit raises a question: No keeps ours unsaved, and Yes asks for a reload.
    // Neither writes anything.
    const struct {
        const char* name;
        const char* theirs; // their change, written while ours is on screen
        const char* mine;   // the rate table we change to 12.00
        std::optional<Answer> answer;
        PricesSave outcome;
        QStringList stored;
    } cases[] = {
        {"another rate table",
         "update serviciocia set precio=31 where cia=2 and tarifa=0",
         "SANITAS",
         std::nullopt,
         PricesSave::Saved,
         {"1/0 ||45.00|-", "2/0 CURA ASISA|AS-1|31.00|50", "3/0 ||12.00|-"}},
        {"a rate table added",
         "insert into serviciocia (id, cia, tarifa, codigo, precio) values (9, 2, 11, 'C''1', 7)",
         "SANITAS",
         std::nullopt,
         PricesSave::Saved,
         {"1/0 ||45.00|-", "2/0 CURA ASISA|AS-1|30.00|50", "2/11 ||7.00|-", "3/0 ||12.00|-"}},
        {"the same change",
         "update serviciocia set precio=12 where cia=1",
         "PRIVADO",
         std::nullopt,
         PricesSave::Saved,
         {"1/0 ||12.00|-", "2/0 CURA ASISA|AS-1|30.00|50"}},
        {"the same rate table, kept",
         "update serviciocia set precio=46 where cia=1",
         "PRIVADO",
         Answer::No,
         PricesSave::NotSaved,
         {"1/0 ||46.00|-", "2/0 CURA ASISA|AS-1|30.00|50", "2/10 ||0.00|80"}},
        {"the same rate table, read again",
         "delete from serviciocia where cia=1",
         "PRIVADO",
         Answer::Yes,
         PricesSave::Reload,
         {"2/0 CURA ASISA|AS-1|30.00|50", "2/10 ||0.00|80"}},
    };
    for (const auto& c : cases) {
        // Each case restores the three C'1 rows with their original ids, so the cases do not
        // affect each other. The row added with id 9 is removed here too.
        sql(QStringLiteral("delete from serviciocia where codigo=?"), {QStringLiteral("C'1")});
        addPrice(1, kAsisa, 0, QStringLiteral("C'1"), QStringLiteral("CURA ASISA"), QStringLiteral("AS-1"),
                 QStringLiteral("30.00"), 50);
        addPrice(2, kAsisa, kB2, QStringLiteral("C'1"), QString(), QString(), QStringLiteral("0"), 80);
        addPrice(3, kPrivado, 0, QStringLiteral("C'1"), QString(), QString(), QStringLiteral("45.00"), {});
        ui->clear();
        const ServicePrices loaded = store->loadPrices(QStringLiteral("C'1"), PriceFilter::Todos);
        std::vector<ServicePriceRow> rows = loaded.rows;
        rowOf(rows, QString::fromUtf8(c.mine)).precio = Money::fromCents(1200);
        // Their change is committed after our read and before our save.
        sql(QString::fromUtf8(c.theirs));
        if (c.answer)
            ui->thenAnswer(*c.answer);
        EXPECT_EQ(store->savePrices(loaded, rows), c.outcome) << c.name;
        QStringList stored = storedPrices(QStringLiteral("C'1"));
        EXPECT_EQ(stored, c.stored) << c.name;
        // Only the conflicting cases show a message; the others save silently.
        if (c.answer)
            EXPECT_TRUE(
                ui->texts().last().startsWith(QStringLiteral("Otro puesto ha cambiado este servicio")))
                << c.name;
        else
            EXPECT_TRUE(ui->texts().isEmpty()) << c.name;
    }
}

} // namespace
} // namespace pvtest
