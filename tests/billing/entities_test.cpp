// The invoicing entities' store on real databases: new entities and their checks, the default
// entity, the series an entity invoices with and its two counters (made, reused, set by hand,
// mended from the stored invoices, listed), the "Doc" counts, and deletion with its guards over
// both databases, nothing half done when its last step fails.

#include "billingfixture.h"

#include "billing/entitystore.h"
#include "billing/tdmf.h"
#include "platform/fb/dataset.h"
#include "platform/fb/unitofwork.h"

#include <functional>
#include <utility>

using namespace pv;

namespace {

// Each test builds its own EntityStore on the data module. The helpers write rows straight through
// sql and read them back through committed, so checks see only committed data.
class EntitiesTest : public pvtest::BillingTest {
protected:
    void SetUp() override {
        BillingTest::SetUp();
        // The store is made after the base SetUp, so the databases, clock and log it works with
        // already exist.
        store = std::make_unique<EntityStore>(*dm);
    }
    void TearDown() override {
        // The store is dropped before the base TearDown, so it is gone before the data module it
        // was built on is torn down.
        store.reset();
        BillingTest::TearDown();
    }
    // Inserts an entity with the withholding flag off. An empty series is written as NULL, not as
    // an empty string.
    void entity(int id, const QString& name, const QString& serie = {}, const char* predeterminada = "N") {
        sql(QStringLiteral(
                "insert into empresas (id, nombre, serie, predeterminada, irpfsw) values (?, ?, ?, ?, 'N')"),
            {id, name, serie.isEmpty() ? QVariant() : QVariant(serie), QString::fromLatin1(predeterminada)});
    }
    // Creates a sequence and only sets it when a nonzero value is given; a fresh sequence reads 0
    // through counterValue.
    void counter(const QString& name, qint64 value = 0) {
        sql(QStringLiteral("create sequence %1").arg(name));
        if (value != 0)
            sql(QStringLiteral("set generator %1 to %2").arg(name).arg(value));
    }
    // Writes a non-corrective invoice header with its id from IDFRACAB. The series goes in as
    // given, so invoices of the corrective series are passed with their R, as in "AR".
    void invoice(int entityId, const QString& serie, int factura, const char* fecha = "2026-12-01") {
        sql(QStringLiteral(
                "insert into fracab (id, idempresa, idseguro, idvisita, serie, factura, fecha, rect) "
                "values (gen_id(IDFRACAB, 1), ?, 1, 1, ?, ?, ?, 'N')"),
            {entityId, serie, factura, QString::fromLatin1(fecha)});
    }
    // Writes a service line with idfra 0, of the kind the deletion guard counts as still to
    // invoice.
    void pendingLine(int entityId) {
        sql(QStringLiteral(
                "insert into fralin (id, idfra, idvisita, codser, cant, pvp, idmedico, idempresa, "
                "facturara, fecha, formap) values (gen_id(IDFRALIN, 1), 0, 1, 'CONS', 1, 30, 1, ?, 'P', "
                "'2026-12-14', 1)"),
            {entityId});
    }
    // Writes a document of type 'EMP' into the documents database, tied to the entity through
    // idtipo1.
    void document(int entityId) {
        sqlDocuments(QStringLiteral("insert into documentos (id, tipo, idtipo1, archivo) values "
                                    "(gen_id(IDDOCUMENTOS, 1), 'EMP', ?, 'contrato.pdf')"),
                     {entityId});
    }
    qint64 counterValue(const QString& name) {
        // gen_id with a step of 0 reads the sequence's current value without moving it.
        return committed(QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(name)).toLongLong();
    }
    QString serieOf(int id) {
        // The stored series is trimmed before it is compared.
        return committed(QStringLiteral("select serie from empresas where id=?"), {id}).toString().trimmed();
    }
    // The list, read again, on this entity.
    void select(int id) {
        // Reads the list again, positioned on that id. The assertion stops the test if the row is
        // not there.
        store->refresh(id);
        ASSERT_EQ(store->empresas().asInt("ID"), id);
    }
    // The next number a new invoice of the entity takes (its unit commits).
    int nextInvoice(int entityId, bool corrective = false) {
        Tdmf numbering(*dm);
        fb::UnitOfWork unit(dm->mainDatabase());
        // The number is taken in its own unit, and the unit is committed before returning, so the
        // counter's advance stays for the next call.
        const int n = numbering.allocateInvoiceNumber(unit.main(), entityId, corrective).factura;
        unit.commit();
        return n;
    }
    std::unique_ptr<EntityStore> store;
};

} // namespace

