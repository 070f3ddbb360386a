// The visit screen in a practice of 100,000 patients and 500,000 visits: opening it on a patient
// with 500 earlier visits (the practitioner's last visit is that patient's), and moving to the
// previous and next visit from there. Both are what a practitioner waits for at every patient.
// The visit diary read again over every visit of the practice (what "Visto", "Pendiente" and
// "Actualizar diario" do), newest number first and newest moment first, up to the rows a screen
// shows with every column worked out (target: under 100 ms).
//
// The databases are built once and kept in the temporary folder ("pulvana_clinical_bench_3"), so
// later runs start at once; delete the folder to build them again.

#include "clinical/paragraphsearch.h"
#include "clinical/tfvisitas.h"
#include "clinical/visitdiary.h"
#include "clinical/visitreporttab.h"
#include "config/runstate.h"
#include "db/datamod.h"
#include "db/dbcreation.h"
#include "platform/fb/attachment.h"
#include "platform/fb/dataset.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/runtime/uiservice.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <stdexcept>

using namespace pv;

namespace {

constexpr int kPatients = 100000;
constexpr int kVisits = 500000;
constexpr int kBusyPatient = 1; // the patient with 500 visits

QString folder() {
    const QString path = QDir::temp().filePath(QStringLiteral("pulvana_clinical_bench_3"));
    QDir().mkpath(path);
    return path + QLatin1Char('/');
}

// Patients spread over the alphabet; visits spread over ten years among three practitioners, the
// busy patient's 500 the latest of practitioner 1.
const char* const kBuild = R"(
EXECUTE BLOCK (N INTEGER = ?, V INTEGER = ?, B INTEGER = ?) AS
  DECLARE I INTEGER = 1;
  DECLARE J INTEGER = 1;
BEGIN
  WHILE (I <= N) DO BEGIN
    INSERT INTO PACIENTES (HISTORIA, NOMBRE, APP1, APP2, APELLIDOS, APPNOM, FNACI, SEXO, PROVINCIA, SEGURO, TARIFA,
        POLIZA, LOPD, LOPDNO, DESACTIVADO)
      VALUES (:I, 'NOMBRE ' || :I, 'APELLIDO' || MOD(:I, 997), 'SEGUNDO', 'APELLIDO' || MOD(:I, 997) || ' SEGUNDO',
        'APELLIDO' || MOD(:I, 997) || ' SEGUNDO, NOMBRE ' || :I, DATEADD(-MOD(:I * 13, 30000) DAY TO DATE '2020-01-01'),
        'M', 'PROVINCIA ' || MOD(:I, 50), 1, 0, '', 'S', IIF(MOD(:I, 500) = 0, 'S', 'N'), 'N');
    I = I + 1;
  END
  WHILE (J <= V - B) DO BEGIN
    INSERT INTO VISITAS (ID, HISTORIA, FECHA, MEDICO, SEGURO, TARIFA, POLIZA, VISTO)
      VALUES (:J, 2 + MOD(:J * 7919, :N - 1), DATEADD(-MOD(:J * 37, 3650) DAY TO TIMESTAMP '2025-01-01 10:00:00'),
        1 + MOD(:J, 3), 1, 0, '', 'S');
    J = J + 1;
  END
  I = 0;
  WHILE (I < B) DO BEGIN
    INSERT INTO VISITAS (ID, HISTORIA, FECHA, MEDICO, SEGURO, TARIFA, POLIZA, VISTO)
      VALUES (:J + :I, 1, DATEADD(:I DAY TO TIMESTAMP '2025-01-02 10:00:00'), 1, 1, 0, '', 'S');
    I = I + 1;
  END
END)";

RunState databases(const QString& mainDatabase) {
    RunState run;
    run.PathDb = mainDatabase;
    run.PathDbDoc = folder() + QStringLiteral("pulvanadoc.db");
    run.PathDbLog = folder() + QStringLiteral("logs.db");
    return run;
}

// The data module on a main database of the folder (with the folder's documents and log
// databases), its content written by `fill` the first time and kept for later runs.
std::unique_ptr<Tdm> cachedPractice(const QString& file, const std::function<void(fb::Transaction&)>& fill,
                                    const std::vector<const char*>& indexes) {
    const QString path = folder() + file;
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
            fill(tr);
            tr.commit();
            // Fresh index statistics, as a database in use has them.
            fb::Transaction stats(db);
            for (const char* index : indexes)
                fb::Statement(stats, QStringLiteral("SET STATISTICS INDEX %1").arg(QLatin1String(index)))
                    .execute();
            stats.commit();
        }
        if (!QFile::rename(building, path))
            throw std::runtime_error("the benchmark database could not be kept");
    }
    auto dm = std::make_unique<Tdm>(databases(path), fb::Credentials::configured());
    if (!dm->isConnected())
        throw std::runtime_error("the benchmark databases could not be opened");
    return dm;
}

void runSql(fb::Transaction& tr, const QString& sql) {
    fb::Statement(tr, sql).execute();
}

