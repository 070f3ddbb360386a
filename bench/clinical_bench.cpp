// The visit screen in a practice of 100,000 patients and 500,000 visits: opening it on a patient
// with 500 earlier visits (the practitioner's last visit is that patient's), and moving to the
// previous and next visit from there. Both are what a practitioner waits for at every patient.
//
// The databases are built once and kept in the temporary folder ("pulvana_clinical_bench_2"), so
// later runs start at once; delete the folder to build them again.

#include "clinical/tfvisitas.h"
#include "config/runstate.h"
#include "db/datamod.h"
#include "db/dbcreation.h"
#include "platform/fb/attachment.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/runtime/uiservice.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <stdexcept>

using namespace pv;

namespace {

constexpr int kPatients = 100000;
constexpr int kVisits = 500000;
constexpr int kBusyPatient = 1; // the patient with 500 visits

QString folder() {
    const QString path = QDir::temp().filePath(QStringLiteral("pulvana_clinical_bench_2"));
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
            for (const char* row :
                 {"insert into medicos (id, nombre, activo, tipo, permisos) values "
                  "(1, 'DRA. PEREZ', 'S', 'M', 'SSSSSSSSS')",
                  "insert into medicos (id, nombre, activo, tipo) values (2, 'DR. RUIZ', 'S', 'M')",
                  "insert into medicos (id, nombre, activo, tipo) values (3, 'DR. SANZ', 'S', 'M')",
                  "insert into seguros (id, nombre) values (1, 'PRIVADO')",
                  "insert into parrafos (id, nombre) values (1, 'ANAMNESIS')"}) {
                fb::Statement s(tr, QString::fromUtf8(row));
                s.execute();
            }
            fb::Statement block(tr, QString::fromUtf8(kBuild));
            block.execute({kPatients, kVisits, 500});
            tr.commit();
            fb::Transaction stats(db);
            for (const char* index : {"VISITAS_FECHA", "VISITAS_HISTFECHA", "VIS_PAC", "VISITAS_ID_DESC",
                                      "PACIENTES_HISTORIA_DESC"}) {
                fb::Statement s(stats, QStringLiteral("SET STATISTICS INDEX %1").arg(QLatin1String(index)));
                s.execute();
            }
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
