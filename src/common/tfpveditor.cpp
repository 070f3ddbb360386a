/*
 * Implements a rich-text editor dialog around a QTextEdit, with a menu bar for file, clipboard and
 * font commands, a tool bar for font, style, alignment, bullets and colour, and a status bar for
 * cursor position and modified state. Text enters through setRtf and leaves through rtf(). When
 * the cursor or the character format changes, refreshToolBar copies the format into the controls
 * with FUpdating_ set, so their change signals are not turned back into formatting. User changes
 * to the controls go through mergeFormat, which acts on the selection or on the word under the
 * cursor. Every way of closing passes through done, which asks once whether to keep a modified
 * text.
 */
#include "common/tfpveditor.h"

#include "platform/rtf/rtf.h"
#include "platform/runtime/uiservice.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

namespace pv {

// Every child widget is created in build; until it runs, all widget pointers are null.
TfpvEditor::TfpvEditor(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfpvEditor"));
    setWindowTitle(QStringLiteral("Editor"));
    build();
    resize(820, 600);
}

void TfpvEditor::build() {
    editor_ = new QTextEdit(this);
    editor_->setObjectName(QStringLiteral("Editor"));
    editor_->setAcceptRichText(true);

    auto* menus = new QMenuBar(this);
    QMenu* file = menus->addMenu(QStringLiteral("Archivo"));
    // Adds a menu command wired to a callable on this dialog, with object name, shortcut and
    // status tip. It returns the action so the edit commands can later be enabled or disabled.
    auto add = [this](QMenu* menu, const char* name, const QString& text, const QKeySequence& key,
                      const QString& tip, auto slot) {
        QAction* a = menu->addAction(text, this, slot);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setStatusTip(tip);
        return a;
    };
    add(file, "miNuevo", QStringLiteral("&Nuevo"), QKeySequence(QStringLiteral("Ctrl+N")),
        QStringLiteral("Crear un documento en blanco"), [this] { Nuevo(); });
    add(file, "miAbrir", QStringLiteral("&Abrir"), QKeySequence(QStringLiteral("Ctrl+A")),
        QStringLiteral("Abrir un documento"), [this] { Abrir(); });
    add(file, "miGuardarComo", QStringLiteral("&Guardar como"), QKeySequence(QStringLiteral("Ctrl+G")),
        QStringLiteral("Guardar el documento"), [this] { GuardarComo(); });
    add(file, "miImprimir", QStringLiteral("&Imprimir"), QKeySequence(QStringLiteral("Ctrl+I")), QString(),
        [this] { Imprimir(); });
    file->addSeparator();
    // close() on a visible dialog ends in reject and then done, so Salir also goes through the
    // save question.
    add(file, "miSalir", QStringLiteral("Salir"), QKeySequence(QStringLiteral("Alt+X")),
        QStringLiteral("Salir del editor"), [this] { close(); });

    QMenu* edit = menus->addMenu(QStringLiteral("Editar"));
    // These actions are kept in members because the editor's availability signals enable and
    // disable them below.
    undo_ = add(edit, "miDeshacer", QStringLiteral("Deshacer"), QKeySequence::Undo, QString(),
                [this] { editor_->undo(); });
    cut_ = add(edit, "miCortar", QStringLiteral("Cortar"), QKeySequence::Cut, QString(),
               [this] { editor_->cut(); });
    copy_ = add(edit, "miCopiar", QStringLiteral("Copiar"), QKeySequence::Copy, QString(),
                [this] { editor_->copy(); });
    paste_ = add(edit, "miPegar", QStringLiteral("Pegar"), QKeySequence::Paste, QString(),
                 [this] { editor_->paste(); });
    // Font... starts from the font at the cursor and applies the whole chosen font to the
    // selection or the current word; cancelling the dialog changes nothing.
    add(edit, "miFuente", QStringLiteral("Fuente..."), QKeySequence(), QString(), [this] {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, editor_->currentFont(), this);
        if (ok) {
            QTextCharFormat f;
            f.setFont(font);
            mergeFormat(f);
        }
    });

