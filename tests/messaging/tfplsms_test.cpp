// "Plantillas SMS" on a real database: its two modes, its actions and questions, and what it does
// when another workstation changed or deleted the template being saved.

#include "messaging/tfplsms.h"
#include "support/datamodulefixture.h"
#include "support/widgets.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace pv;
using pvtest::child;

namespace {

// Each test starts from exactly two templates, "Recordatorio" and then "Aviso", both given ids
// from the idsmsplan generator, whatever earlier tests left in smsplan.
class TfplsmsTest : public pvtest::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        sql(QStringLiteral("delete from smsplan"));
        sql(QStringLiteral(
            "insert into smsplan (id, nombre, texto) values (gen_id(idsmsplan, 1), 'Recordatorio', "
            "'Cita el [Fecha]')"));
        sql(QStringLiteral("insert into smsplan (id, nombre, texto) values (gen_id(idsmsplan, 1), 'Aviso', "
                           "'Llame a la consulta')"));
    }
    // Reads the list widget from top to bottom, so the result is the order the window shows:
    // "Aviso" comes first although it was inserted second.
    static QStringList names(const Tfplsms& w) {
        QStringList out;
        auto* list = child<QListWidget>(w, "DbgPlantillas");
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    static QPlainTextEdit* editor(const Tfplsms& w) { return child<QPlainTextEdit>(w, "MemoTexto"); }
    static void click(const Tfplsms& w, const char* name) { child<QPushButton>(w, name)->click(); }
    // Reads through SmsPlanStore rather than the window, so it shows what reached the database,
    // each template as "nombre=texto".
    QStringList stored() {
        QStringList out;
        for (const SmsPlan& p : SmsPlanStore(*dm).list())
            out << p.nombre + u'=' + p.texto;
        return out;
    }
};

// In selection mode (false) the window opens on the first template by name, and Continuar hands
// back whatever the editor holds, not the stored text.
TEST_F(TfplsmsTest, SelectionModeShowsTheNoteAndGivesBackTheEditorsText) {
    Tfplsms w(*dm, false);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Seleccione plantilla o introduzca texto"));
    EXPECT_FALSE(child<QLabel>(w, "LbNota")->isHidden());
    EXPECT_FALSE(child<QPushButton>(w, "BbContinuar")->isHidden());
    EXPECT_EQ(names(w), QStringList({"Aviso", "Recordatorio"}));
    EXPECT_EQ(editor(w)->toPlainText(), QStringLiteral("Llame a la consulta"));
    // Row 1 is "Recordatorio"; changing the row loads that template's text into the editor.
    child<QListWidget>(w, "DbgPlantillas")->setCurrentRow(1);
    EXPECT_EQ(editor(w)->toPlainText(), QStringLiteral("Cita el [Fecha]"));
    editor(w)->setPlainText(QStringLiteral("Cita cambiada el [Fecha]"));
    click(w, "BbContinuar");
    EXPECT_TRUE(w.pswSeleccionado());
    EXPECT_EQ(w.ptxtSeleccionado(), QStringLiteral("Cita cambiada el [Fecha]"));
    // The edit made before Continuar is only returned, never written: both templates keep their
    // stored texts.
    EXPECT_EQ(stored(), QStringList({"Aviso=Llame a la consulta", "Recordatorio=Cita el [Fecha]"}));
}

// Salir returns no selection and an empty text even when the editor held "Libre"; maintenance mode
// (true) hides the note and Continuar.
TEST_F(TfplsmsTest, SalirGivesNothingAndMaintenanceHidesTheSelection) {
    Tfplsms chooser(*dm, false);
    editor(chooser)->setPlainText(QStringLiteral("Libre"));
    click(chooser, "BbSalir");
    EXPECT_FALSE(chooser.pswSeleccionado());
    EXPECT_TRUE(chooser.ptxtSeleccionado().isEmpty());

    Tfplsms keeper(*dm, true);
    EXPECT_EQ(keeper.windowTitle(), QStringLiteral("Plantillas SMS"));
    EXPECT_TRUE(child<QLabel>(keeper, "LbNota")->isHidden());
    EXPECT_TRUE(child<QPushButton>(keeper, "BbContinuar")->isHidden());
}

