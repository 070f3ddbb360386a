#pragma once

#include <QDialog>
#include <QWidget>

class QButtonGroup;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace pv {

// The choice dialog (caption "Atención"): a message and alternative actions as option buttons;
// the first option is the one that does nothing, and every way of cancelling ("Cancelar", Esc,
// the close box) returns it.
class TfpvMessageDlg : public QDialog {
    Q_OBJECT
public:
    explicit TfpvMessageDlg(QWidget* parent = nullptr);
    QLabel* LbMsg = nullptr;
    void addOption(const QString& text);
    int selectedIndex() const;
    void setSelectedIndex(int index);
    void cancel();
    void reject() override;

private:
    QGroupBox* group_ = nullptr;
    QVBoxLayout* options_ = nullptr;
    QButtonGroup* buttons_ = nullptr;
};

// The one-line input box; an empty text means cancelled, whichever way it was ("Cancelar", Esc,
// the close box).
class TfInputbox : public QDialog {
    Q_OBJECT
public:
    explicit TfInputbox(QWidget* parent = nullptr);
    QLabel* Prompt = nullptr;
    QLineEdit* Edit1 = nullptr;
    void setMaxLength(int length);
    void setUpperCase(bool upper);
    void cancel();
    void reject() override;
    // The width the box takes for its maximum length.
    int preferredWidth() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool upper_ = false;
};

// A read-only text shown after an operation (its log), with "Salir".
class TfWinmemo : public QDialog {
    Q_OBJECT
public:
    explicit TfWinmemo(QWidget* parent = nullptr);
    QPlainTextEdit* Memo = nullptr;
    void addLine(const QString& line);

protected:
    void showEvent(QShowEvent* event) override;
};

// A list of messages with an icon per kind, placed on other windows.
class TfrGridInfo : public QWidget {
    Q_OBJECT
public:
    enum Kind { None = -1, Ok = 0, Info = 1, Warning = 2, Error = 3 };
    explicit TfrGridInfo(QWidget* parent = nullptr);
    void AddNone(const QString& text) { add(None, text); }
    void AddOk(const QString& text) { add(Ok, text); }
    void AddInfo(const QString& text) { add(Info, text); }
    void AddWarning(const QString& text) { add(Warning, text); }
    void AddError(const QString& text) { add(Error, text); }
    void Clear();
    QListWidget* list() const { return list_; }

private:
    void add(Kind kind, const QString& text);
    QListWidget* list_;
};

// A split button: the main button and, at its right, "..." opening the host's alternatives.
class TfrBb : public QWidget {
    Q_OBJECT
public:
    explicit TfrBb(QWidget* parent = nullptr);
    QPushButton* Bb = nullptr;
    QToolButton* BbDesplegable = nullptr;
    QMenu* Pum = nullptr;
    // Where the menu opens: the top-left corner of "...", on the screen.
    QPoint menuPosition() const;
};

// A date range: "Fecha inicial" above the first picker, "Fecha final" above the second.
class TfrFechas : public QWidget {
    Q_OBJECT
public:
    explicit TfrFechas(QWidget* parent = nullptr);
    QLabel* Lb1 = nullptr;
    QLabel* Lb2 = nullptr;
    QDateEdit* Dtp1 = nullptr;
    QDateEdit* Dtp2 = nullptr;
    void swEnabled(bool valor);
};

} // namespace pv