    auto* tools = new QToolBar(this);
    fontName_ = new QFontComboBox(tools);
    fontName_->setObjectName(QStringLiteral("CbFuente"));
    fontName_->setToolTip(QStringLiteral("Fuente"));
    fontSize_ = new QComboBox(tools);
    fontSize_->setObjectName(QStringLiteral("CbTamano"));
    fontSize_->setToolTip(QStringLiteral("Tamaño"));
    fontSize_->setEditable(true);
    // The size list offers the font database's standard point sizes, and because the combo is
    // editable, other sizes can be typed.
    for (int size : QFontDatabase::standardSizes())
        fontSize_->addItem(QString::number(size));
    tools->addWidget(fontName_);
    tools->addWidget(fontSize_);
    // Makes checkable tool actions. The slot receives the new checked state, but only for changes
    // the user makes, not for those refreshToolBar makes while FUpdating_ is true.
    auto toggle = [&](const char* name, const QString& text, auto slot) {
        QAction* a = tools->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(text);
        a->setCheckable(true);
        connect(a, &QAction::toggled, this, [this, slot](bool on) {
            if (!FUpdating_)
                slot(on);
        });
        return a;
    };
    bold_ = toggle("TbNegrita", QStringLiteral("Negrita"), [this](bool on) { setBold(on); });
    italic_ = toggle("TbCursiva", QStringLiteral("Cursiva"), [this](bool on) { setItalic(on); });
    underline_ = toggle("TbSubrayado", QStringLiteral("Subrayado"), [this](bool on) { setUnderline(on); });
    tools->addSeparator();
    // Alignment slots act only when their action becomes checked, so the uncheck that the
    // exclusive group sends to the previous choice does nothing.
    left_ = toggle("TbIzquierda", QStringLiteral("Alinear a la izquierda"), [this](bool on) {
        if (on)
            setAlignment(Qt::AlignLeft);
    });
    center_ = toggle("TbCentrar", QStringLiteral("Centrar"), [this](bool on) {
        if (on)
            setAlignment(Qt::AlignHCenter);
    });
    right_ = toggle("TbDerecha", QStringLiteral("Alinear a la derecha"), [this](bool on) {
        if (on)
            setAlignment(Qt::AlignRight);
    });
    // The group makes the three alignment actions exclusive, so checking one unchecks the others.
    auto* alignments = new QActionGroup(this);
    for (QAction* a : {left_, center_, right_})
        alignments->addAction(a);
    // Checking Bullets makes the cursor's paragraph a disc list; unchecking takes the cursor's
    // paragraph out of its list.
    bullets_ = toggle("TbVinetas", QStringLiteral("Viñetas"), [this](bool on) { setBullets(on); });
    QAction* color = tools->addAction(QStringLiteral("Color"));
    color->setObjectName(QStringLiteral("TbColor"));
    // The colour picker starts at the current text colour, and the invalid colour returned on
    // cancel leaves the text as it was.
    connect(color, &QAction::triggered, this, [this] {
        const QColor c = QColorDialog::getColor(editor_->textColor(), this);
        if (c.isValid())
            setColor(c);
    });
    connect(fontName_, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
        if (!FUpdating_)
            setFontFamily(f.family());
    });
    // Each change of text that parses to a positive number is applied at once. Typing "12"
    // therefore applies 1 point and then 12, while "", "0" or "abc" are ignored.
    connect(fontSize_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        bool ok = false;
        const double size = text.toDouble(&ok);
        if (!FUpdating_ && ok && size > 0)
            setFontSize(size);
    });

    auto* status = new QStatusBar(this);
    position_ = new QLabel(status);
    modified_ = new QLabel(status);
    status->addWidget(position_);
    status->addWidget(modified_);

    // Moving the cursor refreshes the tool bar, to show the format at the new place, and the
    // position in the status bar.
    connect(editor_, &QTextEdit::cursorPositionChanged, this, [this] {
        refreshToolBar();
        refreshStatus();
    });
    connect(editor_, &QTextEdit::currentCharFormatChanged, this, [this] { refreshToolBar(); });
    connect(editor_->document(), &QTextDocument::modificationChanged, this, [this] { refreshStatus(); });
    // Cut and Copy are enabled only while there is a selection to act on.
    connect(editor_, &QTextEdit::copyAvailable, this, [this](bool yes) {
        cut_->setEnabled(yes);
        copy_->setEnabled(yes);
    });
    connect(editor_, &QTextEdit::undoAvailable, undo_, &QAction::setEnabled);
    // Paste is re-checked whenever the clipboard changes, against what the editor can accept.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { paste_->setEnabled(editor_->canPaste()); });
    // The initial states are set here because the availability signals only fire on later changes.
    undo_->setEnabled(false);
    cut_->setEnabled(false);
    copy_->setEnabled(false);
    paste_->setEnabled(editor_->canPaste());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(menus);
    layout->addWidget(tools);
    layout->addWidget(editor_, 1);
    layout->addWidget(status);
    // Fills the controls and the status bar once for the empty document.
    refreshToolBar();
    refreshStatus();
}

