/*
 * The SMS template window lists the templates from SmsPlanStore and edits the text of the current
 * one; in selection mode it also hands the chosen or typed text back to its caller. currentRow_
 * holds which template the editor shows and changed_ whether the text differs from what was read.
 * loading_ silences the list and editor signals while the code itself fills them. Every write goes
 * through write(), which shows database errors and reloads the list while keeping the typed text.
 */
#include "messaging/tfplsms.h"

#include "common/dialogparts.h"
#include "config/runstate.h"
#include "messaging/smslength.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "platform/runtime/uiservice.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv {

Tfplsms::Tfplsms(Tdm& dm, bool pswModoMant, QWidget* parent)
    : QDialog(parent), store_(dm), mantenimiento_(pswModoMant) {
    setObjectName(QStringLiteral("Tfplsms"));
    setWindowTitle(pswModoMant ? QStringLiteral("Plantillas SMS")
                               : QStringLiteral("Seleccione plantilla o introduzca texto"));
    note_ = new QLabel(QStringLiteral("Seleccione el texto que desea enviar en el SMS. Puede seleccionar una "
                                      "plantilla existente, modificar el texto de una plantilla o introducir "
                                      "cualquier texto."),
                       this);
    note_->setObjectName(QStringLiteral("LbNota"));
    note_->setWordWrap(true);
    note_->setVisible(!pswModoMant);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("DbgPlantillas"));
    frame_ = new QGroupBox(this);
    frame_->setObjectName(QStringLiteral("GbTexto"));
    editor_ = new QPlainTextEdit(frame_);
    editor_->setObjectName(QStringLiteral("MemoTexto"));
    auto* frameLayout = new QVBoxLayout(frame_);
    frameLayout->addWidget(editor_);

    QPushButton* limpiar = namedButton(this, "BbLimpiar", QStringLiteral("Limpiar"));
    nueva_ = namedButton(this, "BbNueva", QStringLiteral("Nueva"));
    guardar_ = namedButton(this, "BbGuardar", QStringLiteral("Guardar cambios"));
    guardarComo_ = namedButton(this, "BbGuardarComo", QStringLiteral("Guardar como"));
    renombrar_ = namedButton(this, "BbRenombrar", QStringLiteral("Renombrar"));
    eliminar_ = namedButton(this, "BbEliminar", QStringLiteral("Eliminar"));
    QPushButton* insertar =
        namedButton(this, "BbInsertar", QStringLiteral("Insertar dato variable en el SMS"));
    continuar_ = namedButton(this, "BbContinuar", QStringLiteral("Continuar"));
    continuar_->setVisible(!pswModoMant);
    QPushButton* salir = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    // No button becomes the default when it takes the focus.
    for (QPushButton* b :
         {limpiar, nueva_, guardar_, guardarComo_, renombrar_, eliminar_, insertar, continuar_, salir})
        b->setAutoDefault(false);
    connect(limpiar, &QPushButton::clicked, this, &Tfplsms::Limpiar);
    connect(nueva_, &QPushButton::clicked, this, &Tfplsms::Nueva);
    connect(guardar_, &QPushButton::clicked, this, &Tfplsms::GuardarCambios);
    connect(guardarComo_, &QPushButton::clicked, this, &Tfplsms::GuardarComo);
    connect(renombrar_, &QPushButton::clicked, this, &Tfplsms::Renombrar);
    connect(eliminar_, &QPushButton::clicked, this, &Tfplsms::Eliminar);
    connect(insertar, &QPushButton::clicked, this, &Tfplsms::InsertarDato);
    connect(continuar_, &QPushButton::clicked, this, &Tfplsms::Continuar);
    connect(salir, &QPushButton::clicked, this, &Tfplsms::reject);
    connect(list_, &QListWidget::currentRowChanged, this, &Tfplsms::currentRowChanged);
    connect(editor_, &QPlainTextEdit::textChanged, this, &Tfplsms::textChanged);

    auto* toolbar = new QHBoxLayout;
    for (QPushButton* b : {limpiar, nueva_, guardar_, guardarComo_, renombrar_, eliminar_, insertar})
        toolbar->addWidget(b);
    toolbar->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(list_, 1);
    body->addWidget(frame_, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(note_);
    layout->addLayout(body);
    layout->addLayout(buttonRow({salir}, {continuar_}));
    resize(720, 360);

    // No id is wanted, so the first template, if there is one, becomes current.
    reload(0);
}

const SmsPlan* Tfplsms::current() const {
    // -1 means no template; the pointer stays valid only until plans_ is reloaded.
    return currentRow_ >= 0 && currentRow_ < static_cast<int>(plans_.size()) ? &plans_[currentRow_] : nullptr;
}

