// The rich-text controls, the editor window and the small shared dialogs.

#include "common/programuiservice.h"
#include "common/richtext.h"
#include "common/smalldialogs.h"
#include "common/tfpveditor.h"
#include "common/tpvrichedit.h"
#include "platform/fb/dataset.h"
#include "platform/rtf/rtf.h"
#include "support/datamodulefixture.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <functional>

using namespace pv;

namespace {

// As plain text this reads "Informe inicial", with the second word bold; the merge test relies on
// that to see formats survive.
const QByteArray kInforme = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Informe \\b inicial\\b0\\par}";

// Replaces the editor's text the way typing does, so the document counts as changed.
void retype(TfpvEditor& editor, const QString& text) {
    QTextCursor cursor(editor.Editor()->document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
}

// Runs `inside` on the editor window once it is showing, then closes it.
void whileEditorOpen(const std::function<void(TfpvEditor&)>& inside) {
    // A zero-delay single shot fires only when control reaches an event loop, which here is the
    // editor's modal loop; a failing ASSERT_NE returns from this lambda only, not from the test.
    QTimer::singleShot(0, [inside] {
        auto* editor = qobject_cast<TfpvEditor*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        inside(*editor);
        editor->close();
    });
}

TEST(RichEditTest, TheContextMenuAndItsAlignedCaptions) {
    TpvRichEdit edit;
    // There are five entries, and the fourth carries 4 as its data. Captions with a shortcut put
    // it after blanks, as with Ctrl-X at the end of the last one.
    const QList<QAction*> items = edit.lPopupMenu->actions();
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Editar"));
    EXPECT_TRUE(items[1]->text().startsWith(QStringLiteral("Seleccionar todo")));
    EXPECT_TRUE(items[4]->text().endsWith(QStringLiteral("Ctrl-X")));
    EXPECT_EQ(items[3]->data().toInt(), 4);
    const QFontMetrics metrics(edit.lPopupMenu->font());
    const QStringList aligned =
        alignedCaptions({QStringLiteral("Editar"), QStringLiteral("Seleccionar todo   Ctrl-A"),
                         QStringLiteral("Copiar   Ctrl-C")},
                        metrics);
    EXPECT_EQ(aligned[0], QStringLiteral("Editar")) << "a caption without blanks stays as it is";
    EXPECT_GE(metrics.horizontalAdvance(aligned[2]), metrics.horizontalAdvance(aligned[1]));
    EXPECT_TRUE(aligned[2].startsWith(QStringLiteral("Copiar")));
    EXPECT_TRUE(aligned[2].endsWith(QStringLiteral(" Ctrl-C")));
}

TEST(RichEditTest, EditingAndKeepingTheChanges) {
    auto& ui = pvtest::ScriptedUi::install();
    // The scripted Yes answers the save question the editor asks when its text has changed.
    ui.thenAnswer(Answer::Yes);
    TpvRichEdit edit;
    edit.setRtf(kInforme);
    whileEditorOpen([](TfpvEditor& editor) {
        QTextCursor c(editor.Editor()->document());
        c.movePosition(QTextCursor::End);
        c.insertText(QStringLiteral(" y añadido"));
    });
    // Editar returns true when the changes are kept and sets GuardadoCambios; the box then shows
    // the editor's text.
    EXPECT_TRUE(edit.Editar());
    EXPECT_TRUE(edit.GuardadoCambios);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("Informe inicial y añadido"));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("¿ Desea guardar los cambios ?")});
}

TEST(RichEditTest, AnsweringNoLeavesTheTextAsItWas) {
    auto& ui = pvtest::ScriptedUi::install();
    ui.thenAnswer(Answer::No);
    TpvRichEdit edit;
    edit.setRtf(kInforme);
    // Nuevo empties the document and marks it modified, so the save question comes up; answering
    // No leaves the box's text and flag as they were.
    whileEditorOpen([](TfpvEditor& editor) { editor.Nuevo(); });
    EXPECT_FALSE(edit.Editar());
    EXPECT_FALSE(edit.GuardadoCambios);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("Informe inicial"));
}