std::unique_ptr<Tdm> practice() {
    return cachedPractice(
        QStringLiteral("pulvana.db"),
        [](fb::Transaction& tr) {
            for (const char* row :
                 {"insert into medicos (id, nombre, activo, tipo, permisos) values "
                  "(1, 'DRA. PEREZ', 'S', 'M', 'SSSSSSSSS')",
                  "insert into medicos (id, nombre, activo, tipo) values (2, 'DR. RUIZ', 'S', 'M')",
                  "insert into medicos (id, nombre, activo, tipo) values (3, 'DR. SANZ', 'S', 'M')",
                  "insert into seguros (id, nombre) values (1, 'PRIVADO')",
                  "insert into parrafos (id, nombre) values (1, 'ANAMNESIS')"})
                runSql(tr, QString::fromUtf8(row));
            fb::Statement block(tr, QString::fromUtf8(kBuild));
            block.execute({kPatients, kVisits, 500});
        },
        {"VISITAS_FECHA", "VISITAS_FECHA_DESC", "VISITAS_HISTFECHA", "VIS_PAC", "VISITAS_ID_DESC",
         "PACIENTES_HISTORIA_DESC"});
}

// Answers nothing: the screen asks no question on these paths, and says nothing worth waiting for.
class SilentUi : public UiService {
public:
    void message(MessageKind, const QString&, const QString&) override {}
    Answer ask(MessageKind, const QString&, const QString&, const std::vector<Answer>&,
               Answer answer) override {
        return answer;
    }
    std::optional<QString> inputText(const QString&, const QString&, const QString&,
                                     const InputOptions&) override {
        return std::nullopt;
    }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFileNames(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString folderName(const QString&, const QString&) override { return {}; }
};

VisitScreenContext practitioner() {
    VisitScreenContext context;
    context.user = {1, QStringLiteral("DRA. PEREZ"), true, {}, 0};
    context.lopdAvisar = false;
    return context;
}

// The screen made and shown on the practitioner's last visit, whose patient has 500 visits.
void BM_OpenVisitScreen(benchmark::State& state) {
    const std::unique_ptr<Tdm> dm = practice();
    for (auto _ : state) {
        TfVisitas screen(*dm, practitioner());
        screen.start();
        if (screen.store().historia() != kBusyPatient)
            state.SkipWithError("not on the busy patient");
    }
}
BENCHMARK(BM_OpenVisitScreen)->Unit(benchmark::kMillisecond)->Iterations(10);

// One move to the previous or next visit, back and forth, among all the visits.
void BM_NextVisit(benchmark::State& state) {
    const std::unique_ptr<Tdm> dm = practice();
    TfVisitas screen(*dm, practitioner());
    screen.start();
    bool back = true;
    for (auto _ : state) {
        if (back)
            screen.Anterior();
        else
            screen.Siguiente();
        back = !back;
    }
}
BENCHMARK(BM_NextVisit)->Unit(benchmark::kMillisecond)->Iterations(50);

// The diary of every practitioner and every day, read again and its first 40 rows shown; the
// argument orders it by the visit's moment (1) or number (0).
void BM_DiaryReload(benchmark::State& state) {
    const std::unique_ptr<Tdm> dm = practice();
    VisitDiary diary(*dm);
    const QStringList columns = {QStringLiteral("CALCFECHA"),  QStringLiteral("CALCMEDICO"),
                                 QStringLiteral("CALCAPPNOM"), QStringLiteral("NUMFRA"),
                                 QStringLiteral("VACIO"),      QStringLiteral("VACIOP"),
                                 QStringLiteral("CALCDOC"),    QStringLiteral("CALCTIEMPO")};
    for (auto _ : state) {
        diary.load({false, 0, 0, state.range(0) == 1});
        fb::DataSet& rows = diary.IbqDiario();
        for (int r = 0; r < std::min(40, rows.recordCount()); ++r)
            for (const QString& column : columns)
                benchmark::DoNotOptimize(rows.record(r).value(column));
        if (rows.recordCount() < 40)
            state.SkipWithError("the diary is short of visits");
    }
}
BENCHMARK(BM_DiaryReload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

// The report: a patient with 500 visits of nine entries each, and other patients' visits up to
// 100,000 entries of about 3 KB of RTF; three allergy and two carried-over paragraphs.
const char* const kReports = R"(
EXECUTE BLOCK (E INTEGER = ?) AS
  DECLARE I INTEGER = 0;
  DECLARE V INTEGER = 0;
  DECLARE P INTEGER;
  DECLARE H INTEGER;
  DECLARE T BLOB SUB_TYPE 0;
BEGIN
  WHILE (I < E) DO BEGIN
    IF (MOD(I, 9) = 0) THEN BEGIN
      V = V + 1;
      H = IIF(V <= 500, 1, 2 + MOD(V, 2000));
      INSERT INTO VISITAS (ID, HISTORIA, FECHA, MEDICO, SEGURO, TARIFA, POLIZA, VISTO)
        VALUES (:V, :H, DATEADD(:V MINUTE TO TIMESTAMP '2020-01-01 09:00:00'), 1, 1, 0, '', 'S');
    END
    P = 1 + MOD(I, 9);
    T = '{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0 Arial;}}\f0\fs20 ';
    T = T || LPAD('', 2900, 'Paciente refiere dolor de espalda con irradiacion. ');
    IF (MOD(I, 97) = 0) THEN T = T || ' hallazgo infrecuente ';
    T = T || '\par}';
    INSERT INTO RESULTADOS (ID, VISITA, MEDICO, PARRAFO, FECHA, ACTIVO, MEMO)
      VALUES (:I + 1, :V, 1, :P, DATEADD(:V MINUTE TO TIMESTAMP '2026-01-01 09:00:00'), 'S', :T);
    I = I + 1;
  END
END)";

std::unique_ptr<Tdm> reportPractice() {
    return cachedPractice(
        QStringLiteral("informes.db"),
        [](fb::Transaction& tr) {
            runSql(tr,
                   QStringLiteral(
                       "insert into medicos (id, nombre, activo, tipo, permisos) values (1, 'DRA. PEREZ', "
                       "'S', 'M', 'SSSSSSSSS')"));
            runSql(tr, QStringLiteral("insert into seguros (id, nombre) values (1, 'PRIVADO')"));
            const char* names[] = {
                "MOTIVO",      "ANTECEDENTES", "ALERGIAS",    "ALERGIAS FARMACOS", "ALERGIAS ALIMENTOS",
                "EXPLORACION", "PRUEBAS",      "DIAGNOSTICO", "TRATAMIENTO"};
            for (int p = 1; p <= 9; ++p)
                runSql(tr,
                       QStringLiteral(
                           "insert into parrafos (id, nombre, recupera, aler) values (%1, '%2', '%3', '%4')")
                           .arg(p)
                           .arg(QLatin1String(names[p - 1]))
                           .arg(p <= 3 ? QStringLiteral("S") : QStringLiteral("."))
                           .arg(p >= 3 && p <= 5 ? QStringLiteral("S") : QStringLiteral(".")));
            runSql(tr,
                   QStringLiteral(
                       "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 2001) DO BEGIN INSERT "
                       "INTO PACIENTES (HISTORIA, NOMBRE, APP1, APELLIDOS, APPNOM, FNACI, SEGURO, LOPD) "
                       "VALUES (:I, 'ANA', 'GARCIA', 'GARCIA', 'GARCIA, ANA', '1980-01-01', 1, 'S'); I = I "
                       "+ 1; END END"));
            fb::Statement block(tr, QString::fromUtf8(kReports));
            block.execute({100000});
        },
        {"VISITAS_FECHA", "VISITAS_HISTFECHA", "VIS_PAC", "VISITAS_ID_DESC", "RES_VIS"});
}

// The "Informe" tab shown on a visit of the patient with 500 visits: its nine entries, and the
// allergy panel read from it (or from the previous visit), one visit and then another.
void BM_OpenInformeTab(benchmark::State& state) {
    const std::unique_ptr<Tdm> dm = reportPractice();
    VisitReportTab tab(*dm, practitioner().user, ReportTabSettings{});
    int visit = 499;
    for (auto _ : state) {
        visit = visit == 499 ? 500 : 499;
        tab.showVisit({visit, 1, 1});
    }
}
BENCHMARK(BM_OpenInformeTab)->Unit(benchmark::kMillisecond)->Iterations(20);

// The paragraph search over all 100,000 entries (about 300 MB of text) for a rare phrase.
void BM_ParagraphSearch(benchmark::State& state) {
    const std::unique_ptr<Tdm> dm = reportPractice();
    ParagraphSearch search(*dm, -1);
    ParagraphSearchCriteria criteria;
    criteria.from = QDate(2000, 1, 1);
    criteria.to = QDate(2030, 1, 1);
    criteria.text = QStringLiteral("hallazgo infrecuente");
    criteria.mode = WordMode::Phrase;
    for (auto _ : state) {
        bool cancelled = false;
        const auto hits = search.run(criteria, nullptr, cancelled);
        state.counters["hits"] = static_cast<double>(hits.size());
    }
}
BENCHMARK(BM_ParagraphSearch)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same entries only read, texts and all, as the search reads them (texts inside the rows):
// the part of the search the database takes.
void BM_ReadAllEntries(benchmark::State& state) {
    const std::unique_ptr<Tdm> dm = reportPractice();
    for (auto _ : state) {
        fb::Statement rows(dm->reading(), QStringLiteral("select re.id, ") +
                                              fb::inlinedBlobColumns(QStringLiteral("re.memo")) +
                                              QStringLiteral(" from resultados re order by re.fecha"));
        rows.execute();
        qint64 bytes = 0;
        while (rows.next())
            bytes += rows.inlinedBlobBytes(1).size();
        state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    }
}
BENCHMARK(BM_ReadAllEntries)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setUi(std::make_unique<SilentUi>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
