// Invoice numbers taken from an entity's series on a real database: the counters by name, the
// refusals that take nothing, and a number lost with a unit of work rolled back.

#include "billingfixture.h"

#include "billing/tdmf.h"
#include "platform/fb/generator.h"
#include "platform/fb/unitofwork.h"

using namespace pv;

namespace {

// Runs on the BillingTest database with a Tdmf store over its data module. The helpers write
// entities, counters and invoice headers straight into the database.
class NumberingTest : public pvtest::BillingTest {
protected:
    void SetUp() override {
        BillingTest::SetUp();
        // The store is built after the base setup because it needs dm.
        store = std::make_unique<Tdmf>(*dm);
    }
    void TearDown() override {
        // The store is released before the base TearDown.
        store.reset();
        BillingTest::TearDown();
    }
    void entity(int id, const QString& name, const QString& serie) {
        // An empty series is stored as NULL, which is how AnEntityWithoutSeriesCannotInvoice
        // leaves entity 3 with no series.
        sql(QStringLiteral("insert into empresas (id, nombre, serie) values (?, ?, ?)"),
            {id, name, serie.isEmpty() ? QVariant() : QVariant(serie)});
    }
    // A zero value leaves the new sequence as created. Otherwise the sequence restarts at value,
    // and the next number taken is value plus one: 41 gives 42.
    void counter(const QString& name, qint64 value = 0) {
        sql(QStringLiteral("create sequence %1").arg(name));
        if (value != 0)
            sql(QStringLiteral("alter sequence %1 restart with %2").arg(name).arg(value));
    }
    void invoice(int entityId, const QString& serie, int factura) {
        // Writes a header directly with the given series and number, to make a number already
        // exist; its id comes from IDFRACAB.
        sql(QStringLiteral(
                "insert into fracab (id, idempresa, idseguro, idvisita, serie, factura, fecha, rect) "
                "values (gen_id(IDFRACAB, 1), ?, 1, 1, ?, ?, '2026-12-01', 'N')"),
            {entityId, serie, factura});
    }
    qint64 counterValue(const QString& name) {
        // Reads the counter with step 0, so it does not advance it.
        return committed(QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(name)).toLongLong();
    }
    // A number taken in a unit of work that commits.
    InvoiceNumber take(int entityId, bool corrective = false,
                       NumberingCaller caller = NumberingCaller::Visit) {
        // The number is committed together with the unit, so take leaves it drawn.
        fb::UnitOfWork unit(dm->mainDatabase());
        const InvoiceNumber number = store->allocateInvoiceNumber(unit.main(), entityId, corrective, caller);
        unit.commit();
        return number;
    }
    // Returns the text of the refusal, or an empty string when a number was taken, in which case
    // that number stays drawn. Other exceptions pass through.
    QString refusal(int entityId, bool corrective = false, NumberingCaller caller = NumberingCaller::Visit) {
        try {
            take(entityId, corrective, caller);
        } catch (const InvoiceNumberRefused& e) {
            return e.message();
        }
        return {};
    }

    std::unique_ptr<Tdmf> store;
};

} // namespace