// The first template, "Llame a la consulta", has 19 characters, which the frame title counts; with
// no edit yet, Nueva is enabled and Guardar is not.
TEST_F(TfplsmsTest, TheFrameCountsTheCharactersAndTheActionsFollowTheEditor) {
    Tfplsms w(*dm, true);
    auto* frame = child<QGroupBox>(w, "GbTexto");
    EXPECT_EQ(frame->title(), QStringLiteral("Texto del SMS (19 carácteres antes de reemplazar variables) "));
    EXPECT_TRUE(child<QPushButton>(w, "BbNueva")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(w, "BbGuardar")->isEnabled());
    // At 161 characters the title follows the count, the text turns red, and the unsaved edit
    // disables Nueva and enables Guardar.
    editor(w)->setPlainText(QString(161, u'x'));
    EXPECT_EQ(frame->title(),
              QStringLiteral("Texto del SMS (161 carácteres antes de reemplazar variables) "));
    EXPECT_EQ(editor(w)->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_FALSE(child<QPushButton>(w, "BbNueva")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(w, "BbGuardar")->isEnabled());
    click(w, "BbLimpiar");
    EXPECT_TRUE(editor(w)->toPlainText().isEmpty());
}

// The queued inputs are used in order: "nueva Cita" names the first new template and the empty
// string answers the second Nueva.
TEST_F(TfplsmsTest, NewSaveSaveAsRenameAndDeleteWriteAtOnce) {
    Tfplsms w(*dm, true);
    ui->thenInput(QStringLiteral("nueva Cita")).thenInput(QString());
    click(w, "BbNueva");
    EXPECT_EQ(child<QListWidget>(w, "DbgPlantillas")->currentItem()->text(), QStringLiteral("nueva Cita"));
    click(w, "BbNueva"); // an empty name does nothing
    editor(w)->setPlainText(QStringLiteral("Su cita a las [Hora]"));
    // Saving clears the unsaved state, which disables Guardar again.
    click(w, "BbGuardar");
    EXPECT_FALSE(child<QPushButton>(w, "BbGuardar")->isEnabled());

    // Guardar como copies the editor's text under "Copia"; the first rename turns it into "Copia
    // 2", and the second is offered the same name, so nothing changes.
    ui->thenInput(QStringLiteral("Copia"));
    click(w, "BbGuardarComo");
    ui->thenInput(QStringLiteral("Copia 2")).thenInput(QStringLiteral("Copia 2"));
    click(w, "BbRenombrar");
    click(w, "BbRenombrar"); // unchanged: nothing
    // The order comes from SmsPlanStore::list and puts the lowercase "nueva Cita" after
    // "Recordatorio".
    EXPECT_EQ(stored(), QStringList({"Aviso=Llame a la consulta", "Copia 2=Su cita a las [Hora]",
                                     "Recordatorio=Cita el [Fecha]", "nueva Cita=Su cita a las [Hora]"}));

    // The first Eliminar is answered No and deletes nothing; the second is answered Yes, and its
    // question names the current template.
    ui->thenAnswer(Answer::No).thenAnswer(Answer::Yes);
    click(w, "BbEliminar");
    click(w, "BbEliminar");
    EXPECT_EQ(ui->shown().back().caption, QStringLiteral("Atención"));
    EXPECT_EQ(ui->texts().back(), QStringLiteral("¿ Seguro que quiere eliminar la plantilla Copia 2 ?"));
    EXPECT_EQ(stored(), QStringList({"Aviso=Llame a la consulta", "Recordatorio=Cita el [Fecha]",
                                     "nueva Cita=Su cita a las [Hora]"}));
    // Every queued input and answer was used up, so each action asked exactly the questions
    // scripted for it.
    EXPECT_TRUE(ui->scriptFinished());
}

// With no templates in the list, Guardar has nothing to save into, so it asks for a name under
// "Nueva plantilla SMS" and creates a template with the editor's text.
TEST_F(TfplsmsTest, SavingWithoutATemplateAsksItsName) {
    sql(QStringLiteral("delete from smsplan"));
    Tfplsms w(*dm, true);
    editor(w)->setPlainText(QStringLiteral("Texto suelto"));
    ui->thenInput(QStringLiteral("Suelto"));
    click(w, "BbGuardar");
    EXPECT_EQ(stored(), QStringList({"Suelto=Texto suelto"}));
    EXPECT_EQ(ui->shown().back().caption, QStringLiteral("Nueva plantilla SMS"));
}

// Answering Yes when leaving an edited row saves the edit into the template being left ("Aviso")
// before the next one is loaded.
TEST_F(TfplsmsTest, UnsavedChangesAreAskedForWhenMovingAndClosing) {
    Tfplsms w(*dm, true);
    editor(w)->setPlainText(QStringLiteral("Cambiado"));
    ui->thenAnswer(Answer::Yes);
    child<QListWidget>(w, "DbgPlantillas")->setCurrentRow(1);
    // The captions differ by one space: "¿ ?" when moving between rows, "¿?" when leaving the
    // window.
    EXPECT_EQ(ui->shown().back().caption, QStringLiteral("¿ ?"));
    EXPECT_EQ(ui->texts().back(), QStringLiteral("¿ Desea guardar los cambios ?"));
    EXPECT_EQ(editor(w)->toPlainText(), QStringLiteral("Cita el [Fecha]"));
    EXPECT_EQ(stored(), QStringList({"Aviso=Cambiado", "Recordatorio=Cita el [Fecha]"}));

    editor(w)->setPlainText(QStringLiteral("Otra vez"));
    // The window is shown so that isVisible tells whether Salir really closed it.
    w.show();
    ui->thenAnswer(Answer::No);
    // No keeps the window open with the edit; the second Salir, answered Yes, closes it.
    click(w, "BbSalir");
    EXPECT_EQ(ui->shown().back().caption, QStringLiteral("¿?"));
    EXPECT_EQ(ui->texts().back(),
              QStringLiteral("Tiene cambios sin guardar.\n\n¿ Seguro que quiere salir ?"));
    EXPECT_TRUE(w.isVisible());
    ui->thenAnswer(Answer::Yes);
    click(w, "BbSalir");
    EXPECT_FALSE(w.isVisible());
}

TEST_F(TfplsmsTest, AVariableGoesWhereTheCursorWas) {
    Tfplsms w(*dm, true);
    QTextCursor cursor = editor(w)->textCursor();
    // Position 5 lies just after "Llame"; the chosen variable goes there with a space after it,
    // which leaves two spaces before "a".
    cursor.setPosition(5);
    editor(w)->setTextCursor(cursor);
    ui->thenChoose(1);
    click(w, "BbInsertar");
    EXPECT_EQ(editor(w)->toPlainText(), QStringLiteral("Llame[Fecha]  a la consulta"));

    sql(QStringLiteral("delete from smsplan"));
    // With no templates, Insertar has nothing to insert into and only tells the user to press
    // "Nueva".
    Tfplsms empty(*dm, true);
    click(empty, "BbInsertar");
    EXPECT_EQ(ui->shown().back().caption, QStringLiteral("Info"));
    EXPECT_EQ(ui->texts().back(), QStringLiteral("Para crear una plantilla, pulse el botón \"Nueva\""));
}

// Another connection changes Aviso after the window loaded it; saving then reports an error, keeps
// "Mío" in the editor, and leaves the other workstation's text in place.
TEST_F(TfplsmsTest, ATemplateChangedOrDeletedElsewhereIsReportedNotOverwritten) {
    Tfplsms w(*dm, true);
    sql(QStringLiteral("update smsplan set texto='De otro puesto' where nombre='Aviso'"));
    editor(w)->setPlainText(QStringLiteral("Mío"));
    click(w, "BbGuardar");
    EXPECT_EQ(ui->shown().back().kind, MessageKind::Error);
    EXPECT_EQ(editor(w)->toPlainText(), QStringLiteral("Mío"));
    EXPECT_EQ(stored(), QStringList({"Aviso=De otro puesto", "Recordatorio=Cita el [Fecha]"}));

    sql(QStringLiteral("delete from smsplan where nombre='Aviso'"));
    // Clearing the recorded messages lets the next check count only what this save showed.
    ui->clear();
    w.GuardarCambios();
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown().back().kind, MessageKind::Error);
    EXPECT_EQ(stored(), QStringList({"Recordatorio=Cita el [Fecha]"}));
    // The text stays, on no template: saving it again asks a name instead of landing elsewhere.
    EXPECT_EQ(child<QListWidget>(w, "DbgPlantillas")->currentRow(), -1);
    EXPECT_EQ(editor(w)->toPlainText(), QStringLiteral("Mío"));
    ui->thenInput(QStringLiteral("Rescatada"));
    // Saving with no current template asks for a name, so the kept text becomes a new template
    // instead of overwriting one.
    w.GuardarCambios();
    EXPECT_EQ(stored(), QStringList({"Recordatorio=Cita el [Fecha]", "Rescatada=Mío"}));
}