// Rereads every template and selects the one with this id. When none matches, orFirst picks row 0
// and otherwise none is selected, so reload(0) lands on the first row unless a template has id 0.
void Tfplsms::reload(int id, bool orFirst) {
    plans_ = store_.list();
    int row = plans_.empty() || !orFirst ? -1 : 0;
    for (int i = 0; i < static_cast<int>(plans_.size()); ++i)
        if (plans_[i].id == id)
            row = i;
    // Keeps currentRowChanged from asking about unsaved changes while the list is rebuilt and
    // reselected.
    loading_ = true;
    list_->clear();
    for (const SmsPlan& p : plans_)
        list_->addItem(p.nombre);
    list_->setCurrentRow(row);
    currentRow_ = row;
    loading_ = false;
    // showCurrent replaces the editor's text and clears changed_; callers that keep the typed text
    // put it back after this call.
    showCurrent();
}

void Tfplsms::showCurrent() {
    loading_ = true;
    // Under loading_, filling the editor does not count as the user's change.
    editor_->setPlainText(current() ? current()->texto : QString());
    // Called directly because setPlainText of an identical text may not report a change.
    textChanged(); // the caption, also when the text is the same as before
    loading_ = false;
    changed_ = false;
    updateActions();
}

void Tfplsms::currentRowChanged(int row) {
    // Ignored while the code fills the list, and when the row is the one already shown.
    if (loading_ || row == currentRow_)
        return;
    if (changed_ && ui().ask(MessageKind::Confirmation, QStringLiteral("¿ ?"),
                             QStringLiteral("¿ Desea guardar los cambios ?"), {Answer::Yes, Answer::No},
                             Answer::Yes) == Answer::Yes) {
        // The chosen template's id is taken before saving, because the save reloads plans_ and
        // rows may move; with no row chosen it is 0.
        const int wanted = row >= 0 && row < static_cast<int>(plans_.size()) ? plans_[row].id : 0;
        GuardarCambios();
        // Whether the save succeeded or not, the list is reloaded onto the row the user chose.
        reload(wanted);
        return;
    }
    // Answered No, or nothing was changed: the edits are dropped and the new row is shown.
    currentRow_ = row;
    showCurrent();
}

void Tfplsms::textChanged() {
    // Counts the characters before the placeholders are filled, so the message that goes out can
    // be longer or shorter.
    const int length = static_cast<int>(editor_->toPlainText().size());
    frame_->setTitle(QStringLiteral("Texto del SMS") +
                     QStringLiteral(" (%1 carácteres antes de reemplazar variables) ").arg(length));
    // Past 160 characters the text turns red; each change the user makes then beeps, but changes
    // the code makes do not.
    const bool over = length > kSmsLength;
    paintOverLength(editor_, QPalette::Text, over);
    if (!loading_) {
        changed_ = true;
        if (over)
            QApplication::beep();
    }
    updateActions();
}

void Tfplsms::updateActions() {
    const bool hasCurrent = current() != nullptr;
    // Nueva is enabled only while nothing is unsaved and Guardar only while something is; the
    // other three need a current template.
    nueva_->setEnabled(!changed_);
    guardar_->setEnabled(changed_);
    guardarComo_->setEnabled(hasCurrent);
    renombrar_->setEnabled(hasCurrent);
    eliminar_->setEnabled(hasCurrent);
}

// Runs a store action; an fb::Error is shown and the list reloaded, so a template deleted on
// another workstation disappears. True only when the action finished without an error.
bool Tfplsms::write(const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const fb::Error& e) {
        ui().error(e.userText());
    }
    // What the user typed stays in the editor, over the list as it now is.
    const QString typed = editor_->toPlainText();
    const bool wasChanged = changed_;
    // With unsaved text, orFirst is false: the current template is reselected only if it still
    // exists, otherwise no row is selected, so the typed text never lies over another template and
    // a later save asks for a new name.
    reload(current() ? current()->id : 0, !wasChanged);
    if (wasChanged) {
        editor_->setPlainText(typed);
        changed_ = true;
        updateActions();
    }
    return false;
}

// Empty when the user cancels or enters nothing, and callers take empty as a cancel; kNameLength
// is passed to the input.
QString Tfplsms::askName() {
    const auto name =
        ui().inputText(QStringLiteral("Nueva plantilla SMS"), QStringLiteral("Introduzca el nombre"),
                       QString(), {SmsPlanStore::kNameLength});
    return name ? *name : QString();
}

// On success the new template is selected; on failure write() has already reloaded.
void Tfplsms::addTemplate(const QString& name, const QString& text) {
    int id = 0;
    if (write([&] { id = store_.add(name, text); }))
        reload(id);
}

