#include "common/tpvrichedit.h"

#include "common/tfpveditor.h"
#include "platform/fb/dataset.h"
#include "platform/rtf/rtf.h"
#include "platform/runtime/uiservice.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>

namespace pv {

// Each blank added goes before the last blank, so only the last run of blanks grows; captions
// without a blank, such as "Editar", stay as they are.
QStringList alignedCaptions(const QStringList& captions, const QFontMetrics& metrics) {
    int widest = 0;
    for (const QString& c : captions)
        widest = std::max(widest, metrics.horizontalAdvance(c));
    QStringList out;
    for (QString c : captions) {
        if (c.contains(u' ')) {
            // Widen one run of blanks at a time, the last run (before the shortcut) first.
            for (int guard = 0; metrics.horizontalAdvance(c) < widest && guard < 64; ++guard) {
                const qsizetype at = c.lastIndexOf(u' ');
                c.insert(at, u' ');
            }
        }
        out << c;
    }
    return out;
}

TpvRichEdit::TpvRichEdit(QWidget* parent) : QTextEdit(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(false);
    setAcceptRichText(true);
    lPopupMenu = new QMenu(this);
    const QStringList captions =
        alignedCaptions({QStringLiteral("Editar"), QStringLiteral("Seleccionar todo   Ctrl-A"),
                         QStringLiteral("Copiar   Ctrl-C"), QStringLiteral("Pegar   Ctrl-V"),
                         QStringLiteral("Cortar   Ctrl-X")},
                        QFontMetrics(lPopupMenu->font()));
    // The lambda calls `Editar()` through `this`, so the `TpvDBRichEdit` override runs for that
    // class.
    miEditar = lPopupMenu->addAction(captions[0], this, [this] { Editar(); });
    miSelectAll = lPopupMenu->addAction(captions[1], this, &TpvRichEdit::SeleccionarTodo);
    miCopiar = lPopupMenu->addAction(captions[2], this, &TpvRichEdit::Copiar);
    miPegar = lPopupMenu->addAction(captions[3], this, &TpvRichEdit::Pegar);
    miCortar = lPopupMenu->addAction(captions[4], this, &TpvRichEdit::Cortar);
    // The names line up with the actions in the order they were added above; their data runs from
    // 1 to 5.
    const char* names[] = {"miEditar", "miSelectAll", "miCopiar", "miPegar", "miCortar"};
    const QList<QAction*> actions = lPopupMenu->actions();
    for (int i = 0; i < actions.size(); ++i) {
        actions[i]->setObjectName(QString::fromLatin1(names[i]));
        actions[i]->setData(i + 1);
    }
}

QByteArray TpvRichEdit::rtf() const {
    return rtf::write(*document());
}

void TpvRichEdit::setRtf(const QByteArray& value) {
    rtf::read(value, *document());
    // A load is not a change by the user, unlike an edit saved from the editor, which sets the
    // flag.
    document()->setModified(false);
}

void TpvRichEdit::contextMenuEvent(QContextMenuEvent* event) {
    lPopupMenu->exec(event->globalPos());
}

std::optional<QByteArray> TpvRichEdit::runEditor(const QByteArray& text) {
    // Modal: `exec` returns once the editor closes, and only `GuardarCambios` tells whether its
    // text is taken.
    TfpvEditor editor(this);
    editor.setRtf(text);
    editor.exec();
    if (!editor.GuardarCambios())
        return std::nullopt;
    return editor.rtf();
}

bool TpvRichEdit::mayEdit() const {
    if (!isReadOnly() && isEnabled())
        return true;
    ui().info(QStringLiteral("Este documento no se puede editar."));
    return false;
}

bool TpvRichEdit::Editar() {
    // Cleared first, so any early return leaves it false.
    GuardadoCambios = false;
    if (!mayEdit())
        return false;
    const std::optional<QByteArray> edited = runEditor(rtf());
    if (!edited)
        return false;
    GuardadoCambios = true;
    rtf::read(*edited, *document());
    document()->setModified(true);
    return true;
}

TpvDBRichEdit::TpvDBRichEdit(QWidget* parent) : TpvRichEdit(parent) {
    // Only changes made by typing set `typed_`; loads and editor results set `loading_` around
    // themselves.
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (!loading_)
            typed_ = true;
    });
}

void TpvDBRichEdit::bind(fb::DataSet* dataSet, const QString& field) {
    dataSet_ = dataSet;
    field_ = field;
    connect(dataSet, &fb::DataSet::currentRowChanged, this, &TpvDBRichEdit::showField);
    connect(dataSet, &fb::DataSet::resetDone, this, &TpvDBRichEdit::showField);
    showField();
}

void TpvDBRichEdit::showField() {
    loading_ = true;
    if (dataSet_ && dataSet_->isOpen() && dataSet_->currentRow() >= 0)
        setRtf(fb::value::toBytes(dataSet_->value(field_)));
    else
        clear();
    loading_ = false;
    // The shown text now matches the field, so nothing is pending for `flush`.
    typed_ = false;
}

void TpvDBRichEdit::writeField(const QByteArray& value) {
    if (!dataSet_ || !dataSet_->isOpen() || dataSet_->currentRow() < 0)
        return;
    // Puts the data set in edit only when it is neither editing nor inserting, so a row being
    // inserted stays an insert.
    if (dataSet_->state() != fb::DataSetState::Edit && dataSet_->state() != fb::DataSetState::Insert)
        dataSet_->edit();
    dataSet_->setValue(field_, value);
}

void TpvDBRichEdit::flush() {
    if (!typed_)
        return;
    // Cleared before writing, so a second `flush` with no new typing writes nothing.
    typed_ = false;
    writeField(rtf());
}

void TpvDBRichEdit::focusOutEvent(QFocusEvent* event) {
    TpvRichEdit::focusOutEvent(event);
    flush();
}

bool TpvDBRichEdit::Editar() {
    GuardadoCambios = false;
    if (!mayEdit())
        return false;
    const std::optional<QByteArray> edited = runEditor(rtf());
    if (!edited)
        return false;
    GuardadoCambios = true;
    loading_ = true;
    // `loading_` keeps this load from setting `typed_`; the edited bytes are written straight to
    // the field below.
    rtf::read(*edited, *document());
    loading_ = false;
    writeField(*edited);
    return true;
}

} // namespace pv
