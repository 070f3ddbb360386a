#pragma once

#include <QDialog>

class QAction;
class QComboBox;
class QFontComboBox;
class QLabel;
class QTextEdit;
class QTextCharFormat;

namespace pv {

// "Editor": the full rich-text editor on a copy of a text — file commands, clipboard, fonts,
// styles, alignment, bullets and colour — that asks whether to keep the changes when it closes.
class TfpvEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfpvEditor(QWidget* parent = nullptr);

    void setRtf(const QByteArray& value);
    QByteArray rtf() const;
    // True when the user chose to keep the changes on closing.
    bool GuardarCambios() const { return swGuardarCambios_; }
    QTextEdit* Editor() const { return editor_; }

    // The commands, as the menus and the tool bar run them.
    void Nuevo();
    bool Abrir();
    bool GuardarComo();
    void Imprimir();
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);
    void setAlignment(Qt::Alignment alignment);
    void setBullets(bool on);
    void setFontFamily(const QString& family);
    void setFontSize(double points);
    void setColor(const QColor& color);

    // However the window closes (Salir, Escape, the window's own button), a changed text asks
    // whether to keep the changes.
    void done(int result) override;

private:
    void build();
    void refreshToolBar();
    void refreshStatus();
    void mergeFormat(const QTextCharFormat& format);

    QTextEdit* editor_ = nullptr;
    QFontComboBox* fontName_ = nullptr;
    QComboBox* fontSize_ = nullptr;
    QAction* bold_ = nullptr;
    QAction* italic_ = nullptr;
    QAction* underline_ = nullptr;
    QAction* left_ = nullptr;
    QAction* center_ = nullptr;
    QAction* right_ = nullptr;
    QAction* bullets_ = nullptr;
    QAction* undo_ = nullptr;
    QAction* cut_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* paste_ = nullptr;
    QLabel* position_ = nullptr;
    QLabel* modified_ = nullptr;
    bool FUpdating_ = false;
    bool swGuardarCambios_ = false;
    bool asked_ = false;
};

} // namespace pv
