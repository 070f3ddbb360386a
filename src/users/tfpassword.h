#pragma once

#include "users/usersdata.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pv {

class Tdm;
class TpvEncrypt;

// "Cambio de contraseña": asks the current password when there is one, the new one twice, and
// applies the practice's password policy. The caller gives the request; on "Guardar" the new
// password comes back (in stored form when asked to) and swCancel turns false.
class TfPassword : public QDialog {
    Q_OBJECT
public:
    TfPassword(Tdm& dm, const TpvEncrypt& scrambler, const PasswordRequest& request,
               QWidget* parent = nullptr);

    bool Guardar();
    void toggleShown();

    QString pwdnew;
    bool swCancel = true;

    // A PasswordWindow that shows this window modally.
    static PasswordWindow modal(Tdm& dm, const TpvEncrypt& scrambler, QWidget* parent);

private:
    Tdm& dm_;
    const TpvEncrypt& scrambler_;
    PasswordRequest request_;
    bool asksCurrent_ = false;
    QLabel* caption_ = nullptr;
    QLineEdit* current_ = nullptr;
    QLineEdit* fresh_ = nullptr;
    QLineEdit* repeat_ = nullptr;
    QPushButton* show_ = nullptr;
};

} // namespace pv
