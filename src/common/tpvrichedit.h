#pragma once

#include <QPointer>
#include <QTextEdit>
#include <optional>

class QMenu;
class QAction;

namespace pv {

namespace fb {
class DataSet;
}

// The program's rich-text box: a context menu whose first entry, "Editar", opens the full editor
// on a copy of the text and takes it back only when the user saves; Tab inserts a tab. A
// read-only or disabled box cannot be edited that way either ("Este documento no se puede
// editar.").
class TpvRichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TpvRichEdit(QWidget* parent = nullptr);

    // The text as stored (RTF), and loading a stored value (RTF or plain text).
    QByteArray rtf() const;
    void setRtf(const QByteArray& value);

    // Opens the editor (not on a read-only or disabled box); true when the user saved, and then
    // the text is the edited one.
    virtual bool Editar();
    void SeleccionarTodo() { selectAll(); }
    void Copiar() { copy(); }
    void Pegar() { paste(); }
    void Cortar() { cut(); }

    bool GuardadoCambios = false;
    QMenu* lPopupMenu = nullptr;
    QAction* miEditar = nullptr;
    QAction* miSelectAll = nullptr;
    QAction* miCopiar = nullptr;
    QAction* miPegar = nullptr;
    QAction* miCortar = nullptr;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Whether the text may be changed; says "Este documento no se puede editar." when not.
    bool mayEdit() const;
    // Runs the editor on `text`; the edited text when the user saved.
    std::optional<QByteArray> runEditor(const QByteArray& text);
};

// The same bound to a blob field of a data set. Saving from the editor puts the data set in edit
// and writes the field; posting is the screen's.
class TpvDBRichEdit : public TpvRichEdit {
    Q_OBJECT
public:
    explicit TpvDBRichEdit(QWidget* parent = nullptr);
    void bind(fb::DataSet* dataSet, const QString& field);
    bool Editar() override;
    // Writes what was typed in the box to the field (also done when the box loses the focus).
    void flush();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showField();
    void writeField(const QByteArray& value);
    QPointer<fb::DataSet> dataSet_;
    QString field_;
    bool loading_ = false;
    bool typed_ = false;
};

// Context-menu captions widened so their shortcut texts line up: in each caption with blanks the
// blanks are doubled, step by step, until it is as wide as the widest one.
QStringList alignedCaptions(const QStringList& captions, const QFontMetrics& metrics);

} // namespace pv
