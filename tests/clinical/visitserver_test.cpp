// One visit on two workstations on the loopback server, each with its own data module and visit
// screen: changes to different fields of the visit or its patient both survive, a change to the
// same field is refused to the second with what it typed kept, a visit deleted elsewhere is never
// saved or deleted again, and two workstations creating new patients at once get two histories.

#include "support/serverdatabases.h"
#include "support/widgets.h"

#include "clinical/tfvisitas.h"
#include "clinical/visitdiarytab.h"
#include "db/datamod.h"
#include "platform/fb/dataset.h"
#include "platform/runtime/clock.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace pv;
using pvtest::child;

namespace {

// Tests match only the start of these reports, so whatever follows in the message may vary.
const QString kChangedMeanwhile = QStringLiteral("Otro puesto ha cambiado estos mismos datos");
const QString kDeletedMeanwhile = QStringLiteral("Otro puesto ha borrado este registro");

// Each workstation has its own data module connection and its own visit screen. The screen is
// built on that module, and because dm is declared before screen, the screen is destroyed first.
struct Workstation {
    Workstation(const RunState& run, const fb::Credentials& credentials) : dm(run, credentials) {
        VisitScreenContext context;
        // User 1 is the doctor inserted in SetUp, whose permissions allow every tab.
        context.user = {1, QStringLiteral("DRA. PEREZ"), true, {}, 0};
        context.lopdAvisar = false;
        screen = std::make_unique<TfVisitas>(dm, context);
        screen->start();
        // It opens on the diary; the visit's own tab is where its fields are typed.
        screen->tabs().setCurrentIndex(static_cast<int>(VisitTab::Visita));
    }
    // Selecting all first makes the typed text replace what the field held. Return then ends the
    // edit as a user would.
    void type(const char* edit, const QString& text) {
        QLineEdit* e = child<QLineEdit>(*screen, edit);
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    void click(const char* button) { child<QPushButton>(*screen, button)->click(); }
    Tdm dm;
    std::unique_ptr<TfVisitas> screen;
};

class VisitServerTest : public pvtest::ServerDatabasesTest {
protected:
    void SetUp() override {
        ServerDatabasesTest::SetUp();
        // A fixed 2026-12-14 10:00 makes visit 1, from the day before, one day old, and places the
        // diary visits added later earlier the same day.
        setClock(std::make_shared<FixedClock>(QDateTime(QDate(2026, 12, 14), QTime(10, 0))));
        sql(QStringLiteral("insert into medicos (id, nombre, activo, tipo, permisos) values "
                           "(1, 'DRA. PEREZ', 'S', 'M', 'SSSSSSSSS')"));
        sql(QStringLiteral("insert into seguros (id, nombre) values (1, 'PRIVADO')"));
        sql(QStringLiteral(
            "insert into pacientes (historia, nombre, app1, apellidos, appnom, fnaci, lopd, seguro, "
            "tarifa, poliza) values (1, 'ANA', 'GARCIA', 'GARCIA', 'GARCIA, ANA', '1980-05-01', 'S', "
            "1, 0, '')"));
        // Both generators start at 1, so new patients and visits get numbers above the rows
        // inserted here.
        sql(QStringLiteral("set generator IDHISTORIA to 1"));
        sql(QStringLiteral(
            "insert into visitas (id, historia, fecha, medico, seguro, tarifa, poliza, visto) values "
            "(1, 1, '2026-12-13 09:00', 1, 1, 0, '', 'S')"));
        sql(QStringLiteral("set generator IDVISITAS to 1"));
        // Both workstations are built after the rows exist, so both load visit 1 and can race over
        // it.
        first = std::make_unique<Workstation>(run, credentials());
        second = std::make_unique<Workstation>(run, credentials());
        // Messages raised while the screens started are discarded, so each test counts only its
        // own.
        ui->clear();
    }
    void TearDown() override {
        // The screens go before the fixed clock is removed and before the base fixture tears down
        // the databases they use.
        first.reset();
        second.reset();
        setClock(nullptr);
        ServerDatabasesTest::TearDown();
    }
    // Reads the committed value, so only what a workstation actually saved is seen.
    QString visitText(const char* column) {
        return committed(QStringLiteral("select %1 from visitas where id=1").arg(QLatin1String(column)))
            .toString();
    }