void TfpvEditor::setRtf(const QByteArray& value) {
    rtf::read(value, *editor_->document());
    // Clearing the modified flag makes the loaded text count as unchanged, so closing without
    // edits asks nothing.
    editor_->document()->setModified(false);
    refreshToolBar();
    refreshStatus();
}

// Serializes the current document to RTF without touching its modified flag.
QByteArray TfpvEditor::rtf() const {
    return rtf::write(*editor_->document());
}

void TfpvEditor::refreshStatus() {
    const QTextCursor c = editor_->textCursor();
    // Line is the paragraph number and column the position in it, both 1-based and padded to three
    // places. For example, the start of the second paragraph reads "Linea   2   Col   1".
    position_->setText(
        QStringLiteral("Linea %1   Col %2").arg(c.blockNumber() + 1, 3).arg(c.positionInBlock() + 1, 3));
    // The label is empty while the document is unmodified.
    modified_->setText(editor_->document()->isModified() ? QStringLiteral("Modificado") : QString());
}

void TfpvEditor::refreshToolBar() {
    // FUpdating_ stays true for the whole refresh, so the toggled and changed signals that the
    // setters below fire are not turned back into formatting commands.
    FUpdating_ = true;
    const QTextCharFormat f = editor_->currentCharFormat();
    // Any weight from DemiBold up checks Bold, so semi-bold text shows as bold too.
    bold_->setChecked(f.fontWeight() >= QFont::DemiBold);
    italic_->setChecked(f.fontItalic());
    underline_->setChecked(f.fontUnderline());
    const QFont font = f.font();
    // Only the family is handed to the font box, so the size and style of the format do not change
    // which entry it shows.
    fontName_->setCurrentFont(QFont(font.family()));
    // A size that is not positive is shown as 10.
    fontSize_->setEditText(QString::number(font.pointSizeF() > 0 ? font.pointSizeF() : 10));
    // Only the horizontal part of the alignment counts. Centre wins over right, and anything else,
    // including justified, checks left.
    const Qt::Alignment a = editor_->alignment() & Qt::AlignHorizontal_Mask;
    (a & Qt::AlignHCenter ? center_ : a & Qt::AlignRight ? right_ : left_)->setChecked(true);
    // Bullets shows as on when the cursor's paragraph is in any list, whatever the list's style.
    bullets_->setChecked(editor_->textCursor().currentList() != nullptr);
    FUpdating_ = false;
}

void TfpvEditor::mergeFormat(const QTextCharFormat& format) {
    QTextCursor c = editor_->textCursor();
    // The word is selected on a copy of the cursor, so the editor's visible selection does not
    // change.
    if (!c.hasSelection())
        c.select(QTextCursor::WordUnderCursor);
    c.mergeCharFormat(format);
    // Merging again on the editor's own cursor also makes the format apply to text typed next at
    // the cursor.
    editor_->mergeCurrentCharFormat(format);
}

// Turning bold off sets Normal weight rather than restoring the earlier weight, so semi-bold text
// also becomes normal.
void TfpvEditor::setBold(bool on) {
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeFormat(f);
}

void TfpvEditor::setItalic(bool on) {
    QTextCharFormat f;
    f.setFontItalic(on);
    mergeFormat(f);
}

