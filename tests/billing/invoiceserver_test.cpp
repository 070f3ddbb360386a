// Two workstations invoicing the same visits at the same time, on the loopback server: each visit
// gets exactly one invoice, none is issued empty, no number is given twice, and the workstation
// that loses is told (nothing left to invoice, or the lines are being invoiced elsewhere).

#include "support/serverdatabases.h"

#include "billing/tdmf.h"
#include "db/datamod.h"
#include "platform/fb/error.h"
#include "platform/fb/query.h"

#include <thread>

using namespace pv;

namespace {

class InvoiceServerTest : public pvtest::ServerDatabasesTest {};

constexpr int kVisits = 30;

struct Outcome {
    int issued = 0;
    int nothingLeft = 0;
    int lockedElsewhere = 0;
    QString failure;
};

void invoiceEveryVisit(Tdm& dm, Outcome& out) {
    Tdmf store(dm);
    for (int visit = 1; visit <= kVisits; ++visit) {
        InvoiceRequest r;
        r.visit = visit;
        r.entity = 1;
        r.toInsurer = true;
        r.visitInsurer = 7;
        r.date = QDate(2026, 12, 14);
        try {
            store.issueInvoice(r, 1);
            ++out.issued;
        } catch (const NothingToInvoice&) {
            ++out.nothingLeft;
        } catch (const fb::Error& e) {
            if (!e.isLockConflict()) {
                out.failure = e.message();
                continue;
            }
            ++out.lockedElsewhere; // the other workstation holds the lines: its invoice goes out
        } catch (const std::exception& e) {
            out.failure = QString::fromUtf8(e.what());
        }
    }
}

} // namespace

TEST_F(InvoiceServerTest, EachVisitIsInvoicedOnceWhenTwoWorkstationsTryAtOnce) {
    sql(QStringLiteral(
        "insert into empresas (id, nombre, serie, irpfsw, irpfpor) values (1, 'CLINICA SOL', 'A', "
        "'S', 15)"));
    sql(QStringLiteral("create sequence FRA000001A"));
    sql(QStringLiteral(
        "execute block as declare v integer = 1; begin while (v <= 30) do begin "
        "insert into fralin (id, idfra, idvisita, codser, cant, pvp, idmedico, idempresa, facturara, "
        "fecha, formap, baremo, tarifa) values (gen_id(IDFRALIN, 1), 0, :v, 'CONS', 2, 30, 1, 1, 'S', "
        "'2026-12-14', 2, 7, 0); "
        "insert into fralin (id, idfra, idvisita, codser, cant, pvp, idmedico, idempresa, facturara, "
        "fecha, formap, baremo, tarifa) values (gen_id(IDFRALIN, 1), 0, :v, 'ECO', 1, 40, 1, 1, 'S', "
        "'2026-12-14', 2, 7, 0); v = v + 1; end end"));

    Tdm first(run, credentials());
    Tdm second(run, credentials());
    Outcome a, b;
    std::thread one([&] { invoiceEveryVisit(first, a); });
    std::thread two([&] { invoiceEveryVisit(second, b); });
    one.join();
    two.join();
    ASSERT_TRUE(a.failure.isEmpty()) << a.failure.toStdString();
    ASSERT_TRUE(b.failure.isEmpty()) << b.failure.toStdString();

    EXPECT_EQ(a.issued + b.issued, kVisits);
    EXPECT_EQ(a.nothingLeft + a.lockedElsewhere + b.nothingLeft + b.lockedElsewhere, kVisits);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from fracab")).toInt(), kVisits);
    EXPECT_EQ(committed(QStringLiteral("select count(distinct idvisita) from fracab")).toInt(), kVisits);
    EXPECT_EQ(committed(QStringLiteral("select count(distinct factura) from fracab")).toInt(), kVisits);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from fracab f where not exists "
                                       "(select 1 from fralin l where l.idfra=f.id)"))
                  .toInt(),
              0);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from fralin where idfra=0")).toInt(), 0);
    // Every invoice holds both lines of its visit: 2 × 30.00 + 40.00, less 15 %.
    EXPECT_EQ(
        committed(QStringLiteral("select count(*) from fracab where bimp1=100 and irpfimp=15 and importe=85"))
            .toInt(),
        kVisits);
}