TEST(RichEditTest, AnUnchangedTextAsksNothing) {
    pvtest::ScriptedUi::install();
    TpvRichEdit edit;
    edit.setRtf(kInforme);
    // With nothing changed, Editar returns false.
    whileEditorOpen([](TfpvEditor&) {});
    EXPECT_FALSE(edit.Editar());
}

// A box the screen made read-only, or disabled, is not edited through the full editor either:
// the editor would otherwise take a new text back into it.
TEST(RichEditTest, AReadOnlyOrDisabledBoxOpensNoEditor) {
    // Because setEnabled is given readOnly, the loop covers a box that is read-only but enabled
    // and one that is writable but disabled.
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "disabled");
        auto& ui = pvtest::ScriptedUi::install();
        ui.thenAnswer(Answer::Yes);
        TpvRichEdit edit;
        edit.setRtf(kInforme);
        edit.setReadOnly(readOnly);
        edit.setEnabled(readOnly);
        bool opened = false;
        QTimer::singleShot(0, [&opened] {
            // The editor would only be found here if Editar had opened it; retyping would then
            // show whether a new text leaks back into the box.
            if (auto* editor = qobject_cast<TfpvEditor*>(QApplication::activeModalWidget())) {
                opened = true;
                retype(*editor, QStringLiteral("Otro texto"));
                editor->close();
            }
        });
        EXPECT_FALSE(edit.Editar());
        QCoreApplication::processEvents(); // the editor's turn passes whether it opened or not
        EXPECT_FALSE(opened);
        EXPECT_FALSE(edit.GuardadoCambios);
        EXPECT_EQ(edit.toPlainText(), QStringLiteral("Informe inicial"));
        // In both cases the only message is the one saying the document cannot be edited.
        EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Este documento no se puede editar.")});
    }
}

class DBRichEditTest : public pvtest::DataModuleTest {
protected:
    void SetUp() override {
        // Each test starts with paragraph 1 holding kInforme. The data set reads through the
        // module's reading connection and writes MEMO back by the old id. The box is bound to
        // MEMO, so it shows the field at once.
        DataModuleTest::SetUp();
        sql(QStringLiteral("insert into parrafos (id, nombre, memo) values (1, 'ALERGIAS', ?)"), {kInforme});
        ds = std::make_unique<fb::DataSet>(dm->reading());
        ds->setSelectSql(QStringLiteral("select id, nombre, memo from parrafos"));
        ds->setModifySql(QStringLiteral("update parrafos set memo = :MEMO where id = :OLD_ID"));
        ds->open();
        edit.bind(ds.get(), QStringLiteral("MEMO"));
    }
    void TearDown() override {
        // The data set is released before the base teardown so it does not outlive the data module
        // it reads through.
        ds.reset();
        DataModuleTest::TearDown();
    }
    std::unique_ptr<fb::DataSet> ds;
    TpvDBRichEdit edit;
};

TEST_F(DBRichEditTest, ShowsTheFieldAndSavingPutsTheRecordInEditWithoutPosting) {
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("Informe inicial"));
    ui->thenAnswer(Answer::Yes);
    whileEditorOpen([](TfpvEditor& editor) { retype(editor, QStringLiteral("Nuevo texto")); });
    EXPECT_TRUE(edit.Editar());
    // Editar leaves the record in Edit with the new RTF in MEMO but does not post it. The
    // committed row keeps the old text until post runs inside a unit of work that is then
    // committed.
    EXPECT_EQ(ds->state(), fb::DataSetState::Edit);
    EXPECT_EQ(rtf::toPlainText(ds->asBytes("MEMO")), QStringLiteral("Nuevo texto"));
    EXPECT_EQ(
        rtf::toPlainText(committed(QStringLiteral("select memo from parrafos where id=1")).toByteArray()),
        QStringLiteral("Informe inicial"))
        << "posting is the screen's";
    fb::UnitOfWork unit(dm->mainDatabase());
    ds->post(unit.main());
    unit.commit();
    EXPECT_EQ(
        rtf::toPlainText(committed(QStringLiteral("select memo from parrafos where id=1")).toByteArray()),
        QStringLiteral("Nuevo texto"));
}

