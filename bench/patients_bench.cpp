// Finding patients in a practice of 100,000 patients and 500,000 visits: the look-up's
// begins-with search on the name, one keystroke at a time (and opening it on the whole table),
// the large-table mode's "contains" search, the patient listing filtered on the last visit, and
// the patient file's own reads and writes: its row read again as it opens, and a saved change.
//
// The database is built once and kept in the temporary folder ("pulvana_patients_bench_2"),
// so later runs start at once; delete the folder to build it again.

#include "common/tsortcol.h"
#include "db/dbcreation.h"
#include "patients/listpacfilter.h"
#include "patients/lookupsession.h"
#include "patients/patientlist.h"
#include "patients/patientrules.h"
#include "patients/tdmpax.h"
#include "platform/fb/attachment.h"
#include "platform/fb/dataset.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/fb/unitofwork.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <stdexcept>

using namespace pv;

namespace {

constexpr int kPatients = 100000;
constexpr int kVisitsPerPatient = 5;

QString databasePath() {
    const QString folder = QDir::temp().filePath(QStringLiteral("pulvana_patients_bench_2"));
    QDir().mkpath(folder);
    return folder + QStringLiteral("/pulvana.db");
}

// Surnames and names spread the patients over the alphabet as a real practice's would.
const char* const kBuild = R"(
EXECUTE BLOCK (N INTEGER = ?, V INTEGER = ?) AS
  DECLARE I INTEGER = 1;
  DECLARE J INTEGER;
  DECLARE A1 VARCHAR(30);
  DECLARE A2 VARCHAR(30);
  DECLARE NOM VARCHAR(30);
BEGIN
  WHILE (I <= N) DO BEGIN
    A1 = DECODE(MOD(I * 7919, 24), 0, 'GARCIA', 1, 'LOPEZ', 2, 'MARTINEZ', 3, 'SANCHEZ', 4, 'PEREZ',
      5, 'GOMEZ', 6, 'MARTIN', 7, 'JIMENEZ', 8, 'RUIZ', 9, 'HERNANDEZ', 10, 'DIAZ', 11, 'MORENO',
      12, 'ALVAREZ', 13, 'MUÑOZ', 14, 'ROMERO', 15, 'ALONSO', 16, 'GUTIERREZ', 17, 'NAVARRO',
      18, 'TORRES', 19, 'DOMINGUEZ', 20, 'VAZQUEZ', 21, 'RAMOS', 22, 'GIL', 'ZAPATA');
    A2 = DECODE(MOD(I * 104729, 23), 0, 'GARCIA', 1, 'LOPEZ', 2, 'MARTINEZ', 3, 'SANCHEZ', 4, 'PEREZ',
      5, 'GOMEZ', 6, 'MARTIN', 7, 'JIMENEZ', 8, 'RUIZ', 9, 'HERNANDEZ', 10, 'DIAZ', 11, 'MORENO',
      12, 'ALVAREZ', 13, 'MUÑOZ', 14, 'ROMERO', 15, 'ALONSO', 16, 'GUTIERREZ', 17, 'NAVARRO',
      18, 'TORRES', 19, 'DOMINGUEZ', 20, 'VAZQUEZ', 21, 'RAMOS', 'IGLESIAS');
    NOM = DECODE(MOD(I * 31, 17), 0, 'ANA', 1, 'LUIS', 2, 'MARIA', 3, 'JOSE', 4, 'CARMEN', 5, 'JUAN',
      6, 'LAURA', 7, 'DAVID', 8, 'ELENA', 9, 'PABLO', 10, 'LUCIA', 11, 'JAVIER', 12, 'PILAR',
      13, 'CARLOS', 14, 'ROSA', 15, 'MIGUEL', 'ISABEL') || ' ' || I;
    INSERT INTO PACIENTES (HISTORIA, NOMBRE, APP1, APP2, APELLIDOS, APPNOM, FNACI, SEXO, DNI, CP,
        POBLACION, SEGURO, LOPD, LOPDNO, DESACTIVADO)
      VALUES (:I, :NOM, :A1, :A2, :A1 || ' ' || :A2, :A1 || ' ' || :A2 || ', ' || :NOM,
        DATEADD(-MOD(:I * 13, 30000) DAY TO DATE '2020-01-01'), IIF(MOD(:I, 2) = 0, 'H', 'M'),
        LPAD(:I, 8, '0'), LPAD(MOD(:I, 52) * 1000 + 1, 5, '0'), 'POBLACION ' || MOD(:I, 300),
        MOD(:I, 7), 'S', IIF(MOD(:I, 500) = 0, 'S', 'N'), 'N');
    J = 0;
    WHILE (J < V) DO BEGIN
      INSERT INTO VISITAS (ID, HISTORIA, FECHA, MEDICO)
        VALUES (:I * 10 + :J, :I, DATEADD(-MOD(:I * 37 + :J * 101, 3650) DAY TO TIMESTAMP '2024-01-01 10:00:00'),
          1 + MOD(:I + :J, 3));
      J = J + 1;
    END
    I = I + 1;
  END
END)";