void TfpvEditor::setUnderline(bool on) {
    QTextCharFormat f;
    f.setFontUnderline(on);
    mergeFormat(f);
}

void TfpvEditor::setFontFamily(const QString& family) {
    QTextCharFormat f;
    f.setFontFamilies({family});
    mergeFormat(f);
}

void TfpvEditor::setFontSize(double points) {
    QTextCharFormat f;
    f.setFontPointSize(points);
    mergeFormat(f);
}

void TfpvEditor::setColor(const QColor& color) {
    QTextCharFormat f;
    f.setForeground(color);
    mergeFormat(f);
}

// Applies to the cursor's paragraph, or to the paragraphs of the selection, through the editor's
// cursor.
void TfpvEditor::setAlignment(Qt::Alignment alignment) {
    editor_->setAlignment(alignment);
}

void TfpvEditor::setBullets(bool on) {
    QTextCursor c = editor_->textCursor();
    if (on) {
        QTextListFormat f;
        f.setStyle(QTextListFormat::ListDisc);
        // createList makes the cursor's paragraph the first item of a new disc list.
        c.createList(f);
    } else if (QTextList* list = c.currentList()) {
        // Turning bullets off takes only the cursor's paragraph out of the list and sets its block
        // indent to 0.
        list->remove(c.block());
        QTextBlockFormat plain = c.blockFormat();
        plain.setIndent(0);
        c.setBlockFormat(plain);
    }
}

void TfpvEditor::Nuevo() {
    editor_->clear();
    // A new document counts as modified, so closing right after it asks whether to keep the
    // changes.
    editor_->document()->setModified(true);
}

// Returns false when the picker is cancelled, and also when the file cannot be opened, after
// showing an error.
bool TfpvEditor::Abrir() {
    const QString file =
        ui().openFileName(QStringLiteral("Abrir"), QString(),
                          QStringLiteral("Rich Text Files (*.RTF *.rtf);;Text Files (*.TXT *.txt)"));
    if (file.isEmpty())
        return false;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        ui().error(QStringLiteral("No se puede abrir el archivo ") + file);
        return false;
    }
    // The file's bytes go to the RTF reader whichever filter was chosen. The result is marked
    // modified, so the loaded file counts as a change to the text being edited.
    rtf::read(f.readAll(), *editor_->document());
    editor_->document()->setModified(true);
    return true;
}

// Returns false when the picker is cancelled, when overwriting an existing file is not confirmed,
// or when writing fails.
bool TfpvEditor::GuardarComo() {
    const QString file = ui().saveFileName(QStringLiteral("Guardar como"), QString(),
                                           QStringLiteral("Rich Text Files (*.RTF *.rtf)"));
    if (file.isEmpty())
        return false;
    // Overwriting an existing file needs confirmation, with No as the default answer.
    if (QFileInfo::exists(file) &&
        !ui().confirm(QStringLiteral("¿ Seguro que quiere sobreescribir %1 ?").arg(file),
                      QStringLiteral("Info"), Answer::No))
        return false;
    QFile f(file);
    const QByteArray bytes = rtf();
    // A short write counts as a failure, the same as a failed open.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        ui().error(QStringLiteral("No se puede escribir en el archivo ") + file);
        return false;
    }
    // After a successful save the text counts as unchanged, so closing afterwards asks nothing.
    editor_->document()->setModified(false);
    return true;
}

void TfpvEditor::Imprimir() {
    QPrinter printer;
    printer.setDocName(QStringLiteral("Editor"));
    QPrintDialog dialog(&printer, this);
    // The whole document is printed only when the print dialog is accepted.
    if (dialog.exec() == QDialog::Accepted)
        editor_->document()->print(&printer);
}

// Accept, reject, Escape and the close box all end here. asked_ keeps the question to one time
// even if done runs again, and GuardarCambios returns the answer. The dialog closes whatever the
// answer.
void TfpvEditor::done(int result) {
    if (!asked_ && editor_->document()->isModified()) {
        swGuardarCambios_ =
            ui().confirm(QStringLiteral("¿ Desea guardar los cambios ?"), QStringLiteral("Info"));
        asked_ = true;
    }
    QDialog::done(result);
}

} // namespace pv
