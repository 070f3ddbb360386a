// The writing aids on two workstations on the loopback server: a paragraph's different fields
// changed on both survive, the same field is refused to the second, a template's text is never
// written over another workstation's, and one deleted elsewhere is never written again.

#include "support/serverdatabases.h"
#include "support/widgets.h"

#include "clinical/paragraphstore.h"
#include "clinical/tfparrafos.h"
#include "clinical/tfplantillas.h"
#include "common/tpvrichedit.h"
#include "db/datamod.h"
#include "platform/fb/dataset.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

using namespace pv;
using pvtest::child;

namespace {

const QString kChangedMeanwhile = QStringLiteral("Otro puesto ha cambiado estos mismos datos");
const QString kDeletedMeanwhile = QStringLiteral("Otro puesto ha borrado este registro");

struct Workstation {
    Workstation(const RunState& run, const fb::Credentials& credentials) : dm(run, credentials), store(dm) {}
    Tdm dm;
    ParagraphStore store;
};

class ParagraphServerTest : public pvtest::ServerDatabasesTest {
protected:
    void SetUp() override {
        ServerDatabasesTest::SetUp();
        sql(QStringLiteral(
            "insert into parrafos (id, nombre, recupera, aler) values (1, 'ANAMNESIS', '.', '.')"));
        sql(QStringLiteral(
            "insert into plantillas (id, idparrafo, nombre, orden) values (1, 1, 'NORMAL', 0)"));
        first = std::make_unique<Workstation>(run, credentials());
        second = std::make_unique<Workstation>(run, credentials());
    }
    void TearDown() override {
        first.reset();
        second.reset();
        ServerDatabasesTest::TearDown();
    }
    std::unique_ptr<Workstation> first, second;
};

TEST_F(ParagraphServerTest, DifferentFieldsOfAParagraphBothSurviveAndTheSameOneIsRefused) {
    TfParrafos2 a(first->store, *first->store.paragraph(1), QUrl());
    TfParrafos2 b(second->store, *second->store.paragraph(1), QUrl());
    child<QCheckBox>(a, "ChkRecupera")->setChecked(true);
    child<QCheckBox>(b, "ChkAler")->setChecked(true);
    EXPECT_TRUE(a.Guardar());
    EXPECT_TRUE(b.Guardar());
    EXPECT_EQ(committed(QStringLiteral("select recupera || aler from parrafos where id=1")).toString(),
              QStringLiteral("SS"));

    TfParrafos2 c(first->store, *first->store.paragraph(1), QUrl());
    TfParrafos2 d(second->store, *second->store.paragraph(1), QUrl());
    child<QLineEdit>(c, "EdNombre")->setText(QStringLiteral("HISTORIA ACTUAL"));
    child<QLineEdit>(d, "EdNombre")->setText(QStringLiteral("ENFERMEDAD ACTUAL"));
    EXPECT_TRUE(c.Guardar());
    ui->clear();
    EXPECT_FALSE(d.Guardar());
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_TRUE(ui->shown()[0].text.startsWith(kChangedMeanwhile));
    EXPECT_EQ(committed(QStringLiteral("select nombre from parrafos where id=1")).toString(),
              QStringLiteral("HISTORIA ACTUAL"));
}

TEST_F(ParagraphServerTest, ATemplatesTextIsNeverWrittenOverAnotherWorkstations) {
    TfPlantillas a(first->store);
    TfPlantillas b(second->store);
    a.selectParagraph(1);
    b.selectParagraph(1);
    QTest::keyClicks(&a.editor(), QStringLiteral("Primero"));
    QTest::keyClicks(&b.editor(), QStringLiteral("Segundo"));
    EXPECT_TRUE(a.flushText());
    ui->clear();
    EXPECT_FALSE(b.flushText());
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_TRUE(ui->shown()[0].text.startsWith(kChangedMeanwhile));

    // Deleted on the first: the second's text is never written.
    ui->thenAnswer(Answer::Yes);
    a.EliminarPlantilla();
    ui->clear();
    EXPECT_FALSE(b.flushText());
    EXPECT_TRUE(ui->texts().last().startsWith(kDeletedMeanwhile));
    EXPECT_EQ(committed(QStringLiteral("select count(*) from plantillas")).toInt(), 0);
}

TEST_F(ParagraphServerTest, TextKeysOfANewUserAreCreatedOnceFromTwoWorkstations) {
    first->store.textKeys(7);
    second->store.textKeys(7);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from teclastxt2 where idmedico=7")).toInt(), 25);
}

} // namespace
