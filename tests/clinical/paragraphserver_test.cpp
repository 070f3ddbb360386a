// The writing aids on two workstations on the loopback server: a paragraph's different fields
// changed on both survive, the same field is refused to the second, a template's text is never
// written over another workstation's, and one deleted elsewhere is never written again; an entry
// locked by the security period is written by neither workstation but the administrator's, and
// a text an older installation stored as an empty blob is saved once and refused to the other.

#include "support/serverdatabases.h"
#include "support/widgets.h"

#include "clinical/paragraphstore.h"
#include "clinical/reportentries.h"
#include "clinical/tfparrafos.h"
#include "clinical/tfplantillas.h"
#include "common/tpvrichedit.h"
#include "common/writeproblem.h"
#include "db/datamod.h"
#include "platform/fb/dataset.h"
#include "platform/runtime/clock.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

using namespace pv;
using pvtest::child;

namespace {

// Both texts are the start of the message shown when another workstation got to a row first; the
// tests match the start because more text follows.
const QString kChangedMeanwhile = QStringLiteral("Otro puesto ha cambiado estos mismos datos");
const QString kDeletedMeanwhile = QStringLiteral("Otro puesto ha borrado este registro");

// Each workstation opens its own data module with its own credentials and a store over it, so two
// of them act as separate clients of the same server database. dm must stay declared before store:
// members are built in declaration order and the store is built over dm.
struct Workstation {
    Workstation(const RunState& run, const fb::Credentials& credentials) : dm(run, credentials), store(dm) {}
    Tdm dm;
    ParagraphStore store;
};

class ParagraphServerTest : public pvtest::ServerDatabasesTest {
protected:
    void SetUp() override {
        ServerDatabasesTest::SetUp();
        // Both flags start as '.', so each workstation's tick is a real change.
        sql(QStringLiteral(
            "insert into parrafos (id, nombre, recupera, aler) values (1, 'ANAMNESIS', '.', '.')"));
        sql(QStringLiteral(
            "insert into plantillas (id, idparrafo, nombre, orden) values (1, 1, 'NORMAL', 0)"));
        // The workstations open after the rows are in, so each reads the same starting data.
        first = std::make_unique<Workstation>(run, credentials());
        second = std::make_unique<Workstation>(run, credentials());
    }
    void TearDown() override {
        first.reset();
        second.reset();
        // One test fixes the clock; putting it back keeps the next test on the real clock.
        setClock(nullptr);
        ServerDatabasesTest::TearDown();
    }
    std::unique_ptr<Workstation> first, second;
};

TEST_F(ParagraphServerTest, DifferentFieldsOfAParagraphBothSurviveAndTheSameOneIsRefused) {
    // Both windows open on the same read of paragraph 1.
    TfParrafos2 a(first->store, *first->store.paragraph(1), QUrl());
    TfParrafos2 b(second->store, *second->store.paragraph(1), QUrl());
    child<QCheckBox>(a, "ChkRecupera")->setChecked(true);
    child<QCheckBox>(b, "ChkAler")->setChecked(true);
    EXPECT_TRUE(a.Guardar());
    // Each changed a different field, so the second save keeps the first's change and adds its
    // own, giving "SS".
    EXPECT_TRUE(b.Guardar());
    EXPECT_EQ(committed(QStringLiteral("select recupera || aler from parrafos where id=1")).toString(),
              QStringLiteral("SS"));

    // These read after both saves, so the rename race starts from the same current row.
    TfParrafos2 c(first->store, *first->store.paragraph(1), QUrl());
    TfParrafos2 d(second->store, *second->store.paragraph(1), QUrl());
    child<QLineEdit>(c, "EdNombre")->setText(QStringLiteral("HISTORIA ACTUAL"));
    child<QLineEdit>(d, "EdNombre")->setText(QStringLiteral("ENFERMEDAD ACTUAL"));
    EXPECT_TRUE(c.Guardar());
    ui->clear();
    // The second rename of the same field fails; Guardar shows one message and returns false
    // rather than throwing.
    EXPECT_FALSE(d.Guardar());
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_TRUE(ui->shown()[0].text.startsWith(kChangedMeanwhile));
    EXPECT_EQ(committed(QStringLiteral("select nombre from parrafos where id=1")).toString(),
              QStringLiteral("HISTORIA ACTUAL"));
}

TEST_F(ParagraphServerTest, ATemplatesTextIsNeverWrittenOverAnotherWorkstations) {
    TfPlantillas a(first->store);
    TfPlantillas b(second->store);
    // With one template under paragraph 1, both windows edit the same template.
    a.selectParagraph(1);
    b.selectParagraph(1);
    QTest::keyClicks(&a.editor(), QStringLiteral("Primero"));
    QTest::keyClicks(&b.editor(), QStringLiteral("Segundo"));
    EXPECT_TRUE(a.flushText());
    ui->clear();
    ui->thenAnswer(Answer::No); // the second keeps what it typed
    // The second flush is refused: a message that the text changed, then the question whether to
    // discard; answering No keeps the typed text and the flush fails.
    EXPECT_FALSE(b.flushText());
    ASSERT_EQ(ui->shown().size(), 2u);
    EXPECT_TRUE(ui->shown()[0].text.startsWith(kChangedMeanwhile));
    EXPECT_EQ(ui->shown()[1].text, QStringLiteral("¿ Desea descartar los cambios de esta plantilla ?"));

    // Deleted on the first: the second's text is never written, and letting it go lets it close.
    ui->thenAnswer(Answer::Yes);
    // The Yes answers the first window's deletion question.
    a.EliminarPlantilla();
    ui->clear();
    ui->thenAnswer(Answer::No);
    // Now the row is gone: the message says it was deleted, and No again keeps the text unwritten.
    EXPECT_FALSE(b.flushText());
    EXPECT_TRUE(ui->shown()[0].text.startsWith(kDeletedMeanwhile));
    ui->thenAnswer(Answer::Yes);
    // Agreeing to discard makes the flush succeed without writing anything, so no template comes
    // back.
    EXPECT_TRUE(b.flushText());
    EXPECT_EQ(committed(QStringLiteral("select count(*) from plantillas")).toInt(), 0);
}

TEST_F(ParagraphServerTest, TextKeysOfANewUserAreCreatedOnceFromTwoWorkstations) {
    first->store.textKeys(7);
    second->store.textKeys(7);
    // Both stores asked for the same new user's keys, yet only 25 rows exist, not 50.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from teclastxt2 where idmedico=7")).toInt(), 25);
}

TEST_F(ParagraphServerTest, AnEntrysTextIsNeverWrittenOverAnotherWorkstationsNorIntoADeletedEntry) {
    sql(QStringLiteral(
        "insert into pacientes (historia, nombre, app1, appnom) values (1, 'ANA', 'GARCIA', 'GARCIA, ANA')"));
    sql(QStringLiteral(
        "insert into visitas (id, historia, fecha, medico) values (1, 1, '2026-12-14 10:00', 1)"));
    sql(QStringLiteral(
        "insert into resultados (id, visita, medico, parrafo, activo) values (1, 1, 1, 1, 'S')"));
    const ClinicalUser user{1, QStringLiteral("DRA. PEREZ"), true, {}, 0};
    ReportEntries a(first->dm, user);
    ReportEntries b(second->dm, user);
    const QByteArray read = a.entries(1).front().memo; // both start from the same empty entry
    a.saveText(1, read, QByteArray("{\\rtf1 Primero\\par}"));
    // The first save changed the text, so the second, still claiming the empty read, is refused
    // and the first text stays.
    EXPECT_THROW(b.saveText(1, read, QByteArray("{\\rtf1 Segundo\\par}")), fb::RowChangedElsewhere);
    EXPECT_EQ(committed(QStringLiteral("select memo from resultados where id=1")).toByteArray(),
              QByteArray("{\\rtf1 Primero\\par}"));
    // The first workstation removes the entry.
    EXPECT_TRUE(a.deleteEntry(1, 1, 1));
    try {
        // Saving into the removed entry reports Deleted, not Changed.
        b.saveText(1, read, QByteArray("x"));
        ADD_FAILURE() << "written into a deleted entry";
    } catch (const fb::RowChangedElsewhere& e) {
        EXPECT_EQ(e.kind(), fb::RowChangedElsewhere::Kind::Deleted);
    }
    // Switching the removed entry on or off is refused the same way.
    EXPECT_THROW(b.toggleActive(1), fb::RowChangedElsewhere);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from resultados")).toInt(), 0);
}

TEST_F(ParagraphServerTest, ALockedEntryStaysUnwrittenFromEitherWorkstation) {
    sql(QStringLiteral(
        "insert into pacientes (historia, nombre, app1, appnom) values (1, 'ANA', 'GARCIA', 'GARCIA, ANA')"));
    // The clock is fixed so the visit and its entry lie well before the test's now.
    setClock(std::make_shared<FixedClock>(QDateTime(QDate(2026, 12, 14), QTime(10, 0))));
    sql(QStringLiteral(
        "insert into visitas (id, historia, fecha, medico) values (1, 1, '2026-11-04 09:00', 1)"));
    sql(QStringLiteral("insert into resultados (id, visita, medico, parrafo, fecha, activo, memo) values "
                       "(1, 1, 1, 1, '2026-11-04 09:00', 'S', ?)"),
        {QByteArray("{\\rtf1 Viejo\\par}")});
    // This user differs from those of the other tests here only in the last field.
    const ClinicalUser practitioner{1, QStringLiteral("DRA. PEREZ"), true, {}, 30};
    const QByteArray read = ReportEntries(first->dm, practitioner).entries(1).front().memo;
    for (Workstation* w : {first.get(), second.get()})
        EXPECT_THROW(ReportEntries(w->dm, practitioner).saveText(1, read, QByteArray("{\\rtf1 Nuevo\\par}")),
                     WriteRefused);
    EXPECT_EQ(committed(QStringLiteral("select memo from resultados where id=1")).toByteArray(),
              QByteArray("{\\rtf1 Viejo\\par}"));
    const ClinicalUser administrator{-1, QStringLiteral("Administrador"), false, {}, 30};
    // The administrator's save, from the same old read, goes through.
    ReportEntries(second->dm, administrator).saveText(1, read, QByteArray("{\\rtf1 Corregido\\par}"));
    EXPECT_EQ(committed(QStringLiteral("select memo from resultados where id=1")).toByteArray(),
              QByteArray("{\\rtf1 Corregido\\par}"));
}

TEST_F(ParagraphServerTest, ATextStoredAsAnEmptyBlobIsSavedOnceAndRefusedToTheOther) {
    sql(QStringLiteral(
        "insert into pacientes (historia, nombre, app1, appnom) values (1, 'ANA', 'GARCIA', 'GARCIA, ANA')"));
    sql(QStringLiteral(
        "insert into visitas (id, historia, fecha, medico) values (1, 1, '2026-12-14 10:00', 1)"));
    // The entry's memo, and below the template's text, are empty strings rather than NULL.
    sql(QStringLiteral(
        "insert into resultados (id, visita, medico, parrafo, activo, memo) values (1, 1, 1, 1, 'S', '')"));
    sql(QStringLiteral("update plantillas set texto='' where id=1"));
    const ClinicalUser user{1, QStringLiteral("DRA. PEREZ"), true, {}, 0};
    ReportEntries a(first->dm, user);
    ReportEntries b(second->dm, user);
    const QByteArray read = a.entries(1).front().memo; // both start from the same empty text
    a.saveText(1, read, QByteArray("{\\rtf1 Primero\\par}"));
    try {
        // The empty text read no longer matches after the first save: the second save reports
        // Changed, not Deleted.
        b.saveText(1, read, QByteArray("{\\rtf1 Segundo\\par}"));
        ADD_FAILURE() << "written over the other workstation's text";
    } catch (const fb::RowChangedElsewhere& e) {
        EXPECT_EQ(e.kind(), fb::RowChangedElsewhere::Kind::Changed);
    }
    EXPECT_EQ(committed(QStringLiteral("select memo from resultados where id=1")).toByteArray(),
              QByteArray("{\\rtf1 Primero\\par}"));

    // The template's empty text is read once and used by both stores.
    const QByteArray template_ = first->store.templateText(1);
    first->store.saveTemplateText(1, template_, QByteArray("{\\rtf1 Normal\\par}"));
    // The second store is refused the same way, and the first store's text stays.
    EXPECT_THROW(second->store.saveTemplateText(1, template_, QByteArray("{\\rtf1 Otra\\par}")),
                 fb::RowChangedElsewhere);
    EXPECT_EQ(committed(QStringLiteral("select texto from plantillas where id=1")).toByteArray(),
              QByteArray("{\\rtf1 Normal\\par}"));
}

} // namespace