// Opens the benchmark's database, building it the first time.
fb::Attachment practice() {
    const QString path = databasePath();
    if (!QFile::exists(path)) {
        const QString building = path + QStringLiteral(".building");
        QFile::remove(building);
        createCarriedDatabase(building, CarriedDatabase::Main, fb::Credentials::configured());
        {
            fb::Attachment db = fb::Attachment::attach(building);
            fb::Transaction tr(db);
            fb::Statement block(tr, QString::fromUtf8(kBuild));
            block.execute({kPatients, kVisitsPerPatient});
            tr.commit();
            // Fresh index statistics, as a database in use has them.
            fb::Transaction stats(db);
            for (const char* index :
                 {"PACIENTES_APPNOM", "PACIENTES_APPNOM_AI", "VISITAS_FECHA", "VIS_PAC"}) {
                fb::Statement s(stats, QStringLiteral("SET STATISTICS INDEX %1").arg(QLatin1String(index)));
                s.execute();
            }
            stats.commit();
        }
        if (!QFile::rename(building, path))
            throw std::runtime_error("the benchmark database could not be kept");
    }
    return fb::Attachment::attach(path);
}

LookupParams byName() {
    LookupParams p;
    p.table = QStringLiteral("pacientes");
    p.keyField = QStringLiteral("historia");
    p.searchField = QStringLiteral("appnom");
    p.field3 = QStringLiteral("fnaci");
    return p;
}