TEST_F(NumberingTest, NumbersComeFromTheEntitysCounters) {
    struct Case {
        const char* what;
        int entity;
        const char* serie;
        bool corrective;
        const char* counterName;
        qint64 counterBefore;
        const char* expectedSerie;
        int expectedNumber;
    };
    // The counter name is "FRA", the entity id in six digits, the series, and R after a series
    // when corrective. An id over six digits keeps its last six: 1234567 becomes FRA234567C. A
    // corrective invoice adds R to the series itself, so A gives AR and R gives RR. The number
    // taken is the counter's value plus one, and the counter is left at that number.
    const Case cases[] = {
        {"fresh counter", 1, "A", false, "FRA000001A", 0, "A", 1},
        {"corrective series", 1, "A", true, "FRA000001AR", 0, "AR", 1},
        {"counter set by hand", 12, "B", false, "FRA000012B", 41, "B", 42},
        {"entity id over six digits", 1234567, "C", false, "FRA234567C", 7, "C", 8},
        {"single-letter R series", 5, "R", true, "FRA000005RR", 0, "RR", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString serie = QString::fromLatin1(c.serie);
        // Entity 1 appears in two cases but is inserted only once.
        if (count(QStringLiteral("select count(*) from empresas where id=?"), {c.entity}) == 0)
            entity(c.entity, QStringLiteral("EMPRESA %1").arg(c.entity), serie);
        counter(QString::fromLatin1(c.counterName), c.counterBefore);
        const InvoiceNumber n = take(c.entity, c.corrective);
        EXPECT_EQ(n.serie, QString::fromLatin1(c.expectedSerie));
        EXPECT_EQ(n.factura, c.expectedNumber);
        EXPECT_EQ(counterValue(QString::fromLatin1(c.counterName)), c.expectedNumber);
    }
}

TEST_F(NumberingTest, ANumberAlreadyInvoicedIsRefusedAndTakesNothing) {
    entity(1, QStringLiteral("CLINICA SOL"), QStringLiteral("A"));
    counter(QStringLiteral("FRA000001A"), 4);
    invoice(1, QStringLiteral("A"), 5); // the counter was set below the last stored invoice

    // The next take would draw 5, which invoice 5 of series A already holds.
    const QString message = refusal(1);
    EXPECT_TRUE(
        message.startsWith(QStringLiteral("El número de factura que esta intentando emitir ya existe.\n"
                                          "Esto significa que tiene mal configurados los contadores "
                                          "de facturas.\nPara solucionarlo siga los siguiente pasos:\n")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("     seleccione la empresa CLINICA SOL\n")));
    EXPECT_TRUE(message.contains(QStringLiteral("     opción Empresas/Profesionales,\n")));
    EXPECT_TRUE(message.endsWith(QStringLiteral("     y finalmente clique sobre Arreglar contadores.")));
    // The counter is still 4, so the refused take drew nothing.
    EXPECT_EQ(counterValue(QStringLiteral("FRA000001A")), 4);
    // The same clash from a Correction caller points to a different menu option.
    EXPECT_TRUE(refusal(1, false, NumberingCaller::Correction)
                    .contains(QStringLiteral("opción Empresas/Autónomos,")));

    // Past the stored invoice the series goes on.
    sql(QStringLiteral("alter sequence FRA000001A restart with 5"));
    // After the restart at 5 the next number is 6, past the stored invoice.
    EXPECT_EQ(take(1).factura, 6);
}

// The duplicate test looks at the series alone: entities that share a series code share the
// numbers as far as it is concerned, while each keeps its own counter.
TEST_F(NumberingTest, ASharedSeriesCodeSharesTheDuplicateTest) {
    entity(1, QStringLiteral("CLINICA SOL"), QStringLiteral("A"));
    entity(2, QStringLiteral("DRA. PEREZ"), QStringLiteral("A"));
    counter(QStringLiteral("FRA000001A"));
    counter(QStringLiteral("FRA000002A"));
    // Entity 1 draws 1 from FRA000001A; the header for it is written by hand on the next line.
    EXPECT_EQ(take(1).factura, 1);
    invoice(1, QStringLiteral("A"), 1);
    // Entity 2's own counter would also give 1, which series A already holds, so the take is
    // refused.
    EXPECT_FALSE(refusal(2).isEmpty());
    // Entity 2's counter is left at 0.
    EXPECT_EQ(counterValue(QStringLiteral("FRA000002A")), 0);
}

TEST_F(NumberingTest, AnEntityWithoutSeriesCannotInvoice) {
    entity(3, QStringLiteral("DR. RUIZ"), QString());
    // A Visit caller gets the reason followed by where to assign the series.
    EXPECT_EQ(refusal(3), QStringLiteral("La empresa DR. RUIZ no tiene definida su serie de facturación.\n"
                                         "Para asignar la serie de facturación vaya al menú Facturación, "
                                         "Empresas/Profesionales, Editar, pestaña Facturación"));
    // A Period caller gets the reason sentence alone.
    EXPECT_EQ(refusal(3, false, NumberingCaller::Period),
              QStringLiteral("La empresa DR. RUIZ no tiene definida su serie de facturación."));
}

// Counters stand outside transactions: a unit rolled back loses its number, and the series goes
// on after it.
TEST_F(NumberingTest, ARolledBackUnitLeavesAGap) {
    entity(1, QStringLiteral("CLINICA SOL"), QStringLiteral("A"));
    counter(QStringLiteral("FRA000001A"));
    {
        // The unit leaves scope without commit and rolls back, yet the number it drew stays taken.
        fb::UnitOfWork unit(dm->mainDatabase());
        EXPECT_EQ(store->allocateInvoiceNumber(unit.main(), 1, false).factura, 1);
    }
    // The next number is 2, so 1 is a gap.
    EXPECT_EQ(take(1).factura, 2);
}

// The series is read as it is now, not as a list read earlier held it.
TEST_F(NumberingTest, TheSeriesIsReadInsideTheUnit) {
    entity(1, QStringLiteral("CLINICA SOL"), QStringLiteral("A"));
    counter(QStringLiteral("FRA000001A"));
    counter(QStringLiteral("FRA000001B"), 99);
    // The first take uses series A from FRA000001A.
    EXPECT_EQ(take(1).serie, QStringLiteral("A"));
    sql(QStringLiteral("update empresas set serie='B' where id=1"));
    const InvoiceNumber n = take(1);
    EXPECT_EQ(n.serie, QStringLiteral("B"));
    // After the change the entity's series is B, and its counter, restarted at 99, gives 100.
    EXPECT_EQ(n.factura, 100);
}
