// Billing: 1,000 invoice numbers taken in a row, each in its own unit of work as the invoicing
// screens take them, on a series that already holds 100,000 invoices (the duplicate check reads
// the stored invoices at every number); and "Servicios por seguro" loaded for a service priced in
// the 250 rate tables of 50 insurers (5 each), in a catalogue of 100 services. Then invoicing
// visits: 1,000 invoices issued in a row, each from the pending lines of its own visit through the
// same unit of work as "Facturar", and the services panel's "Total" of a visit with 200 lines.
//
// The databases are built once and kept in the temporary folder ("pulvana_billing_bench_2"), so
// later runs start at once; delete the folder to build them again.

#include "billing/servicestore.h"
#include "billing/tdmf.h"
#include "billing/visitservices.h"
#include "config/runstate.h"
#include "db/datamod.h"
#include "db/dbcreation.h"
#include "platform/fb/attachment.h"
#include "platform/fb/generator.h"
#include "platform/fb/query.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/fb/unitofwork.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <stdexcept>

using namespace pv;

namespace {

constexpr int kStoredInvoices = 100000;
constexpr int kInsurers = 50;
constexpr int kServices = 100;

QString folder() {
    const QString path = QDir::temp().filePath(QStringLiteral("pulvana_billing_bench_2"));
    QDir().mkpath(path);
    return path + QLatin1Char('/');
}

RunState databases(const QString& mainDatabase) {
    RunState run;
    run.PathDb = mainDatabase;
    run.PathDbDoc = folder() + QStringLiteral("pulvanadoc.db");
    run.PathDbLog = folder() + QStringLiteral("logs.db");
    return run;
}

// Two entities with their series; entity 1's series "A" with 100,000 invoices over ten years.
const char* const kInvoices = R"(
EXECUTE BLOCK (N INTEGER = ?) AS
  DECLARE I INTEGER = 1;
BEGIN
  WHILE (I <= N) DO BEGIN
    INSERT INTO FRACAB (ID, IDEMPRESA, IDSEGURO, IDVISITA, SERIE, FACTURA, FECHA, BIMP1, IRPFIMP, IRPFPOR, IMPORTE, RECT)
      VALUES (:I, 1 + MOD(:I, 2), 1, :I, IIF(MOD(:I, 2) = 0, 'A', 'B'), (:I + 1) / 2,
        DATEADD(-MOD(:I, 3650) DAY TO DATE '2026-12-01'), 60, 0, 0, 60, 'N');
    I = I + 1;
  END
END)";

// 50 insurers (ids 2 to 51), each with its default table and four tariffs; 100 services, each
// priced in every rate table.
const char* const kRateTables = R"(
EXECUTE BLOCK (NI INTEGER = ?, NS INTEGER = ?) AS
  DECLARE I INTEGER = 2;
  DECLARE T INTEGER;
  DECLARE S INTEGER;
BEGIN
  S = 1;
  WHILE (S <= NS) DO BEGIN
    INSERT INTO SERVICIOS (ID, CODIGO, NOMBRE) VALUES (:S, 'S' || :S, 'SERVICIO ' || :S);
    S = S + 1;
  END
  WHILE (I <= NI + 1) DO BEGIN
    INSERT INTO SEGUROS (ID, NOMBRE, FORMAP) VALUES (:I, 'SEGURO ' || :I, 2);
    T = 0;
    WHILE (T <= 4) DO BEGIN
      IF (T > 0) THEN
        INSERT INTO TARIFAS (ID, CIA, NOMBRE) VALUES (:I * 10 + :T, :I, 'BAREMO ' || :T);
      S = 1;
      WHILE (S <= NS) DO BEGIN
        INSERT INTO SERVICIOCIA (ID, CIA, TARIFA, CODIGO, NOMBRE, CODIGOEXT, PRECIO)
          VALUES (GEN_ID(IDSERVICIOCIA, 1), :I, IIF(:T = 0, 0, :I * 10 + :T), 'S' || :S, 'NOMBRE ' || :S,
            'C' || :S, 10 + :S);
        S = S + 1;
      END
      T = T + 1;
    END
    I = I + 1;
  END