void Tfplsms::Limpiar() {
    // Clearing fires textChanged, so it counts as an unsaved change.
    editor_->clear();
}

void Tfplsms::Nueva() {
    const QString name = askName();
    if (!name.isEmpty())
        addTemplate(name, {});
}

void Tfplsms::GuardarCambios() {
    const SmsPlan* plan = current();
    const QString text = editor_->toPlainText();
    // With no template selected, saving asks for a name and creates a template with the text.
    if (!plan) {
        const QString name = askName();
        if (!name.isEmpty())
            addTemplate(name, text);
        return;
    }
    // A copy, since write() may reload plans_ and leave plan dangling.
    const SmsPlan read = *plan;
    // The text that was read is the "before": if another workstation changed it, saveText throws
    // and nothing is written.
    if (write([&] { store_.saveText(read.id, read.texto, text); })) {
        // Updated in place rather than reloaded, so the selection and the editor stay; the next
        // save starts from this text.
        plans_[currentRow_].texto = text;
        changed_ = false;
        updateActions();
    }
}

void Tfplsms::GuardarComo() {
    if (!current())
        return;
    const QString name = askName();
    if (!name.isEmpty())
        addTemplate(name, editor_->toPlainText());
}

void Tfplsms::Renombrar() {
    const SmsPlan* plan = current();
    if (!plan)
        return;
    const SmsPlan read = *plan;
    const auto name = ui().inputText(QStringLiteral("Renombrar plantilla SMS"),
                                     QStringLiteral("Introduzca el nuevo nombre"), read.nombre,
                                     {SmsPlanStore::kNameLength});
    // A cancel, an empty name or the unchanged name writes nothing.
    if (!name || name->isEmpty() || *name == read.nombre)
        return;
    const QString typed = editor_->toPlainText();
    const bool wasChanged = changed_;
    if (write([&] { store_.rename(read.id, read.nombre, *name); })) {
        // The list is ordered by name, so the renamed template may move; it is found again by its
        // id.
        reload(read.id);
        if (wasChanged) { // a rename leaves the text being typed as it is
            editor_->setPlainText(typed);
            changed_ = true;
            updateActions();
        }
    }
}

void Tfplsms::Eliminar() {
    const SmsPlan* plan = current();
    if (!plan)
        return;
    const SmsPlan read = *plan;
    if (!ui().confirm(QStringLiteral("¿ Seguro que quiere eliminar la plantilla ") + read.nombre +
                      QStringLiteral(" ?")))
        return;
    // After the deletion the first template becomes current.
    if (write([&] { store_.remove(read.id); }))
        reload(0);
}

void Tfplsms::InsertarDato() {
    // Inserting needs a current template.
    if (!current()) {
        ui().info(QStringLiteral("Para crear una plantilla, pulse el botón \"Nueva\""));
        return;
    }
    const QStringList options = {
        QStringLiteral("Medico  ( Nombre completo del médico )"),
        QStringLiteral("Fecha  ( ej : 01/02/03 )"),
        QStringLiteral("DiaDeLaSemana  ( lunes, martes ... )"),
        QStringLiteral("Hora  ( ej : 12:50 )"),
    };
    const auto chosen =
        ui().choose(QStringLiteral("Insertar dato variable en el SMS"),
                    QStringLiteral("Insertar dato variable en el SMS"), QString(), options, 0);
    // A cancel, or an index outside the options, inserts nothing.
    if (!chosen || *chosen < 0 || *chosen >= options.size())
        return;
    // The placeholder is the option's first word: "Fecha  ( ej : 01/02/03 )" gives "Fecha",
    // inserted as "[Fecha] ".
    const QString word = options.at(*chosen).section(u' ', 0, 0);
    // The editor keeps its cursor while the choice is open: the word goes where the user left it.
    editor_->textCursor().insertText(u'[' + word + QStringLiteral("] "));
}

void Tfplsms::Continuar() {
    seleccionado_ = true;
    // The editor's text goes to the caller whether it is saved or not.
    seleccionadoTexto_ = editor_->toPlainText();
    accept();
}

void Tfplsms::reject() {
    // Only maintenance mode asks before leaving with unsaved changes, and No is the default
    // answer.
    if (mantenimiento_ && changed_ &&
        ui().ask(MessageKind::Confirmation, QStringLiteral("¿?"),
                 QStringLiteral("Tiene cambios sin guardar.") + blankLine() +
                     QStringLiteral("¿ Seguro que quiere salir ?"),
                 {Answer::Yes, Answer::No}, Answer::No) != Answer::Yes)
        return;
    // A rejected window hands no text back.
    seleccionado_ = false;
    seleccionadoTexto_.clear();
    QDialog::reject();
}

} // namespace pv