// Opening the look-up on the whole table (reading every patient's key, name and birth date).
void BM_LookupOpen(benchmark::State& state) {
    fb::Attachment db = practice();
    fb::Transaction tr(db);
    fb::DataSet rows(tr);
    for (auto _ : state) {
        LookupSession session(byName(), rows, true);
        session.open();
        benchmark::DoNotOptimize(rows.recordCount());
    }
}
BENCHMARK(BM_LookupOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

// One keystroke of a begins-with search on the name: a name typed letter by letter, then
// erased letter by letter, over and over.
void BM_LookupBeginsWithKeystroke(benchmark::State& state) {
    fb::Attachment db = practice();
    fb::Transaction tr(db);
    fb::DataSet rows(tr);
    LookupSession session(byName(), rows, true);
    session.open();
    const QString typed = QStringLiteral("MUÑOZ TORRES, CARMEN 4");
    int position = 0;
    for (auto _ : state) {
        // Positions 0..n-1 type the name's letters, n..2n-1 erase them again.
        if (position < typed.size())
            session.type(typed.at(position));
        else
            session.backspace();
        position = (position + 1) % (2 * static_cast<int>(typed.size()));
        benchmark::DoNotOptimize(rows.currentRow());
    }
}
BENCHMARK(BM_LookupBeginsWithKeystroke)->Unit(benchmark::kMicrosecond);

// The large-table mode's search: the patients whose name contains a text.
void BM_LookupLargeTableContains(benchmark::State& state) {
    fb::Attachment db = practice();
    fb::Transaction tr(db);
    fb::DataSet rows(tr);
    LookupParams p = byName();
    p.largeTable = true;
    LookupSession session(p, rows, true);
    session.open();
    for (QChar c : QStringLiteral("TORRES, CARMEN 4"))
        session.type(c);
    for (auto _ : state) {
        session.search();
        benchmark::DoNotOptimize(rows.recordCount());
    }
    state.counters["rows"] = rows.recordCount();
}
BENCHMARK(BM_LookupLargeTableContains)->Unit(benchmark::kMillisecond);

// The patient listing of those whose last visit (with two of the three practitioners) was
// before 2016, with the date computed, ordered by name.
void BM_ListingLastVisitBefore(benchmark::State& state) {
    fb::Attachment db = practice();
    fb::Transaction tr(db);
    ListpacFilter filter;
    filter.ultimaVisita = ListpacDates::AntesDe;
    filter.ultimaDesde = QDate(2016, 1, 1);
    filter.calcularUltimaVisita = true;
    filter.medicosSeleccionados = state.range(0) != 0;
    filter.medicos = {1, 2};
    filter.orden = {{QStringLiteral("APPNOM"), false}};
    const ListpacQuery query = buildListpacQuery(filter, false);
    fb::DataSet rows(tr);
    for (auto _ : state) {
        openListpac(rows, query);
        benchmark::DoNotOptimize(rows.recordCount());
    }
    state.counters["rows"] = rows.recordCount();
}
BENCHMARK(BM_ListingLastVisitBefore)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same with a services filter too: patients with any of two services in a year.
void BM_ListingServicesAndLastVisit(benchmark::State& state) {
    fb::Attachment db = practice();
    fb::Transaction tr(db);
    ListpacFilter filter;
    filter.ultimaVisita = ListpacDates::APartirDe;
    filter.ultimaDesde = QDate(2023, 1, 1);
    filter.servicios1 = {QDate(2023, 1, 1), QDate(2023, 12, 31), false, true, {QStringLiteral("CONS")}};
    const ListpacQuery query = buildListpacQuery(filter, false);
    fb::DataSet rows(tr);
    for (auto _ : state) {
        openListpac(rows, query);
        benchmark::DoNotOptimize(rows.recordCount());
    }
    state.counters["rows"] = rows.recordCount();
}
BENCHMARK(BM_ListingServicesAndLastVisit)->Unit(benchmark::kMillisecond)->Iterations(3);

// The patient list as it opens: every column of the patients, in history order, as the grid shows
// them (the first rows; the rest as it scrolls), or ordered by name.
TSortCol patientListSort(const char* column) {
    TSortCol sort;
    sort.Columnas = {"HISTORIA",  "APPNOM",    "FNACI",    "DNI",  "CP",
                     "POBLACION", "PROVINCIA", "TELEFONO", "MOVIL"};
    sort.ColActiva = QLatin1String(column);
    return sort;
}

void openPatientList(fb::Attachment& db, fb::DataSet& rows, const char* column) {
    const PatientListQuery query = patientListQuery(db, patientListSort(column), QString());
    rows.close();
    rows.setSelectSql(query.sql);
    rows.open();
}

void BM_PatientListOpen(benchmark::State& state) {
    fb::Attachment db = practice();
    fb::Transaction reading(db, fb::TransactionOptions::readOnlyCommitted());
    fb::DataSet rows(reading);
    const char* column = state.range(0) == 0 ? "HISTORIA" : "APPNOM";
    for (auto _ : state) {
        openPatientList(db, rows, column);
        benchmark::DoNotOptimize(rows.recordCount());
    }
}
BENCHMARK(BM_PatientListOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Scrolling the patient list to its last row: every patient read.
void BM_PatientListScrollToTheEnd(benchmark::State& state) {
    fb::Attachment db = practice();
    fb::Transaction reading(db, fb::TransactionOptions::readOnlyCommitted());
    fb::DataSet rows(reading);
    for (auto _ : state) {
        openPatientList(db, rows, "HISTORIA");
        rows.last();
        benchmark::DoNotOptimize(rows.recordCount());
    }
}
BENCHMARK(BM_PatientListScrollToTheEnd)->Unit(benchmark::kMillisecond)->Iterations(3);

// The patient file's data set on one patient, as the file edits it: every column, written
// narrowly and optimistically, with the derived name columns.
std::unique_ptr<fb::DataSet> patientFile(fb::Transaction& reading, int historia) {
    auto pac = std::make_unique<fb::DataSet>(reading);
    pac->setSelectSql(QStringLiteral("select * from pacientes where historia=:H"));
    pac->setParam(QStringLiteral("H"), historia);
    pac->setTable(Tdmpax::table());
    pac->setBeforePost(derivePatientRow);
    pac->open();
    return pac;
}

// Opening the patient file: the row read again by its key, so the file shows what other
// workstations saved since the list was read.
void BM_PatientFileOpen(benchmark::State& state) {
    fb::Attachment db = practice();
    fb::Transaction reading(db, fb::TransactionOptions::readOnlyCommitted());
    const std::unique_ptr<fb::DataSet> pac = patientFile(reading, 1);
    int historia = 1;
    for (auto _ : state) {
        pac->setParam(QStringLiteral("H"), historia);
        pac->close();
        pac->open();
        benchmark::DoNotOptimize(pac->reloadCurrent());
        historia = (historia + 7919) % kPatients + 1; // spread over the table
    }
}
BENCHMARK(BM_PatientFileOpen)->Unit(benchmark::kMicrosecond);

// "Guardar" of the patient file with one field changed: the narrow update where the field still
// holds what was read, the row read back, and the commit, as one unit of work.
void BM_PatientFileSave(benchmark::State& state) {
    fb::Attachment db = practice();
    fb::Transaction reading(db, fb::TransactionOptions::readOnlyCommitted());
    const std::unique_ptr<fb::DataSet> pac = patientFile(reading, 50000);
    int n = 0;
    for (auto _ : state) {
        fb::UnitOfWork unit(db);
        pac->edit();
        pac->setValue(QStringLiteral("TELEFONO"), QStringLiteral("600%1").arg(++n, 6, 10, QLatin1Char('0')));
        pac->post(unit.main());
        unit.commit();
    }
}
BENCHMARK(BM_PatientFileSave)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
