// The database layer's cost per row against the engine's own limit: 100,000 inserts bound and
// executed one by one through our Statement, versus the same rows inserted by the engine inside
// one EXECUTE BLOCK; and a keyed look-up in a read-only transaction.

#include "platform/fb/attachment.h"
#include "platform/fb/script.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/money/money.h"

#include <QDate>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace pv;
using namespace pv::fb;

namespace {

// Used by both insert benchmarks, by the items-processed counts and as the modulus of the look-up
// keys. Filled's block writes 100000 on its own, so the two must agree for every key to find a
// row.
constexpr int kRows = 100'000;

const char* kSchema = "CREATE TABLE ROWS_T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(60), "
                      "AMOUNT NUMERIC(10,2), SEEN DATE);";

// Each Database has its own temporary folder holding one file with ROWS_T. Members are destroyed
// in reverse order, so db is released before folder removes the file.
struct Database {
    QTemporaryDir folder;
    Attachment db;
    Database() {
        db = Attachment::create(folder.filePath(QStringLiteral("bench.fdb")));
        executeScript(db, QString::fromUtf8(kSchema));
    }
    // The delete and commit run as one script, so each timed iteration inserts IDs 0 to kRows-1
    // into an empty table without primary-key clashes.
    void emptyTable() { executeScript(db, QStringLiteral("DELETE FROM ROWS_T; COMMIT;")); }
};

// The statement is prepared once per iteration, then bound and executed for each row. Prepare,
// inserts and commit are all timed.
void BM_PreparedInserts(benchmark::State& state) {
    Database d;
    for (auto _ : state) {
        state.PauseTiming();
        d.emptyTable();
        state.ResumeTiming();
        Transaction tr(d.db);
        Statement insert(tr,
                         QStringLiteral("INSERT INTO ROWS_T (ID, NAME, AMOUNT, SEEN) VALUES (?, ?, ?, ?)"));
        const QDate day(2026, 12, 13);
        for (int i = 0; i < kRows; ++i) {
            // The values come from i; for example i = 400 gives "Paciente 400", 2800 cents, and
            // the day plus 35 days (400 % 365).
            insert.bindAll({i, QStringLiteral("Paciente %1").arg(i),
                            QVariant::fromValue(Money::fromCents(i * 7)), day.addDays(i % 365)});
            insert.execute();
        }
        tr.commit();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PreparedInserts)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExecuteBlockInserts(benchmark::State& state) {
    Database d;
    for (auto _ : state) {
        state.PauseTiming();
        d.emptyTable();
        state.ResumeTiming();
        Transaction tr(d.db);
        // The loop runs inside the engine and N is bound to kRows. The values match the prepared
        // version: :I * 0.07 equals i * 7 cents, and the date adds MOD(:I, 365) days to the same
        // day.
        Statement block(
            tr, QStringLiteral(
                    "EXECUTE BLOCK (N INTEGER = ?) AS DECLARE I INTEGER = 0; BEGIN "
                    "WHILE (I < N) DO BEGIN "
                    "INSERT INTO ROWS_T (ID, NAME, AMOUNT, SEEN) VALUES "
                    "(:I, 'Paciente ' || :I, :I * 0.07, DATEADD(MOD(:I, 365) DAY TO DATE '2026-12-13')); "
                    "I = I + 1; END END"));
        block.execute({kRows});
        tr.commit();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ExecuteBlockInserts)->Unit(benchmark::kMillisecond)->Iterations(3);

// The table is filled once per benchmark, before its loop, with only ID and NAME, 100000 rows in
// one engine-side loop.
struct Filled : Database {
    Filled() {
        Transaction tr(db);
        Statement block(tr,
                        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 100000) DO "
                                       "BEGIN INSERT INTO ROWS_T (ID, NAME) VALUES (:I, 'P' || :I); "
                                       "I = I + 1; END END"));
        block.execute();
        tr.commit();
    }
};

// The statement is prepared once. Each iteration binds a key, fetches one row, reads the name and
// closes the cursor so the same statement can run again.
void BM_KeyedLookup(benchmark::State& state) {
    Filled d;
    Transaction tr(d.db, TransactionOptions::readOnlyCommitted());
    Statement lookup(tr, QStringLiteral("SELECT NAME FROM ROWS_T WHERE ID = ?"));
    int key = 0;
    for (auto _ : state) {
        lookup.bind(0, key);
        lookup.executeAndFetch();
        benchmark::DoNotOptimize(lookup.asString(0));
        lookup.close();
        // Stepping by 7919 spreads the keys over the index: 0, 7919, 15838 and so on. 7919 shares
        // no factor with 100000, so every key comes up before the cycle repeats.
        key = (key + 7919) % kRows;
    }
}
BENCHMARK(BM_KeyedLookup);

// This matches BM_KeyedLookup but prepares the statement in every iteration, so the difference
// between the two is the cost of preparing. The statement is destroyed at the end of each
// iteration, so it needs no close.
void BM_KeyedLookupPreparedEachTime(benchmark::State& state) {
    Filled d;
    Transaction tr(d.db, TransactionOptions::readOnlyCommitted());
    int key = 0;
    for (auto _ : state) {
        Statement lookup(tr, QStringLiteral("SELECT NAME FROM ROWS_T WHERE ID = ?"));
        lookup.bind(0, key);
        lookup.executeAndFetch();
        benchmark::DoNotOptimize(lookup.asString(0));
        key = (key + 7919) % kRows;
    }
}
BENCHMARK(BM_KeyedLookupPreparedEachTime);

} // namespace

BENCHMARK_MAIN();