TEST_F(DBRichEditTest, AReadOnlyFieldCannotBeEdited) {
    edit.setReadOnly(true);
    EXPECT_FALSE(edit.Editar());
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Este documento no se puede editar.")});
    // A read-only field shows an information message and leaves the data set in Browse.
    EXPECT_EQ(ui->shown()[0].kind, MessageKind::Information);
    EXPECT_EQ(ds->state(), fb::DataSetState::Browse);
}

TEST_F(DBRichEditTest, TypingReachesTheFieldWhenTheBoxIsLeft) {
    edit.moveCursor(QTextCursor::End);
    edit.insertPlainText(QStringLiteral(" escrito"));
    // flush hands the box's text to the field, which also puts the record into Edit.
    edit.flush();
    EXPECT_EQ(ds->state(), fb::DataSetState::Edit);
    EXPECT_EQ(rtf::toPlainText(ds->asBytes("MEMO")), QStringLiteral("Informe inicial escrito"));
}

TEST_F(DBRichEditTest, MergingKeepsBothTextsAndTheirFormats) {
    // The added RTF becomes a new paragraph after the field's text. The first run, Informe, stays
    // apart from the bold word that follows it, and the added paragraph stays italic.
    MergeRichTextField(*ds, QStringLiteral("MEMO"), "{\\rtf1 \\i a\\'f1adido\\i0\\par}");
    EXPECT_EQ(ds->state(), fb::DataSetState::Edit);
    QTextDocument doc;
    rtf::read(ds->asBytes("MEMO"), doc);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Informe inicial\nañadido"));
    EXPECT_TRUE(doc.lastBlock().begin().fragment().charFormat().fontItalic());
    EXPECT_EQ(doc.firstBlock().begin().fragment().text(), QStringLiteral("Informe "));
}

TEST(AppendRichTextTest, IntoAnEditor) {
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("uno"));
    // The RTF is added as a new paragraph after the existing text.
    AppendRichText(&edit, "{\\rtf1 \\b dos\\b0\\par}");
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("uno\ndos"));
    // A null editor throws std::runtime_error.
    EXPECT_THROW(AppendRichText(nullptr, QByteArray()), std::runtime_error);
    QTextEdit empty;
    // Text without an RTF header is still added as plain text; here, in an empty editor, no
    // leading newline appears.
    AppendRichText(&empty, "tres");
    EXPECT_EQ(empty.toPlainText(), QStringLiteral("tres"));
}