// A text longer than a template holds is refused with what to do: the template keeps its text, and
// the editor what the user typed, still to be saved.
TEST_F(TfplsmsTest, ATextLongerThanATemplateHoldsIsRefusedAndKept) {
    // A template holds 300 characters, so 301 is refused with one message, the stored text stays,
    // and the editor and the enabled Guardar keep the edit.
    Tfplsms w(*dm, true);
    const QString typed = QString(301, u'a');
    editor(w)->setPlainText(typed);
    click(w, "BbGuardar");
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->texts().back(),
              QStringLiteral("El texto de la plantilla tiene 301 caracteres y caben 300.\n\n"
                             "Acórtelo para poder guardarlo."));
    EXPECT_EQ(stored(), QStringList({"Aviso=Llame a la consulta", "Recordatorio=Cita el [Fecha]"}));
    EXPECT_EQ(editor(w)->toPlainText(), typed);
    EXPECT_TRUE(child<QPushButton>(w, "BbGuardar")->isEnabled());

    // Exactly 300 characters is accepted: the limit is inclusive.
    editor(w)->setPlainText(QString(300, u'a'));
    click(w, "BbGuardar");
    EXPECT_EQ(stored(), QStringList({"Aviso=" + QString(300, u'a'), "Recordatorio=Cita el [Fecha]"}));
}

} // namespace
