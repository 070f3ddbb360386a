// Two workstations issuing invoice numbers from one series at the same time, on the loopback
// server: every number is given once, and the only gaps are the numbers of units rolled back.

#include "support/serverdatabases.h"

#include "billing/tdmf.h"
#include "db/datamod.h"
#include "platform/fb/query.h"
#include "platform/fb/unitofwork.h"

#include <set>
#include <thread>

using namespace pv;

namespace {

class NumberingServerTest : public pvtest::ServerDatabasesTest {};

struct Issued {
    std::vector<int> committed;
    std::vector<int> rolledBack;
    QString failure;
};

// `count` invoices of entity 1, each number taken and its header written in one unit of work;
// every tenth unit is rolled back instead of committed.
void issue(Tdm& dm, Tdmf& store, int count, Issued& out) {
    try {
        for (int i = 1; i <= count; ++i) {
            fb::UnitOfWork unit(dm.mainDatabase());
            const InvoiceNumber n = store.allocateInvoiceNumber(unit.main(), 1, false);
            fb::execute(
                unit.main(),
                QStringLiteral("insert into fracab (id, idempresa, idseguro, idvisita, serie, factura, "
                               "fecha, rect) values (gen_id(IDFRACAB, 1), 1, 1, 1, ?, ?, "
                               "'2026-12-14', 'N')"),
                {n.serie, n.factura});
            if (i % 10 == 0) {
                out.rolledBack.push_back(n.factura);
                continue; // the unit rolls back as it goes
            }
            unit.commit();
            out.committed.push_back(n.factura);
        }
    } catch (const std::exception& e) {
        out.failure = QString::fromUtf8(e.what());
    }
}

} // namespace

TEST_F(NumberingServerTest, TwoWorkstationsShareOneSeriesWithoutDuplicates) {
    sql(QStringLiteral("insert into empresas (id, nombre, serie) values (1, 'CLINICA SOL', 'A')"));
    sql(QStringLiteral("create sequence FRA000001A"));

    Tdm first(run, credentials());
    Tdm second(run, credentials());
    Tdmf firstStore(first);
    Tdmf secondStore(second);
    Issued a, b;
    std::thread one([&] { issue(first, firstStore, 500, a); });
    std::thread two([&] { issue(second, secondStore, 500, b); });
    one.join();
    two.join();
    ASSERT_TRUE(a.failure.isEmpty()) << a.failure.toStdString();
    ASSERT_TRUE(b.failure.isEmpty()) << b.failure.toStdString();

    std::set<int> given;
    for (const Issued* w : {&a, &b})
        for (const std::vector<int>* list : {&w->committed, &w->rolledBack})
            for (int n : *list)
                EXPECT_TRUE(given.insert(n).second) << "number " << n << " given twice";
    EXPECT_EQ(given.size(), 1000u);
    EXPECT_EQ(*given.begin(), 1);
    EXPECT_EQ(*given.rbegin(), 1000);

    // What is stored is exactly the committed numbers: the rolled-back ones are the only gaps.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from fracab where serie='A'")).toInt(), 900);
    EXPECT_EQ(committed(QStringLiteral("select count(distinct factura) from fracab where serie='A'")).toInt(),
              900);
    for (const Issued* w : {&a, &b})
        for (int n : w->rolledBack)
            EXPECT_EQ(committed(QStringLiteral("select count(*) from fracab where factura=?"), {n}).toInt(),
                      0);
}