TEST(EditorTest, FilesNewAndFormats) {
    auto& ui = pvtest::ScriptedUi::install();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("carta.rtf"));
    TfpvEditor editor;
    editor.setRtf(kInforme);
    EXPECT_FALSE(editor.Editor()->document()->isModified());

    // thenPick supplies the file name the save dialog would return.
    ui.thenPick(file);
    ASSERT_TRUE(editor.GuardarComo());
    EXPECT_FALSE(editor.Editor()->document()->isModified());
    // Picking the same file again, which now exists, brings up the overwrite question, and
    // answering No makes GuardarComo return false.
    ui.thenPick(file).thenAnswer(Answer::No);
    EXPECT_FALSE(editor.GuardarComo()) << "an existing file is kept when the user says no";
    EXPECT_EQ(ui.shown().back().text, QStringLiteral("¿ Seguro que quiere sobreescribir %1 ?").arg(file));

    // Nuevo empties the document and marks it modified; Abrir then reloads the saved file.
    editor.Nuevo();
    EXPECT_TRUE(editor.Editor()->toPlainText().isEmpty());
    EXPECT_TRUE(editor.Editor()->document()->isModified());
    ui.thenPick(file);
    ASSERT_TRUE(editor.Abrir());
    EXPECT_EQ(editor.Editor()->toPlainText(), QStringLiteral("Informe inicial"));

    // Each format applies to the selection and must survive a round trip through rtf() and
    // rtf::read: centred, bulleted, bold and green.
    editor.Editor()->selectAll();
    editor.setBold(true);
    editor.setAlignment(Qt::AlignHCenter);
    editor.setBullets(true);
    editor.setColor(QColor(0, 128, 0));
    QTextDocument back;
    rtf::read(editor.rtf(), back);
    const QTextBlock block = back.firstBlock();
    EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_NE(block.textList(), nullptr);
    EXPECT_TRUE(block.begin().fragment().charFormat().fontWeight() >= QFont::Bold);
    EXPECT_EQ(block.begin().fragment().charFormat().foreground().color(), QColor(0, 128, 0));
    // Closing with a modified document asks whether to save; answering No lets the editor close
    // without writing.
    ui.thenAnswer(Answer::No);
    editor.close();
}

// Every way of cancelling the two small dialogs: their button, Esc and the close box.
const std::pair<const char*, std::function<void(QDialog&)>> kWaysToCancel[] = {
    {"Cancelar", [](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("BbCancelar"))->click(); }},
    {"Esc", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    {"close box", [](QDialog& d) { d.close(); }},
};

// However the dialog is cancelled, it hides and its selection drops back to index 0, the first
// option, even after index 2 was selected. Its title is Atención.
TEST(SmallDialogs, ChoiceDialogCancelledAnyWayGivesTheFirstChoice) {
    for (const auto& [way, cancel] : kWaysToCancel) {
        SCOPED_TRACE(way);
        TfpvMessageDlg dlg;
        dlg.LbMsg->setText(QStringLiteral("¿Qué desea hacer?"));
        for (const char* option : {"No hacer nada", "Borrar", "Archivar"})
            dlg.addOption(QString::fromUtf8(option));
        dlg.setSelectedIndex(2);
        dlg.show();
        EXPECT_EQ(dlg.selectedIndex(), 2);
        cancel(dlg);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.selectedIndex(), 0);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Atención"));
    }
    TfpvMessageDlg chosen;
    for (const char* option : {"No hacer nada", "Borrar"})
        chosen.addOption(QString::fromUtf8(option));
    chosen.setSelectedIndex(1);
    chosen.show();
    // Ok is the BbOk button, and clicking it keeps index 1.
    chosen.findChild<QPushButton*>(QStringLiteral("BbOk"))->click();
    EXPECT_EQ(chosen.selectedIndex(), 1) << "Ok keeps the choice";
}

TEST(SmallDialogs, InputBoxCancelledAnyWayIsEmpty) {
    for (const auto& [way, cancel] : kWaysToCancel) {
        SCOPED_TRACE(way);
        TfInputbox box;
        box.Edit1->setText(QStringLiteral("FAVORITO"));
        box.show();
        // A cancelled input box clears its text, so callers read an empty text as cancellation.
        cancel(box);
        EXPECT_FALSE(box.isVisible());
        EXPECT_TRUE(box.Edit1->text().isEmpty()) << "an empty text means cancelled";
    }
}

