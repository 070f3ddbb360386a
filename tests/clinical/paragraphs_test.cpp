// The writing aids on a real database: the paragraph catalogue and its deletion rules, templates
// and their order, text keys and hidden items, through the store and through their windows.

#include "clinicalfixture.h"
#include "support/widgets.h"

#include "clinical/paragraphstore.h"
#include "clinical/tfordenplan.h"
#include "clinical/tfparrafos.h"
#include "clinical/tfparrafospers.h"
#include "clinical/tfplantillas.h"
#include "clinical/tfteclastxt.h"
#include "clinical/tfwinplan.h"
#include "common/tpvrichedit.h"
#include "log/logactions.h"
#include "platform/fb/dataset.h"
#include "platform/rtf/rtf.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace pv;
using pvtest::child;

namespace {

class ParagraphsTest : public pvtest::ClinicalTest {
protected:
    void SetUp() override {
        ClinicalTest::SetUp();
        // The base SetUp has to run first, since the store is built over *dm, which the base
        // provides.
        paragraphs = std::make_unique<ParagraphStore>(*dm);
    }
    void TearDown() override {
        // The store is released before the base TearDown, while the data module it was built over
        // still exists.
        paragraphs.reset();
        ClinicalTest::TearDown();
    }
    // Paragraph 1 used once in each place that can use it.
    void useEverywhere() {
        // The visit is dated one day before kNow; its id feeds the result row inserted next.
        const int v = addVisit(kAna, kNow.addDays(-1));
        sql(QStringLiteral(
                "insert into resultados (id, visita, medico, parrafo, activo) values (1, ?, 1, 1, 'S')"),
            {v});
        sql(QStringLiteral("insert into informescab (id, nombre) values (1, 'INF')"));
        // Two lines of the same report both use paragraph 1, so uses() counts report lines rather
        // than reports, which is why the count later reads 2 informe(s) next to 1 visita(s).
        sql(QStringLiteral("insert into informeslin (id, idcab, parrafo, orden) values (1, 1, 1, 0)"));
        sql(QStringLiteral("insert into informeslin (id, idcab, parrafo, orden) values (2, 1, 1, 1)"));
        sql(QStringLiteral("insert into histclicab (id, nombre) values (1, 'HC')"));
        sql(QStringLiteral(
            "insert into histclilin (id, idcab, parrafo, orden, tipo) values (1, 1, 1, 0, 3)"));
    }
    int addTemplateRow(int id, int paragraph, const QString& name, int orden, const QByteArray& text = {}) {
        sql(QStringLiteral(
                "insert into plantillas (id, idparrafo, nombre, orden, texto) values (?, ?, ?, ?, ?)"),
            {id, paragraph, name, orden, text.isEmpty() ? QVariant() : QVariant(text)});
        // The id is the caller's own, returned unchanged so the call can be used inline.
        return id;
    }