TEST_F(EntitiesTest, ANewEntityStartsWithItsDefaultsAndIsSavedTrimmed) {
    store->Nuevo();
    fb::DataSet& m = store->empresas();
    // Saving with no name is refused with the warning caption. Once a name is set, the save trims
    // and upper-cases it.
    EXPECT_EQ(store->Guardar(), EntitySave::Refused);
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Debe introducir un nombre")});
    EXPECT_EQ(ui->shown().back().caption, QStringLiteral("¡ Atención !"));

    m.setValue(QStringLiteral("NOMBRE"), QStringLiteral("  clinica sol  "));
    store->setLopdText("{\\rtf1\\ansi Protección de datos\\par}");
    ui->clear();
    EXPECT_EQ(store->Guardar(), EntitySave::Saved);
    EXPECT_TRUE(ui->texts().isEmpty());
    const int id = count(QStringLiteral("select id from empresas"));
    // The new row's id is the current value of IDEMPRESAS, so the save draws its id from that
    // generator.
    EXPECT_EQ(id, count(QStringLiteral("select gen_id(IDEMPRESAS, 0) from rdb$database")));
    // The other columns get their defaults: the colour value, withholding flag N, percent 0.00 and
    // not default. The LOPD RTF comes back byte for byte.
    EXPECT_EQ(committed(QStringLiteral(
                            "select nombre || '|' || colori || '|' || irpfsw || '|' || irpfpor || '|' || "
                            "predeterminada from empresas"))
                  .toString(),
              QStringLiteral("CLINICA SOL|15780518|N|0.00|N"));
    EXPECT_EQ(committed(QStringLiteral("select lopdtxt from empresas")).toByteArray(),
              QByteArray("{\\rtf1\\ansi Protección de datos\\par}"));
    EXPECT_EQ(m.state(), fb::DataSetState::Browse);
    EXPECT_EQ(m.asInt("ID"), id);
}

TEST_F(EntitiesTest, TheWithholdingPercentIsAWholeOrTwoDecimalFigureUpTo100) {
    entity(1, QStringLiteral("CLINICA SOL"));
    select(1);
    struct Case {
        QVariant percent;
        const char* problem; // nullptr: saved
    };
    // The rows accept 15.50, 100.00 and no value at all, and refuse 100.01 and −1.00 as out of
    // range. A double of 15.555 is refused for its third decimal.
    const Case cases[] = {
        {QVariant::fromValue(Money::fromCents(1550)), nullptr},
        {QVariant::fromValue(Money::fromCents(10000)), nullptr},
        {QVariant(), nullptr},
        {QVariant::fromValue(Money::fromCents(10001)), "El porcentaje de IRPF debe estar entre 0 y 100."},
        {QVariant::fromValue(Money::fromCents(-100)), "El porcentaje de IRPF debe estar entre 0 y 100."},
        {QVariant(15.555), "El porcentaje de IRPF no puede tener más de dos decimales."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent.toString().toStdString());
        ui->clear();
        fb::DataSet& m = store->empresas();
        m.edit();
        m.setValue(QStringLiteral("IRPFPOR"), c.percent);
        EXPECT_EQ(store->Guardar(), c.problem ? EntitySave::Refused : EntitySave::Saved);
        EXPECT_EQ(ui->texts(), c.problem ? QStringList{QString::fromUtf8(c.problem)} : QStringList());
        // A refused save leaves the set editing, so it is cancelled before the next row edits
        // again.
        if (c.problem)
            m.cancel();
    }
    // The last row that saves is the empty value, so the column reads back empty.
    EXPECT_EQ(committed(QStringLiteral("select irpfpor from empresas where id=1")).toString(), QString());
}

TEST_F(EntitiesTest, OpeningTheEditorSettlesAnUnsetWithholdingFlag) {
    sql(QStringLiteral("insert into empresas (id, nombre, irpfsw) values (1, 'CLINICA SOL', NULL)"));
    sql(QStringLiteral("insert into empresas (id, nombre, irpfsw) values (2, 'DRA. PEREZ', 'S')"));
    // prepareEditor writes 'N' over a NULL flag and leaves 'S' alone. The set is back in Browse
    // afterwards, so the change has been posted rather than left open.
    for (int id : {1, 2}) {
        select(id);
        ASSERT_TRUE(store->prepareEditor());
        EXPECT_EQ(store->empresas().state(), fb::DataSetState::Browse);
    }
    EXPECT_EQ(
        committed(QStringLiteral("select list(irpfsw, '') from (select irpfsw from empresas order by id)"))
            .toString(),
        QStringLiteral("NS"));
}