    std::unique_ptr<Workstation> first, second;
};

TEST_F(VisitServerTest, DisjointChangesBothSurvive) {
    first->type("EdMotivo", QStringLiteral("Dolor"));
    // The second changes one other visit field and one patient field, so neither overlaps the
    // first's change.
    second->type("EdPoliza", QStringLiteral("P-9"));
    second->type("EdTelefono", QStringLiteral("910000000"));
    first->click("BbGuardar");
    second->click("BbGuardar");
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(visitText("motivoc"), QStringLiteral("Dolor"));
    EXPECT_EQ(visitText("poliza"), QStringLiteral("P-9"));
    EXPECT_EQ(committed(QStringLiteral("select telefono from pacientes where historia=1")).toString(),
              QStringLiteral("910000000"));
}

TEST_F(VisitServerTest, TheSameFieldChangedOnBothIsRefusedToTheSecond) {
    first->type("EdMotivo", QStringLiteral("Dolor"));
    second->type("EdMotivo", QStringLiteral("Fiebre"));
    first->click("BbGuardar");
    second->click("BbGuardar");
    // Only the second save is refused. The first's value stays in the database, and the second's
    // typed text stays in its field.
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_TRUE(ui->shown()[0].text.startsWith(kChangedMeanwhile)) << ui->shown()[0].text.toStdString();
    EXPECT_EQ(visitText("motivoc"), QStringLiteral("Dolor"));
    EXPECT_EQ(child<QLineEdit>(*second->screen, "EdMotivo")->text(), QStringLiteral("Fiebre"));
    // Moving re-reads the visit: the second sees the first's change.
    ui->clear();
    // Moving with an unsaved change asks a question. Answering yes drops the change, and the move
    // re-reads visit 1.
    ui->thenAnswer(Answer::Yes); // the second lets its change go
    second->click("BbUltima");
    EXPECT_EQ(child<QLineEdit>(*second->screen, "EdMotivo")->text(), QStringLiteral("Dolor"));
}

TEST_F(VisitServerTest, AVisitDeletedElsewhereIsNeverSavedNorDeletedAgain) {
    second->type("EdMotivo", QStringLiteral("Fiebre"));
    // Yes confirms the first's deletion.
    ui->thenAnswer(Answer::Yes);
    first->click("BbBorrar");
    EXPECT_EQ(committed(QStringLiteral("select count(*) from visitas")).toInt(), 0);
    ui->clear();
    second->click("BbGuardar");
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_TRUE(ui->shown()[0].text.startsWith(kDeletedMeanwhile)) << ui->shown()[0].text.toStdString();
    EXPECT_EQ(committed(QStringLiteral("select count(*) from visitas")).toInt(), 0);

    ui->clear();
    ui->thenAnswer(Answer::Yes);
    second->click("BbBorrar");
    // The last message is checked because the confirmation question comes before the report.
    EXPECT_TRUE(ui->texts().last().startsWith(kDeletedMeanwhile))
        << ui->texts().join(QLatin1Char('|')).toStdString();
    // After the refusal the second no longer holds any visit.
    EXPECT_EQ(second->screen->store().visitId(), 0);
}

TEST_F(VisitServerTest, TwoNewPatientsAtOnceGetTwoHistories) {
    for (Workstation* w : {first.get(), second.get()}) {
        w->click("BbNuevaVisita");
        // History 0 together with a new name makes each save create a patient.
        w->type("EdHistoria", QStringLiteral("0"));
        w->type("EdNombre", w == first.get() ? QStringLiteral("MARTA") : QStringLiteral("PEDRO"));
        w->type("EdApp1", QStringLiteral("LOPEZ"));
        w->type("EdFnaci", QStringLiteral("02031975"));
        // The insurer is set through the store rather than typed.
        w->screen->store().setInsurer(1);
    }
    first->click("BbGuardar");
    second->click("BbGuardar");
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(QLatin1Char('|')).toStdString();
    // Three histories means the existing patient plus two new ones, so the two concurrent saves
    // did not share a number.
    EXPECT_EQ(committed(QStringLiteral("select count(distinct historia) from visitas")).toInt(), 3);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from pacientes")).toInt(), 3);
}

// The diary's seen and pending marks: each workstation marks what it saw, a mark changed meanwhile
// is not undone silently, and a visit deleted elsewhere is never marked.
TEST_F(VisitServerTest, DiariesMarkVisitsWithoutUndoingEachOther) {
    // Visit 2 is left without a mark, while visit 3 starts as pending.
    sql(QStringLiteral("insert into visitas (id, historia, fecha, medico, seguro, tarifa, poliza) values "
                       "(2, 1, '2026-12-14 09:30', 1, 1, 0, '')"));
    sql(QStringLiteral(
        "insert into visitas (id, historia, fecha, medico, seguro, tarifa, poliza, visto) values "
        "(3, 1, '2026-12-14 09:45', 1, 1, 0, '', 'N')"));
    // Both diaries are reloaded because these visits were inserted after the screens loaded.
    for (Workstation* w : {first.get(), second.get()})
        w->screen->diary().reload();
    // A failed ASSERT here only leaves the lambda, so the click is skipped but the test goes on.
    auto mark = [](Workstation& w, int visit, const char* button) {
        ASSERT_TRUE(w.screen->diary().selectVisit(visit));
        w.click(button);
    };
    mark(*first, 1, "BbPendiente");
    mark(*second, 2, "BbVisto");
    // Visit 1 was S, so the first's pending mark turned it to N.
    EXPECT_EQ(visitText("visto"), QStringLiteral("N"));
    EXPECT_EQ(committed(QStringLiteral("select visto from visitas where id=2")).toString(),
              QStringLiteral("S"));
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(QLatin1Char('|')).toStdString();

    // The first still shows visit 2 without a mark: its "Pendiente" would undo the other's "Visto".
    mark(*first, 2, "BbPendiente");
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_TRUE(ui->shown()[0].text.startsWith(kChangedMeanwhile)) << ui->shown()[0].text.toStdString();
    EXPECT_EQ(committed(QStringLiteral("select visto from visitas where id=2")).toString(),
              QStringLiteral("S"));
    // After the refusal, the first's diary row shows the other workstation's S instead of its own
    // stale value.
    EXPECT_EQ(first->screen->diary().store().IbqDiario().record(1).asString("VISTO"), QStringLiteral("S"));

    ui->clear();
    ui->thenAnswer(Answer::Yes);
    // With the diary tab current, the delete acts on the selected diary visit 3.
    second->screen->tabs().setCurrentIndex(static_cast<int>(VisitTab::Diario));
    mark(*second, 3, "BbBorrar");
    mark(*first, 3, "BbVisto");
    // The first's mark on the deleted visit 3 is refused, and its diary can no longer select that
    // visit.
    ASSERT_EQ(ui->shown().size(), 2u); // the question, then the report
    EXPECT_TRUE(ui->shown()[1].text.startsWith(kDeletedMeanwhile)) << ui->shown()[1].text.toStdString();
    EXPECT_FALSE(first->screen->diary().selectVisit(3));
    EXPECT_EQ(committed(QStringLiteral("select count(*) from visitas where id=3")).toInt(), 0);
}

} // namespace