    // Recreated for each test in SetUp and released in TearDown.
    std::unique_ptr<ParagraphStore> paragraphs;
};

TEST_F(ParagraphsTest, UsesAreCountedAndWorded) {
    // Before useEverywhere nothing refers to paragraph 1, so any() is false.
    EXPECT_FALSE(paragraphs->uses(1).any());
    useEverywhere();
    const ParagraphUses uses = paragraphs->uses(1);
    // The wording follows the order reports, visits, clinical histories: the two report lines give
    // 2, and the result row and the history line give 1 each.
    EXPECT_EQ(uses.text(), QStringLiteral("2 informe(s) 1 visita(s) 1 historia clínica(s)"));
}

TEST_F(ParagraphsTest, OnlyTheAdministratorDeletesAParagraphInUseAndEverythingGoesWithIt) {
    useEverywhere();
    addTemplateRow(1, 1, QStringLiteral("T"), 0);
    // A user other than -1 is refused for a paragraph in use, and the refusal removes nothing: the
    // paragraph and its result row both remain.
    EXPECT_FALSE(paragraphs->deleteParagraph(1, kPerez));
    EXPECT_EQ(count(QStringLiteral("select count(*) from parrafos where id=1")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from resultados")), 1);

    // With -1 every use goes with the paragraph: results, report lines, history lines and
    // templates.
    EXPECT_TRUE(paragraphs->deleteParagraph(1, -1));
    for (const char* table : {"parrafos", "resultados", "informeslin", "histclilin", "plantillas"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))), 0) << table;
    EXPECT_EQ(count(QStringLiteral("select count(*) from informescab")), 1); // the template itself stays
    // Exactly one log line is written, made of the user, the deletion action and the paragraph's
    // name and id.
    EXPECT_EQ(logged(),
              QStringList{QStringLiteral("-1|%1|PAR=ANAMNESIS ID=1").arg(LogMaestroParrafosBorrar)});
}

TEST_F(ParagraphsTest, AParagraphDeletionFailingAtItsLastStepLeavesEverything) {
    useEverywhere();
    sql(QStringLiteral("create exception kept 'kept'"));
    // The trigger makes deleting the parrafos row itself fail, after the dependent rows would
    // already have been removed.
    sql(QStringLiteral(
        "create trigger parrafos_keep for parrafos before delete as begin exception kept; end"));
    // The database error reaches the caller, and the counts below show the dependent deletions
    // were undone with it, so the whole deletion runs as one unit; nothing is logged for a failed
    // deletion.
    EXPECT_THROW(paragraphs->deleteParagraph(1, -1), fb::Error);
    EXPECT_EQ(count(QStringLiteral("select count(*) from resultados")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from informeslin")), 2);
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(ParagraphsTest, AParagraphIsSavedInCapitalsAndOnlyWhatChanged) {
    // An empty first argument saves a new paragraph. The name is trimmed and capitalised and true
    // flags are stored as 'S', so " alergias " with both flags set reads back as ALERGIAS followed
    // by S and S.
    const int id = paragraphs->saveParagraph({}, {0, QStringLiteral(" alergias "), true, true, {}});
    EXPECT_EQ(committed(QStringLiteral("select nombre || recupera || aler from parrafos where id=?"), {id})
                  .toString(),
              QStringLiteral("ALERGIASSS"));
    const Paragraph read = *paragraphs->paragraph(id);
    // The copy read before this change is what the later saves are compared against.
    sql(QStringLiteral("update parrafos set aler='.' where id=?"), {id}); // another workstation
    Paragraph edited = read;
    edited.recupera = false;
    // Only recupera differs from the read copy, so only recupera is written: false is stored as
    // '.', and the other workstation's '.' in aler survives, giving "..".
    paragraphs->saveParagraph(read, edited);
    EXPECT_EQ(committed(QStringLiteral("select recupera || aler from parrafos where id=?"), {id}).toString(),
              QStringLiteral(".."));
    // The same field changed elsewhere is refused; a deleted paragraph is never recreated.
    sql(QStringLiteral("update parrafos set nombre='OTRO' where id=?"), {id});
    edited.nombre = QStringLiteral("MIO");
    // Both sides changed nombre from the value read, so the save is refused rather than
    // overwriting OTRO.
    EXPECT_THROW(paragraphs->saveParagraph(read, edited), fb::RowChangedElsewhere);
    sql(QStringLiteral("delete from parrafos where id=?"), {id});
    try {
        // Once the row is gone, saving against a non-empty read copy reports Deleted instead of
        // inserting the paragraph again.
        paragraphs->saveParagraph(read, edited);
        ADD_FAILURE() << "saved over a deleted paragraph";
    } catch (const fb::RowChangedElsewhere& e) {
        EXPECT_EQ(e.kind(), fb::RowChangedElsewhere::Kind::Deleted);
    }
}

TEST_F(ParagraphsTest, TemplatesAreNamedCopiedOrderedAndDeletedByNumber) {
    // The name is trimmed, capitalised and cut to 90 characters: "revisión anual " is 15
    // characters, plus the 100 x's makes 115, of which the first 90 are kept.
    const int a =
        paragraphs->addTemplate(1, QStringLiteral("  revisión anual ") + QString(100, QLatin1Char('x')));
    const auto added = paragraphs->templates(1);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].nombre.size(), 90);
    EXPECT_TRUE(added[0].nombre.startsWith(QStringLiteral("REVISIÓN ANUAL X")));
    // The name read is passed as the expected old value, so the rename checks it has not changed
    // since.
    paragraphs->renameTemplate(a, added[0].nombre, QStringLiteral("control"));
    // The empty second argument is the text read before; it matches because the new template has
    // no text yet.
    paragraphs->saveTemplateText(a, {}, QByteArray("{\\rtf1 Texto\\par}"));
    // The copy takes the source's text and, as the comment below relies on, the same name.
    const int copy = paragraphs->duplicateTemplate(a);
    EXPECT_EQ(paragraphs->templateText(copy), QByteArray("{\\rtf1 Texto\\par}"));
    // Two templates with one name are told apart by number.
    paragraphs->saveOrder({copy, a});
    EXPECT_EQ(count(QStringLiteral("select orden from plantillas where id=?"), {copy}), 0);
    EXPECT_EQ(count(QStringLiteral("select orden from plantillas where id=?"), {a}), 1);
    EXPECT_EQ(paragraphs->templates(1).front().id, copy);
    // The stored text is no longer empty, so a save that claims to have read an empty text is
    // refused.
    EXPECT_THROW(paragraphs->saveTemplateText(a, {}, QByteArray("x")), fb::RowChangedElsewhere);
    // Deletion goes by id, so only the original goes although the copy carries the same name.
    paragraphs->deleteTemplate(a);
    EXPECT_EQ(paragraphs->templates(1).size(), 1u);
}

TEST_F(ParagraphsTest, ANewUserGetsTwentyFiveTextKeysAtOnceAndNoX) {
    // The first request for a user without keys creates them.
    const auto keys = paragraphs->textKeys(kRuiz);
    QString letters;
    for (const TextKey& k : keys)
        letters += k.tecla;
    // Every letter from A to Z except X, one key each.
    EXPECT_EQ(letters, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWYZ"));
    EXPECT_EQ(paragraphs->textKeys(kRuiz).size(), 25u);
    // The second request returned the same 25 keys without adding rows.
    EXPECT_EQ(count(QStringLiteral("select count(*) from teclastxt2")), 25);
    // The empty QString is the text read before, which matches a newly created key.
    paragraphs->saveTextKey(keys[0].id, QString(), QStringLiteral("Alergia a penicilina"));
    EXPECT_EQ(paragraphs->textKeys(kRuiz)[0].txt, QStringLiteral("Alergia a penicilina"));
    // Repeating the same empty read copy now fails because the key holds text.
    EXPECT_THROW(paragraphs->saveTextKey(keys[0].id, QString(), QStringLiteral("otro")),
                 fb::RowChangedElsewhere);
}

TEST_F(ParagraphsTest, HiddenItemsAreKeptPerUserAndKindByNumber) {
    sql(QStringLiteral("insert into parrafos (id, nombre) values (2, 'ALERGIAS')"));
    // Id -1 is the reserved paragraph that is never offered for hiding.
    sql(QStringLiteral("insert into parrafos (id, nombre) values (-1, 'Parrafo oculto')"));
    sql(QStringLiteral("insert into histclicab (id, nombre) values (1, 'HC')"));
    paragraphs->saveHidden(kPerez, QStringLiteral("PAR"), {2});
    // Hidden items are kept per user and kind, so the PAR and HC lists are saved independently.
    paragraphs->saveHidden(kPerez, QStringLiteral("HC"), {1});
    const auto items = paragraphs->hideableItems(kPerez, QStringLiteral("PAR"));
    // Only the reserved paragraph is left out; ALERGIAS and the fixture's paragraph 1 remain.
    ASSERT_EQ(items.size(), 2u); // never the reserved paragraph
    EXPECT_EQ(items[0].nombre, QStringLiteral("ALERGIAS"));
    EXPECT_FALSE(items[0].shown);
    EXPECT_TRUE(items[1].shown);
    // Hiding for one user leaves another user's list untouched.
    EXPECT_TRUE(paragraphs->hideableItems(kRuiz, QStringLiteral("PAR"))[0].shown);
    EXPECT_FALSE(paragraphs->hideableItems(kPerez, QStringLiteral("HC"))[0].shown);
    // Saving an empty list clears that user's PAR rows and leaves those of kind HC.
    paragraphs->saveHidden(kPerez, QStringLiteral("PAR"), {});
    EXPECT_EQ(count(QStringLiteral("select count(*) from personalizado where tipo='PAR'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from personalizado where tipo='HC'")), 1);
}

TEST_F(ParagraphsTest, TheParagraphListAsksAsThePartSays) {
    useEverywhere();
    struct Case {
        int user;
        std::vector<Answer> answers;
        QStringList captions;
        bool deleted;
    };
    // Paragraph 1 is in use, so deleting it warns first. A non-administrator gets only the
    // warning; the administrator gets a second, last-chance question, and only two Yes answers
    // delete. The deleting case comes last because the earlier cases expect the paragraph still
    // there.
    const Case cases[] = {
        {kPerez, {}, {QStringLiteral("¡ Atención !")}, false},
        {-1, {Answer::No}, {QStringLiteral("¡ Atención !")}, false},
        {-1,
         {Answer::Yes, Answer::No},
         {QStringLiteral("¡ Atención !"), QStringLiteral("¡ Ultima oportunidad !")},
         false},
        {-1,
         {Answer::Yes, Answer::Yes},
         {QStringLiteral("¡ Atención !"), QStringLiteral("¡ Ultima oportunidad !")},
         true},
    };
    for (const Case& c : cases) {
        // A new list is opened for each case so it reads the current state of the table.
        TfParrafos list(*paragraphs, c.user, QUrl());
        list.grid().selectRow(0);
        // Clearing drops the previous case's queued answers and recorded messages before this case
        // queues its own.
        ui->clear();
        for (Answer a : c.answers)
            ui->thenAnswer(a);
        list.Borrar();
        QStringList captions;
        for (const auto& shown : ui->shown())
            captions << shown.caption;
        EXPECT_EQ(captions, c.captions) << c.user;
        // Paragraph 1 is the only row in parrafos here, so the count is 1 unless this case deleted
        // it.
        EXPECT_EQ(count(QStringLiteral("select count(*) from parrafos")), c.deleted ? 0 : 1);
    }
}

TEST_F(ParagraphsTest, TheEditWindowNeedsANameAndSavesThroughTheList) {
    TfParrafos list(*paragraphs, -1, QUrl());
    // The runner stands in for showing the edit window and hands its result back to the list,
    // which saves and refreshes from it.
    list.setEditorRunner([this](TfParrafos2& editor) {
        ui->clear();
        // Saving with no name shows a message and leaves the window open for the retry below.
        editor.Guardar();
        EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Debe introducir un nombre de párrafo")});
        QTest::keyClicks(child<QLineEdit>(editor, "EdNombre"), QStringLiteral("exploracion"));
        child<QCheckBox>(editor, "ChkRecupera")->setChecked(true);
        EXPECT_TRUE(editor.Guardar());
        return editor.result();
    });
    list.Nuevo();
    // The list gains the new paragraph beside the existing one, makes it the current row and shows
    // the capitalised name.
    EXPECT_EQ(list.grid().rowCount(), 2);
    EXPECT_EQ(list.grid().item(list.grid().currentRow(), 0)->text(), QStringLiteral("EXPLORACION"));
    EXPECT_EQ(
        committed(QStringLiteral("select recupera from parrafos where nombre='EXPLORACION'")).toString(),
        QStringLiteral("S"));
}

TEST_F(ParagraphsTest, TheTemplatesWindowNamesWritesCopiesAndDeletes) {
    TfPlantillas window(*paragraphs);
    ui->clear();
    // With no paragraph selected, a new template is refused with a message.
    window.NuevaPlantilla();
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Seleccione un párrafo")});
    window.selectParagraph(1);
    // The queued input answers the name prompt.
    ui->thenInput(QStringLiteral("normal"));
    window.NuevaPlantilla();
    ASSERT_EQ(window.grid().rowCount(), 1);
    // The editor becomes writable once a template is current.
    EXPECT_TRUE(window.editor().isEnabled());
    QTest::keyClicks(&window.editor(), QStringLiteral("Sin hallazgos"));
    // flushText writes the editor's text to the current template; the stored RTF reads back as the
    // typed words.
    ASSERT_TRUE(window.flushText());
    const int id = window.currentTemplate();
    EXPECT_EQ(rtf::toPlainText(fb::value::toBytes(
                  committed(QStringLiteral("select texto from plantillas where id=?"), {id}))),
              QStringLiteral("Sin hallazgos"));
    ui->thenInput(QStringLiteral("normal 2"));
    window.DuplicarPlantilla();
    // The duplicate's name from the prompt is stored capitalised.
    EXPECT_EQ(count(QStringLiteral("select count(*) from plantillas where nombre='NORMAL 2'")), 1);
    // The Yes answers the deletion question; one of the two templates remains.
    ui->thenAnswer(Answer::Yes);
    window.EliminarPlantilla();
    EXPECT_EQ(count(QStringLiteral("select count(*) from plantillas")), 1);
}

TEST_F(ParagraphsTest, TheOrderWindowSavesTheOrderShown) {
    // Three templates start in orden 0, 1 and 2.
    addTemplateRow(1, 1, QStringLiteral("A"), 0);
    addTemplateRow(2, 1, QStringLiteral("B"), 1);
    addTemplateRow(3, 1, QStringLiteral("C"), 2);
    TfOrdenplan window(*paragraphs);
    window.selectParagraph(1);
    // Row 2 is C. Its first move up gives A, C, B, the second C, A, B, and the third leaves it at
    // the top.
    window.list().setCurrentRow(2);
    window.Subir();
    window.Subir();
    window.Subir(); // not past the top
    window.Guardar();
    // The shown order 3, 1, 2 is what Guardar wrote as orden, read back by ordering the table.
    EXPECT_EQ(window.shownOrder(), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(
        committed(QStringLiteral("select list(id, ',') from (select id from plantillas order by orden)"))
            .toString(),
        QStringLiteral("3,1,2"));
}

TEST_F(ParagraphsTest, TextKeysAreWrittenAndChosenFromTheVisit) {
    TfTeclastxt window(*paragraphs, kPerez, QStringLiteral("DRA. PEREZ"), true);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Teclas de texto de DRA. PEREZ"));
    // The 25 keys are created when the window opens for a user who has none.
    EXPECT_EQ(window.grid().rowCount(), 25);
    // Row 1 is key B; changing a cell's text writes it straight away, without a separate save.
    window.grid().item(1, 1)->setText(QStringLiteral("Buen estado general"));
    EXPECT_EQ(committed(QStringLiteral("select txt from teclastxt2 where tecla='B'")).toString(),
              QStringLiteral("Buen estado general"));
    window.grid().setCurrentCell(1, 1);
    // Ctrl+Return on a text cell hands that text to the caller and accepts the dialog.
    QTest::keyClick(&window.grid(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(window.TextoSeleccionado, QStringLiteral("Buen estado general"));
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST_F(ParagraphsTest, TheHidingWindowKeepsTheUntickedAndAsksBeforeLosingThem) {
    sql(QStringLiteral("insert into parrafos (id, nombre) values (2, 'ALERGIAS')"));
    {
        // The window is scoped so it is gone before the table is counted.
        TfParrafosPers window(*paragraphs, kPerez, QStringLiteral("DRA. PEREZ"), QStringLiteral("PAR"));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Personalizar párrafos de DRA. PEREZ"));
        // Both items start ticked as shown; Invertir unticks both, and ticking the first shows
        // ALERGIAS again while ANAMNESIS stays hidden.
        window.Invertir();
        window.list().item(0)->setCheckState(Qt::Checked); // ALERGIAS shown, ANAMNESIS hidden
        ui->thenAnswer(Answer::Yes);
        // Closing with an unsaved change asks whether to save; the queued Yes saves.
        window.reject();
        EXPECT_EQ(ui->shown().back().text, QStringLiteral("¿ Desea guardar los cambios antes de salir ?"));
    }
    // Only the unticked ANAMNESIS is kept as hidden.
    EXPECT_EQ(count(QStringLiteral("select idobj from personalizado where idmed=? and tipo='PAR'"), {kPerez}),
              1);
}

TEST_F(ParagraphsTest, ThePickerGivesTheChosenTemplateOrNone) {
    // Each row given is an id, a paragraph, a name and an order; only the id comes back.
    TfWinplan picker({{4, 1, QStringLiteral("PRIMERA"), 0}, {7, 1, QStringLiteral("SEGUNDA"), 1}});
    picker.grid().selectRow(1);
    QTest::keyClick(&picker.grid(), Qt::Key_Return);
    // Return on the selected second row picks its id, 7.
    EXPECT_EQ(picker.idSeleccionado, 7);
    TfWinplan none({});
    QTest::keyClick(&none.grid(), Qt::Key_Return);
    // With no rows, Return leaves the choice at 0.
    EXPECT_EQ(none.idSeleccionado, 0);
}

} // namespace