TEST_F(EntitiesTest, TickingTheDefaultEntityMovesTheTickAndSaysSo) {
    entity(1, QStringLiteral("CLINICA SOL"), {}, "S");
    entity(2, QStringLiteral("DRA. PEREZ"));
    select(2);
    fb::DataSet& m = store->empresas();
    m.edit();
    // Ticking the default on entity 2 clears it on entity 1 and shows an Info message, leaving
    // only id 2 ticked.
    m.setValue(QStringLiteral("PREDETERMINADA"), QStringLiteral("S"));
    EXPECT_EQ(store->Guardar(), EntitySave::Saved);
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral(
                               "Se ha cambiado la empresa predeterminada en la introducción de servicios.")});
    EXPECT_EQ(ui->shown().back().caption, QStringLiteral("Info"));
    EXPECT_EQ(committed(QStringLiteral("select list(id) from empresas where predeterminada='S'")).toString(),
              QStringLiteral("2"));

    // Saving the default entity again moves nothing and says nothing.
    ui->clear();
    // A further save of the entity that is already the default moves nothing, shows no message and
    // keeps exactly one default.
    m.edit();
    m.setValue(QStringLiteral("TELEFONO"), QStringLiteral("910000000"));
    EXPECT_EQ(store->Guardar(), EntitySave::Saved);
    EXPECT_TRUE(ui->texts().isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from empresas where predeterminada='S'")), 1);
}

TEST_F(EntitiesTest, TheListCountsEachEntitysDocuments) {
    entity(1, QStringLiteral("CLINICA SOL"));
    entity(2, QStringLiteral("DRA. PEREZ"));
    document(1);
    document(1);
    // A 'SEG' document with idtipo1 2 must not count for entity 2: Doc counts only 'EMP'
    // documents.
    sqlDocuments(QStringLiteral("insert into documentos (id, tipo, idtipo1, archivo) values "
                                "(gen_id(IDDOCUMENTOS, 1), 'SEG', 2, 'poliza.pdf')"));
    store->refresh();
    fb::DataSet& m = store->empresas();
    const int doc = m.fieldIndex(QStringLiteral("DOC"));
    ASSERT_EQ(m.recordCount(), 2);
    EXPECT_EQ(m.valueAt(0, doc).toInt(), 2); // ordered by name: CLINICA SOL first
    EXPECT_EQ(m.valueAt(1, doc).toInt(), 0);
}

TEST_F(EntitiesTest, ANewSeriesIsCheckedBeforeAnythingIsWritten) {
    entity(12, QStringLiteral("CLINICA SOL"));
    select(12);
    struct Case {
        const char* typed;
        SeriesOutcome outcome;
        const char* stored; // the entity's series afterwards
        const char* message;
    };
    const char* endsInR =
        "Las series de facturación no pueden acabar en R\nLa R final esta reservada para las "
        "series rectificativas";
    const char* notPlain = "Las series de facturación solo pueden contener letras y/o números";
    // Each refused row writes nothing and shows its message under "Atención". Empty input gives
    // Nothing and no message, and "x1" is stored upper-cased as "X1".
    const Case cases[] = {
        {"", SeriesOutcome::Nothing, "", nullptr},
        {"AR", SeriesOutcome::Refused, "", endsInR},
        {"A-1", SeriesOutcome::Refused, "", notPlain},
        {"A R", SeriesOutcome::Refused, "", endsInR},
        {"A 1", SeriesOutcome::Refused, "", notPlain},
        {"Ñ", SeriesOutcome::Refused, "", notPlain},
        {"ABCDEF", SeriesOutcome::Refused, "",
         "Las series de facturación no pueden tener más de 5 caracteres"},
        {"R", SeriesOutcome::Stored, "R", nullptr},
        {"x1", SeriesOutcome::Stored, "X1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ui->clear();
        EXPECT_EQ(store->NuevaSerie(QString::fromUtf8(c.typed)), c.outcome);
        EXPECT_EQ(ui->texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
        if (c.message) {
            EXPECT_EQ(ui->shown().back().caption, QStringLiteral("Atención"));
        }
        // The rows run in order on one entity, so "R" is stored first and then replaced by "X1".
        // This is why the R counters still exist at the end.
        EXPECT_EQ(serieOf(12), QString::fromLatin1(c.stored));
    }
    EXPECT_TRUE(sequenceExists(QStringLiteral("FRA000012R")));
    EXPECT_TRUE(sequenceExists(QStringLiteral("FRA000012RR")));
    EXPECT_TRUE(sequenceExists(QStringLiteral("FRA000012X1")));
    EXPECT_TRUE(sequenceExists(QStringLiteral("FRA000012X1R")));
    // Both stored series made their two counters and no refused one made any, so exactly four FRA
    // sequences exist.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from rdb$generators where rdb$generator_name starting with "
                             "'FRA'")),
        4);
}