END)";

std::unique_ptr<Tdm> practice() {
    const QString path = folder() + QStringLiteral("pulvana.db");
    if (!QFile::exists(path)) {
        const QString building = path + QStringLiteral(".building");
        QFile::remove(building);
        const fb::Credentials credentials = fb::Credentials::configured();
        createCarriedDatabase(building, CarriedDatabase::Main, credentials);
        const RunState run = databases(building);
        if (!QFile::exists(run.PathDbDoc))
            createCarriedDatabase(run.PathDbDoc, CarriedDatabase::Documents, credentials);
        if (!QFile::exists(run.PathDbLog))
            createCarriedDatabase(run.PathDbLog, CarriedDatabase::Log, credentials);
        {
            fb::Attachment db = fb::Attachment::attach(building, credentials);
            fb::Transaction tr(db);
            for (const char* statement :
                 {"insert into empresas (id, nombre, serie) values (1, 'CLINICA SOL', 'A')",
                  "insert into empresas (id, nombre, serie) values (2, 'DRA. PEREZ', 'B')"})
                fb::Statement(tr, QString::fromLatin1(statement)).execute();
            fb::Statement(tr, QString::fromUtf8(kInvoices)).execute({kStoredInvoices});
            fb::Statement(tr, QString::fromUtf8(kRateTables)).execute({kInsurers, kServices});
            tr.commit();
            fb::Transaction ddl(db);
            for (const char* statement : {"create sequence FRA000001A", "create sequence FRA000002B"})
                fb::Statement(ddl, QString::fromLatin1(statement)).execute();
            ddl.commit();
            fb::Transaction counters(db);
            fb::setGeneratorValue(counters, QStringLiteral("FRA000001A"), kStoredInvoices / 2);
            fb::setGeneratorValue(counters, QStringLiteral("FRA000002B"), kStoredInvoices / 2);
            fb::setGeneratorValue(counters, QStringLiteral("IDFRACAB"), kStoredInvoices);
            counters.commit();
        }
        if (!QFile::rename(building, path))
            throw std::runtime_error("the benchmark database could not be kept");
    }
    auto dm = std::make_unique<Tdm>(databases(path), fb::Credentials::configured());
    if (!dm->isConnected())
        throw std::runtime_error("the benchmark databases could not be opened");
    return dm;
}

// 1,000 numbers of entity 1's series, each taken in a unit of work that commits.
void BM_AllocateThousandNumbers(benchmark::State& state) {
    const std::unique_ptr<Tdm> dm = practice();
    Tdmf store(*dm);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            fb::UnitOfWork unit(dm->mainDatabase());
            benchmark::DoNotOptimize(store.allocateInvoiceNumber(unit.main(), 1, false));
            unit.commit();
        }
    }
}
BENCHMARK(BM_AllocateThousandNumbers)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same 1,000 numbers taken inside one unit of work: the allocation without the commits.
void BM_AllocateThousandNumbersInOneUnit(benchmark::State& state) {
    const std::unique_ptr<Tdm> dm = practice();
    Tdmf store(*dm);
    for (auto _ : state) {
        fb::UnitOfWork unit(dm->mainDatabase());
        for (int i = 0; i < 1000; ++i)
            benchmark::DoNotOptimize(store.allocateInvoiceNumber(unit.main(), 1, false));
        unit.commit();
    }
}
BENCHMARK(BM_AllocateThousandNumbersInOneUnit)->Unit(benchmark::kMillisecond)->Iterations(3);

// "Servicios por seguro" of one service: its row in each of the 250 rate tables.
void BM_LoadServicePrices(benchmark::State& state) {
    const std::unique_ptr<Tdm> dm = practice();
    ServiceStore store(*dm);
    for (auto _ : state) {
        const ServicePrices prices = store.loadPrices(QStringLiteral("S50"), PriceFilter::Todos);
        if (prices.rows.size() != kInsurers * 5)
            state.SkipWithError("not one row per rate table");
    }
}
BENCHMARK(BM_LoadServicePrices)->Unit(benchmark::kMillisecond)->Iterations(20);