// The program's prompts are its own input box, with the limit and case the caller asks for.
TEST(SmallDialogs, PromptsOfTheProgramUseItsInputBox) {
    ProgramUiService service;
    QString seenClass;
    int seenLimit = 0;
    QTimer::singleShot(0, [&] {
        // This fires inside inputText's modal loop, so the active modal widget is the box that
        // inputText opened.
        auto* box = qobject_cast<TfInputbox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seenClass = QString::fromLatin1(box->metaObject()->className());
        seenLimit = box->Edit1->maxLength();
        EXPECT_EQ(box->Edit1->text(), QStringLiteral("1"));
        box->Edit1->setText(QStringLiteral("3"));
        box->findChild<QPushButton*>(QStringLiteral("BbGuardar"))->click();
    });
    // The {4} argument becomes the edit's maxLength and the third argument its starting text. The
    // BbGuardar button makes inputText return what was typed.
    EXPECT_EQ(service.inputText(QStringLiteral("Impresión de Etiquetas"), QStringLiteral("Cuántas"),
                                QStringLiteral("1"), {4}),
              std::optional<QString>(QStringLiteral("3")));
    EXPECT_EQ(seenClass, QStringLiteral("pv::TfInputbox"));
    EXPECT_EQ(seenLimit, 4);

    // Esc in the prompt makes inputText return nullopt.
    QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    EXPECT_EQ(service.inputText(QStringLiteral("Guardar favorito"), QStringLiteral("Nombre"), {}, {}),
              std::nullopt);
}

TEST(SmallDialogs, InputBox) {
    TfInputbox box;
    box.setMaxLength(10);
    // Upper case turns every typed letter into a capital, the ñ included.
    box.setUpperCase(true);
    box.Edit1->setFocus();
    QTest::keyClicks(box.Edit1, QStringLiteral("pe"));
    // Keys outside ASCII arrive as text, the way a Spanish keyboard sends them.
    QKeyEvent enie(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ñ"));
    QApplication::sendEvent(box.Edit1, &enie);
    QTest::keyClicks(box.Edit1, QStringLiteral("a"));
    EXPECT_EQ(box.Edit1->text(), QStringLiteral("PEÑA"));
    // The preferred width is the text width of maxLength capital X's plus 56. With a limit of 500
    // it is capped at the width of 120 lowercase x's plus 56.
    EXPECT_EQ(box.preferredWidth(),
              box.Edit1->fontMetrics().horizontalAdvance(QString(10, QChar(u'X'))) + 56);
    TfInputbox wide;
    wide.setMaxLength(500);
    EXPECT_EQ(wide.preferredWidth(),
              wide.Edit1->fontMetrics().horizontalAdvance(QString(120, QChar(u'x'))) + 56);
}

TEST(SmallDialogs, TextWindowMessagesSplitButtonAndDates) {
    TfWinmemo memo;
    memo.addLine(QStringLiteral("Copiando"));
    memo.show();
    // addLine appends the line followed by a newline.
    EXPECT_EQ(memo.Memo->toPlainText(), QStringLiteral("Copiando\n"));

    TfrGridInfo info;
    info.AddOk(QStringLiteral("bien"));
    info.AddWarning(QStringLiteral("cuidado"));
    info.AddError(QStringLiteral("mal"));
    ASSERT_EQ(info.list()->count(), 3);
    // Each item keeps its kind in Qt::UserRole, and adding a message selects the newest row.
    EXPECT_EQ(info.list()->item(1)->data(Qt::UserRole).toInt(), TfrGridInfo::Warning);
    EXPECT_EQ(info.list()->currentRow(), 2) << "the last message is selected";
    info.Clear();
    EXPECT_EQ(info.list()->count(), 0);

    TfrBb split;
    split.resize(200, 30);
    split.show();
    EXPECT_EQ(split.BbDesplegable->text(), QStringLiteral("..."));
    EXPECT_TRUE(split.BbDesplegable->font().bold());
    // The drop-down menu opens at the global top-left corner of the ... button, and the frame
    // blocks its own context menu.
    EXPECT_EQ(split.menuPosition(), split.BbDesplegable->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(split.contextMenuPolicy(), Qt::PreventContextMenu);

    TfrFechas dates;
    EXPECT_EQ(dates.Lb1->text(), QStringLiteral("Fecha inicial"));
    // swEnabled(false) disables both date pickers.
    dates.swEnabled(false);
    EXPECT_FALSE(dates.Dtp1->isEnabled());
    EXPECT_FALSE(dates.Dtp2->isEnabled());
}

} // namespace