TEST_F(EntitiesTest, ANewSeriesMakesBothCountersSoTheFirstInvoiceIsOne) {
    entity(12, QStringLiteral("CLINICA SOL"));
    select(12);
    // With no series, the tab shows the no-series text on both labels, no counter text, the
    // "Introducir serie" button and disabled counters.
    SeriesTab tab = store->seriesTab();
    EXPECT_EQ(tab.seriesLabel, QStringLiteral("No ha introducido una serie de facturas."));
    EXPECT_EQ(tab.correctiveSeriesLabel, QStringLiteral("No ha introducido una serie de facturas."));
    EXPECT_EQ(tab.counterLabel, QString());
    EXPECT_EQ(tab.seriesButton, QStringLiteral("Introducir serie"));
    EXPECT_FALSE(tab.countersEnabled);

    // A series with no counters yet asks nothing and creates both counters at 0, so the first
    // ordinary and the first corrective invoice are each number 1.
    EXPECT_EQ(store->NuevaSerie(QStringLiteral("B")), SeriesOutcome::Stored);
    EXPECT_TRUE(ui->texts().isEmpty()) << "a series never used is not asked about";
    EXPECT_EQ(counterValue(QStringLiteral("FRA000012B")), 0);
    EXPECT_EQ(counterValue(QStringLiteral("FRA000012BR")), 0);
    tab = store->seriesTab();
    EXPECT_EQ(tab.seriesLabel, QStringLiteral("Serie actual : B"));
    EXPECT_EQ(tab.correctiveSeriesLabel, QStringLiteral("Serie actual : BR"));
    EXPECT_EQ(tab.counterLabel, QStringLiteral("Ultima factura emitida : 0"));
    EXPECT_EQ(tab.correctiveCounterLabel, QStringLiteral("Ultima factura emitida : 0"));
    EXPECT_EQ(tab.seriesButton, QStringLiteral("Cambiar serie"));
    EXPECT_TRUE(tab.countersEnabled);
    EXPECT_EQ(nextInvoice(12), 1);
    EXPECT_EQ(nextInvoice(12, true), 1);
}

TEST_F(EntitiesTest, ASeriesUsedBeforeIsReusedWithItsCounterOnlyIfWanted) {
    entity(3, QStringLiteral("CLINICA SOL"), QStringLiteral("B"));
    counter(QStringLiteral("FRA000003A"), 7);
    counter(QStringLiteral("FRA000003AR"), 2);
    counter(QStringLiteral("FRA000003B"), 30);
    counter(QStringLiteral("FRA000003BR"));
    select(3);

    // Counters for A already exist. Answering No refuses the change and keeps series B.
    ui->thenAnswer(Answer::No);
    EXPECT_EQ(store->NuevaSerie(QStringLiteral("A")), SeriesOutcome::Refused);
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Esta serie ya existe. ¿ Desea utilizarla ?")});
    EXPECT_EQ(ui->shown().back().caption, QStringLiteral("¡ Atención !"));
    EXPECT_EQ(serieOf(3), QStringLiteral("B"));

    ui->thenAnswer(Answer::Yes);
    // Answering Yes switches to A and keeps its counters as they stood (7 and 2). The next numbers
    // are one past them: 8 and 3.
    EXPECT_EQ(store->NuevaSerie(QStringLiteral("A")), SeriesOutcome::Stored);
    EXPECT_EQ(serieOf(3), QStringLiteral("A"));
    EXPECT_EQ(counterValue(QStringLiteral("FRA000003A")), 7);
    EXPECT_EQ(counterValue(QStringLiteral("FRA000003B")), 30) << "the series left keeps its counter";
    EXPECT_EQ(nextInvoice(3), 8);
    EXPECT_EQ(nextInvoice(3, true), 3);
}

TEST_F(EntitiesTest, CountersSetByHandGiveTheNextNumberAndRefuseAnythingButWholeNumbers) {
    entity(1, QStringLiteral("CLINICA SOL"), QStringLiteral("A"));
    counter(QStringLiteral("FRA000001A"), 5);
    counter(QStringLiteral("FRA000001AR"), 1);
    select(1);
    const QString rule = QStringLiteral(" debe ser un número entero entre 0 y 2147483646.");
    const QString ordinary = QStringLiteral("El nº de la última factura emitida") + rule;
    const QString corrective = QStringLiteral("El nº de la última factura rectificativa emitida") + rule;
    struct Case {
        const char* last;
        const char* lastCorrective;
        QString message;
    };
    // The refused rows cover a negative value, text, empty input, a decimal comma, a value above
    // 2147483646 and an inner space. When both fields are wrong, both messages are shown joined by
    // a newline.
    const Case refused[] = {
        {"-1", "0", ordinary},
        {"abc", "0", ordinary},
        {"", "0", ordinary},
        {"1,5", "0", ordinary},
        {"0", "2147483647", corrective},
        {"x", "1 2", ordinary + QStringLiteral("\n") + corrective},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.last);
        ui->clear();
        EXPECT_FALSE(
            store->CambiarContadores(QString::fromLatin1(c.last), QString::fromLatin1(c.lastCorrective)));
        EXPECT_EQ(ui->texts(), QStringList{c.message});
    }
    // None of the refusals touched the counters.
    EXPECT_EQ(counterValue(QStringLiteral("FRA000001A")), 5);
    EXPECT_EQ(counterValue(QStringLiteral("FRA000001AR")), 1);

    ui->clear();
    // Surrounding spaces are accepted. Counters set to 41 and 3 give next numbers 42 and 4, and
    // setting them to 0 gives 1 again.
    EXPECT_TRUE(store->CambiarContadores(QStringLiteral(" 41 "), QStringLiteral("3")));
    EXPECT_TRUE(ui->texts().isEmpty());
    EXPECT_EQ(store->seriesTab().counterLabel, QStringLiteral("Ultima factura emitida : 41"));
    EXPECT_EQ(nextInvoice(1), 42);
    EXPECT_EQ(nextInvoice(1, true), 4);
    EXPECT_TRUE(store->CambiarContadores(QStringLiteral("0"), QStringLiteral("0")));
    EXPECT_EQ(nextInvoice(1), 1);
}