// Pending lines for `visits` visits from `first` on (two each), and visit `busy` with 200, written
// once per process.
void addPendingLines(Tdm& dm, int first, int visits, int busy) {
    fb::UnitOfWork unit(dm.mainDatabase());
    fb::Statement(unit.main(), QStringLiteral(R"(
EXECUTE BLOCK (F INTEGER = ?, N INTEGER = ?, B INTEGER = ?) AS
  DECLARE V INTEGER;
  DECLARE I INTEGER = 0;
BEGIN
  V = F;
  WHILE (V < F + N) DO BEGIN
    INSERT INTO FRALIN (ID, IDFRA, IDVISITA, CODSER, CANT, PVP, IDMEDICO, IDEMPRESA, FACTURARA, FECHA, FORMAP,
        BAREMO, TARIFA)
      VALUES (GEN_ID(IDFRALIN, 1), 0, :V, 'S1', 2, 30, 1, 1, 'S', '2026-12-14', 2, 2, 0);
    INSERT INTO FRALIN (ID, IDFRA, IDVISITA, CODSER, CANT, PVP, IDMEDICO, IDEMPRESA, FACTURARA, FECHA, FORMAP,
        BAREMO, TARIFA)
      VALUES (GEN_ID(IDFRALIN, 1), 0, :V, 'S2', 1, 40, 1, 2, 'P', '2026-12-14', 1, 1, 0);
    V = V + 1;
  END
  WHILE (I < 200) DO BEGIN
    INSERT INTO FRALIN (ID, IDFRA, IDVISITA, CODSER, CANT, PVP, IDMEDICO, IDEMPRESA, FACTURARA, FECHA, FORMAP,
        BAREMO, TARIFA)
      VALUES (GEN_ID(IDFRALIN, 1), 0, :B, 'S' || (1 + MOD(:I, 100)), 1 + MOD(:I, 3), 10 + MOD(:I, 50), 1,
        1 + MOD(:I, 2), IIF(MOD(:I, 3) = 0, 'P', 'S'), '2026-12-14', 2, 2, 0);
    I = I + 1;
  END
END)"))
        .execute({first, visits, busy});
    unit.commit();
}

// 1,000 invoices, each of the insurer lines of its own visit, one after another.
void BM_IssueThousandInvoices(benchmark::State& state) {
    const std::unique_ptr<Tdm> dm = practice();
    Tdmf store(*dm);
    // Visits no earlier run used: past the highest one with lines (the busy visit of BM_ServicesTotal
    // stands below them).
    int first =
        std::max(fb::queryValue(dm->reading(), QStringLiteral("select max(idvisita) from fralin")).toInt(),
                 10000000) +
        2;
    for (auto _ : state) {
        state.PauseTiming();
        addPendingLines(*dm, first, 1000, first - 1);
        state.ResumeTiming();
        for (int visit = first; visit < first + 1000; ++visit) {
            InvoiceRequest request;
            request.visit = visit;
            request.entity = 1;
            request.toInsurer = true;
            request.visitInsurer = 2;
            request.date = QDate(2026, 12, 14);
            benchmark::DoNotOptimize(store.issueInvoice(request, 1));
        }
        first += 1000;
    }
}
BENCHMARK(BM_IssueThousandInvoices)->Unit(benchmark::kMillisecond)->Iterations(2);

// "Total" of the services panel on a visit with 200 pending lines of two entities and both parties.
void BM_ServicesTotal(benchmark::State& state) {
    const std::unique_ptr<Tdm> dm = practice();
    constexpr int kBusyVisit = 9999999;
    if (fb::queryValue(dm->reading(), QStringLiteral("select count(*) from fralin where idvisita=?"),
                       {kBusyVisit})
            .toInt() == 0)
        addPendingLines(*dm, kBusyVisit + 1, 0, kBusyVisit);
    Tdmf store(*dm);
    VisitServices panel(*dm, store);
    ServicesVisit visit;
    visit.id = kBusyVisit;
    visit.insurer = 2;
    panel.setVisit(visit);
    for (auto _ : state)
        benchmark::DoNotOptimize(panel.totalText());
}
BENCHMARK(BM_ServicesTotal)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
