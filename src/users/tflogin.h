#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace pv {

class SignIn;

// "Control de acceso": the sign-in window over the SignIn rules. It closes accepted after a
// successful sign-in; closed any other way, the run ends (the caller sees succeeded() false).
class TfLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfLogin(SignIn& signIn, QWidget* parent = nullptr);

    void Aceptar();
    void toggleShown();
    // Shows the password label for the Caps Lock state ("CONTRASEÑA" while it is on).
    void setCapsLock(bool on);

    // The whole sign-in of a run: the window over the main database and this workstation's
    // initialisation file; true when somebody signed in.
    static bool run(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void chooseEntry(int row);
    void showSelection();

    SignIn& signIn_;
    QLabel* notice_ = nullptr;
    QListWidget* users_ = nullptr;
    QLabel* passwordLabel_ = nullptr;
    QLineEdit* password_ = nullptr;
    QToolButton* show_ = nullptr;
    QCheckBox* remember_ = nullptr;
    bool filling_ = false;
};

} // namespace pv