// Counters the series lacks (set outside the program) are made by the same units, and read back
// from the server they give the number after the one set, whichever way they were set.
TEST_F(EntitiesTest, MissingCountersAreMadeAndGiveTheNumberAfterTheOneSet) {
    struct Case {
        const char* what;
        std::function<bool()> set;
        int ordinary, corrective;
    };
    // Setting the counters by hand to 41 and 3 gives 42 and 4. Mending from invoices A 12 and AR 2
    // gives 13 and 3.
    const Case cases[] = {
        {"set by hand",
         [this] { return store->CambiarContadores(QStringLiteral("41"), QStringLiteral("3")); }, 42, 4},
        {"mended",
         [this] {
             invoice(1, QStringLiteral("A"), 12);
             invoice(1, QStringLiteral("AR"), 2);
             ui->thenAnswer(Answer::Yes);
             return store->ArreglarContadores();
         },
         13, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no invoices, no entities and neither sequence, so the action has
        // to create both counters itself.
        sql(QStringLiteral("delete from fracab"));
        sql(QStringLiteral("delete from empresas"));
        for (const char* name : {"FRA000001A", "FRA000001AR"})
            if (sequenceExists(QString::fromLatin1(name)))
                sql(QStringLiteral("drop sequence %1").arg(QLatin1String(name)));
        entity(1, QStringLiteral("CLINICA SOL"), QStringLiteral("A"));
        select(1);
        ASSERT_TRUE(c.set());
        EXPECT_EQ(nextInvoice(1), c.ordinary);
        EXPECT_EQ(nextInvoice(1, true), c.corrective);
    }
}

TEST_F(EntitiesTest, ACounterSetBelowTheLastInvoiceIsRefusedUntilTheCountersAreMended) {
    entity(1, QStringLiteral("CLINICA SOL"), QStringLiteral("A"));
    counter(QStringLiteral("FRA000001A"));
    counter(QStringLiteral("FRA000001AR"));
    invoice(1, QStringLiteral("A"), 4);
    invoice(1, QStringLiteral("A"), 5);
    invoice(1, QStringLiteral("AR"), 2);
    select(1);
    // The ordinary counter is set to 4 while invoice A 5 already exists, so the next allocation
    // would give 5 a second time.
    ASSERT_TRUE(store->CambiarContadores(QStringLiteral("4"), QStringLiteral("0")));
    try {
        nextInvoice(1);
        ADD_FAILURE() << "a number already invoiced was given";
    } catch (const InvoiceNumberRefused& e) {
        EXPECT_EQ(e.message(),
                  duplicateInvoiceMessage(QStringLiteral("CLINICA SOL"), NumberingCaller::Visit));
    }
    // The counter is still at 4, so the refused allocation took no number.
    EXPECT_EQ(counterValue(QStringLiteral("FRA000001A")), 4) << "a refusal takes no number";

    ui->thenAnswer(Answer::Yes);
    // Mending sets the counters from the highest stored invoices, A 5 and AR 2, so the next
    // numbers are 6 and 3.
    EXPECT_TRUE(store->ArreglarContadores());
    EXPECT_EQ(nextInvoice(1), 6);
    EXPECT_EQ(nextInvoice(1, true), 3);
}

TEST_F(EntitiesTest, MendingTheCountersFollowsTheStoredInvoicesOfTheSeries) {
    const QString question = QStringLiteral(
        "Esta opción restablece los contadores de facturas en función de las facturas que tiene emitidas.\n"
        "Se comprobará las últimas facturas emitidas (normales y rectificativas) y se pondrá\n"
        "esos valores en los contadores.\n¿ Desea continuar ?");
    struct Case {
        const char* what;
        std::function<void()> invoices;
        Answer answer;
        qint64 ordinary, corrective;
    };
    // The rows show that mending sets each counter to the highest invoice number in the entity's
    // series and in its R series: 12 and 2, with the B invoice ignored, or 0 with no invoices. On
    // No, both counters stay at 9.
    const Case cases[] = {
        {"no invoices", [] {}, Answer::Yes, 0, 0},
        {"invoices of the series, of another series and of another entity's series",
         [this] {
             invoice(1, QStringLiteral("A"), 3);
             invoice(1, QStringLiteral("A"), 12);
             invoice(1, QStringLiteral("AR"), 2);
             invoice(1, QStringLiteral("B"), 40);
         },
         Answer::Yes, 12, 2},
        {"the user does not go on", [this] { invoice(1, QStringLiteral("A"), 3); }, Answer::No, 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sql(QStringLiteral("delete from fracab"));
        sql(QStringLiteral("delete from empresas"));
        for (const char* name : {"FRA000001A", "FRA000001AR"})
            if (sequenceExists(QString::fromLatin1(name)))
                sql(QStringLiteral("drop sequence %1").arg(QLatin1String(name)));
        entity(1, QStringLiteral("CLINICA SOL"), QStringLiteral("A"));
        counter(QStringLiteral("FRA000001A"), 9);
        counter(QStringLiteral("FRA000001AR"), 9);
        c.invoices();
        select(1);
        ui->clear();
        ui->thenAnswer(c.answer);
        // The result is true only on Yes. The question is always shown first, and the "corrected"
        // notice follows only on Yes.
        EXPECT_EQ(store->ArreglarContadores(), c.answer == Answer::Yes);
        ASSERT_FALSE(ui->shown().empty());
        EXPECT_EQ(ui->shown().front().text, question);
        EXPECT_EQ(ui->shown().front().caption, QStringLiteral("Información"));
        if (c.answer == Answer::Yes) {
            ASSERT_EQ(ui->shown().size(), 2u);
            EXPECT_EQ(ui->shown().back().text,
                      QStringLiteral("Se han corregido los contadores de facturas."));
            EXPECT_EQ(ui->shown().back().caption, QStringLiteral("Atención"));
        }
        EXPECT_EQ(counterValue(QStringLiteral("FRA000001A")), c.ordinary);
        EXPECT_EQ(counterValue(QStringLiteral("FRA000001AR")), c.corrective);
    }
}

// Each unit of the editor fails at its last step: the corrective counter's statement, or the
// update that takes the default tick from the other entity. Nothing of the unit stays.
TEST_F(EntitiesTest, AFailureAtTheLastStepOfAnEditorsUnitWritesNothing) {
    // The triggers below raise this exception to make one chosen statement fail.
    sql(QStringLiteral("create exception step_refused 'refused'"));
    entity(12, QStringLiteral("CLINICA SOL"), QStringLiteral("A"));
    entity(13, QStringLiteral("DRA. PEREZ"), {}, "S");
    counter(QStringLiteral("FRA000012A"), 5);
    counter(QStringLiteral("FRA000012AR"), 2);
    invoice(12, QStringLiteral("A"), 9);
    // Builds a DDL trigger that raises step_refused when the sequence being created or altered
    // matches 'FRA%R', so only the corrective counter's statement fails.
    const auto onCorrectiveCounter = [](const char* event) {
        return QStringLiteral("create trigger step_refuse before %1 as begin "
                              "if (rdb$get_context('DDL_TRIGGER', 'OBJECT_NAME') like 'FRA%R') then "
                              "exception step_refused; end")
            .arg(QLatin1String(event));
    };
    struct Case {
        const char* what;
        QString trigger;
        std::function<void()> action;
        bool writesTheRow; // and keeps what was typed to be saved again
    };
    const Case cases[] = {
        {"a new series", onCorrectiveCounter("create sequence"),
         [this] { store->NuevaSerie(QStringLiteral("B")); }, true},
        {"counters set by hand", onCorrectiveCounter("alter sequence"),
         [this] { store->CambiarContadores(QStringLiteral("41"), QStringLiteral("3")); }, false},
        {"counters mended", onCorrectiveCounter("alter sequence"),
         [this] {
             ui->thenAnswer(Answer::Yes);
             store->ArreglarContadores();
         },
         false},
        {"the default tick moved",
         QStringLiteral(
             "create trigger step_refuse for empresas before update as begin "
             "if (old.predeterminada = 'S' and new.predeterminada = 'N') then exception step_refused; end"),
         [this] {
             fb::DataSet& m = store->empresas();
             m.edit();
             m.setValue(QStringLiteral("TELEFONO"), QStringLiteral("910000000"));
             m.setValue(QStringLiteral("PREDETERMINADA"), QStringLiteral("S"));
             store->Guardar();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        select(12);
        sql(c.trigger);
        // Every action throws fb::Error. Once the trigger is dropped, both entity rows, both
        // counters and the missing B counter show the unit was rolled back whole. The new-series
        // and default-tick actions leave the set in Edit, while the counter actions leave it in
        // Browse.
        EXPECT_THROW(c.action(), fb::Error);
        sql(QStringLiteral("drop trigger step_refuse"));
        EXPECT_EQ(
            committed(QStringLiteral("select serie || '|' || predeterminada || '|' || coalesce(telefono, '') "
                                     "from empresas where id=12"))
                .toString(),
            QStringLiteral("A|N|"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from empresas where id=13 and predeterminada='S'")),
                  1);
        EXPECT_EQ(counterValue(QStringLiteral("FRA000012A")), 5);
        EXPECT_EQ(counterValue(QStringLiteral("FRA000012AR")), 2);
        EXPECT_FALSE(sequenceExists(QStringLiteral("FRA000012B")));
        EXPECT_EQ(store->empresas().state(),
                  c.writesTheRow ? fb::DataSetState::Edit : fb::DataSetState::Browse);
        // Cancelling here means the next case's select starts from a set that is not editing.
        store->empresas().cancel();
    }
}

TEST_F(EntitiesTest, TheSeriesUsedAreTheEntitysCountersWithTheirLastInvoice) {
    entity(3, QStringLiteral("CLINICA SOL"), QStringLiteral("B"));
    counter(QStringLiteral("FRA000003A"), 2);
    counter(QStringLiteral("FRA000003AR"));
    counter(QStringLiteral("FRA000003B"), 5);
    counter(QStringLiteral("FRA000003BR"), 1);
    counter(QStringLiteral("FRA000030A"), 8);      // entity 30's
    counter(QStringLiteral("FRA000003_COPIA"), 4); // not a counter
    invoice(3, QStringLiteral("A"), 2, "2026-11-30");
    invoice(3, QStringLiteral("BR"), 1, "2026-12-02");
    invoice(3, QStringLiteral("B"), 4, "2026-12-01"); // not the last one: B stands at 5
    select(3);
    QStringList rows;
    for (const UsedSeries& s : store->seriesUtilizadas())
        rows << QStringLiteral("%1|%2|%3").arg(s.series).arg(s.lastNumber).arg(s.lastInvoice);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("A|2|30/11/2026"), QStringLiteral("AR|0|???"),
                                 QStringLiteral("B|5|???"), QStringLiteral("BR|1|02/12/2026")}));
}

TEST_F(EntitiesTest, AnEntityWithInvoicesOrServicesToInvoiceIsNotDeleted) {
    struct Case {
        const char* what;
        int invoices, pending;
        Answer answer; // None: nothing is asked
        QString message;
        bool deleted;
    };
    // The guards run in order: invoices first (2 invoices with 1 pending line gives the invoice
    // message), then pending services, then a confirmation naming the entity. Only Yes deletes,
    // from both the table and the list.
    const Case cases[] = {
        {"invoices", 2, 1, Answer::None,
         QStringLiteral("Hay 2 facturas de esta empresa\ny por lo tanto no se puede borrar"), false},
        {"services to invoice", 0, 3, Answer::None,
         QStringLiteral("Hay 3 servicios para facturar en esta empresa\ny por lo tanto no se puede borrar."),
         false},
        {"the user says no", 0, 0, Answer::No,
         QStringLiteral("¿ Seguro que quiere borrar la empresa CLINICA SOL ?"), false},
        {"the user says yes", 0, 0, Answer::Yes,
         QStringLiteral("¿ Seguro que quiere borrar la empresa CLINICA SOL ?"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sql(QStringLiteral("delete from empresas"));
        sql(QStringLiteral("delete from fracab"));
        sql(QStringLiteral("delete from fralin"));
        entity(1, QStringLiteral("CLINICA SOL"));
        for (int i = 1; i <= c.invoices; ++i)
            invoice(1, QStringLiteral("A"), i);
        for (int i = 0; i < c.pending; ++i)
            pendingLine(1);
        select(1);
        ui->clear();
        // Answer::None scripts no answer, because the guards refuse before anything is asked.
        if (c.answer != Answer::None)
            ui->thenAnswer(c.answer);
        EXPECT_EQ(store->Borrar(), c.deleted);
        EXPECT_EQ(ui->texts(), QStringList{c.message});
        EXPECT_EQ(ui->shown().back().caption, QStringLiteral("¡ Atención !"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from empresas")), c.deleted ? 0 : 1);
        EXPECT_EQ(store->empresas().recordCount(), c.deleted ? 0 : 1);
    }
}

namespace {

// The UI service of the tests, with something done by another workstation while a question is
// on screen.
class MeanwhileUi : public pvtest::ScriptedUi {
public:
    // Wraps ScriptedUi with an action to run while a question is open.
    explicit MeanwhileUi(std::function<void()> meanwhile) : meanwhile_(std::move(meanwhile)) {}
    Answer ask(MessageKind kind, const QString& caption, const QString& text,
               const std::vector<Answer>& buttons, Answer defaultAnswer) override {
        // std::exchange clears the callback before calling it, so the action runs at the first
        // question only, before the scripted answer is returned.
        if (meanwhile_)
            std::exchange(meanwhile_, nullptr)();
        return ScriptedUi::ask(kind, caption, text, buttons, defaultAnswer);
    }

private:
    std::function<void()> meanwhile_;
};

} // namespace

TEST_F(EntitiesTest, AnInvoiceIssuedElsewhereWhileTheQuestionIsOnScreenStopsTheDeletion) {
    entity(1, QStringLiteral("CLINICA SOL"), QStringLiteral("A"));
    counter(QStringLiteral("FRA000001A"), 1);
    select(1);
    // The callback issues an invoice for the entity while the deletion question is on screen.
    auto meanwhile = std::make_unique<MeanwhileUi>([this] { invoice(1, QStringLiteral("A"), 1); });
    MeanwhileUi& scripted = *meanwhile;
    // setUi hands back the service it replaces, which is restored once the deletion has been
    // tried.
    std::unique_ptr<UiService> previous = setUi(std::move(meanwhile));
    scripted.thenAnswer(Answer::Yes);
    // The user answers Yes, yet deletion is refused with the one-invoice message. The invoices are
    // therefore counted again after the answer, and the entity and its counter stay.
    EXPECT_FALSE(store->Borrar());
    EXPECT_EQ(scripted.texts().last(),
              QStringLiteral("Hay 1 facturas de esta empresa\ny por lo tanto no se puede borrar"));
    setUi(std::move(previous));
    EXPECT_EQ(count(QStringLiteral("select count(*) from empresas")), 1);
    EXPECT_TRUE(sequenceExists(QStringLiteral("FRA000001A")));
}

namespace {

class EntityDeletionTest : public EntitiesTest {
protected:
    void SetUp() override {
        EntitiesTest::SetUp();
        // Entity 7 uses series B and has counters for A, AR, B and BR plus FRA000007_COPIA. Entity
        // 70 has its A counter, and there are two documents for 7 and one for 70.
        entity(7, QStringLiteral("CLINICA SOL"), QStringLiteral("B"));
        entity(70, QStringLiteral("DRA. PEREZ"), QStringLiteral("A"));
        for (const char* name :
             {"FRA000007A", "FRA000007AR", "FRA000007B", "FRA000007BR", "FRA000070A", "FRA000007_COPIA"})
            counter(QString::fromLatin1(name), 3);
        document(7);
        document(7);
        document(70);
        select(7);
    }
    QStringList sequences() {
        // Lists the FRA sequence names sorted and comma-joined, then splits them back into a list.
        return committed(QStringLiteral(
                             "select list(trim(rdb$generator_name), ',') from (select rdb$generator_name "
                             "from rdb$generators where rdb$generator_name starting with 'FRA' "
                             "order by 1)"))
            .toString()
            .split(u',');
    }
    int documents(int entityId) {
        // Counts the entity's documents through the documents database's reading connection.
        return static_cast<int>(fb::value::toInt64(fb::queryValue(
            dm->readingDocuments(),
            QStringLiteral("select count(*) from documentos where tipo='EMP' and idtipo1=?"), {entityId})));
    }
};

} // namespace

TEST_F(EntityDeletionTest, TheEntityGoesWithItsCountersAndDocumentsAndNothingOfOthers) {
    ui->thenAnswer(Answer::Yes);
    EXPECT_TRUE(store->Borrar());
    // Deleting entity 7 drops its four counters but not FRA000007_COPIA, and not entity 70's
    // counter.
    EXPECT_EQ(sequences(), (QStringList{QStringLiteral("FRA000007_COPIA"), QStringLiteral("FRA000070A")}));
    EXPECT_EQ(documents(7), 0);
    EXPECT_EQ(documents(70), 1);
    // Only entity 70's row and documents are left, and the list holds one record.
    EXPECT_EQ(count(QStringLiteral("select list(id) from empresas")), 70);
    EXPECT_EQ(store->empresas().recordCount(), 1);
}

TEST_F(EntityDeletionTest, AFailureAtTheLastStepLeavesCountersDocumentsAndRowInPlace) {
    sql(QStringLiteral("create exception entity_refused 'refused'"));
    // The row deletion is the unit's last step, and this trigger makes it fail.
    sql(QStringLiteral("create trigger empresas_refuse for empresas before delete as begin exception "
                       "entity_refused; end"));
    const QStringList before = sequences();
    ui->thenAnswer(Answer::Yes);
    EXPECT_THROW(store->Borrar(), fb::Error);
    // After the failure, the sequences, both documents of entity 7, its row and the list position
    // are all as before, across both databases.
    EXPECT_EQ(sequences(), before);
    EXPECT_EQ(documents(7), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from empresas where id=7")), 1);
    EXPECT_EQ(store->empresas().asInt("ID"), 7);

    sql(QStringLiteral("drop trigger empresas_refuse"));
    ui->thenAnswer(Answer::Yes);
    // Once the trigger is gone, the same deletion removes the documents and counters too.
    EXPECT_TRUE(store->Borrar()); // tried again, it goes through whole
    EXPECT_EQ(documents(7), 0);
    EXPECT_FALSE(sequenceExists(QStringLiteral("FRA000007B")));
}
