/*
 * Asks for a password in a modal dialog and judges what was typed against a PasswordRequest. The
 * constructor decides whether to ask for the current password. Guardar runs judgePasswordChange
 * under a wait cursor, turns each problem into a message and a focus change, and only on success
 * fills pwdnew and clears swCancel. modal wraps the dialog in a PasswordWindow callable that gives
 * back nullopt unless Guardar succeeded.
 */
#include "users/tfpassword.h"

#include "common/dialogparts.h"
#include "platform/runtime/busy.h"
#include "platform/runtime/uiservice.h"
#include "users/passwordchange.h"
#include "users/passwordpolicy.h"
#include "users/storedpassword.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv {

namespace {

// Each field is limited to storedpassword::kMaxLength characters and starts hidden.
QLineEdit* passwordField(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(storedpassword::kMaxLength);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

TfPassword::TfPassword(Tdm& dm, const TpvEncrypt& scrambler, const PasswordRequest& request, QWidget* parent)
    : QDialog(parent), dm_(dm), scrambler_(scrambler), request_(request) {
    setObjectName(QStringLiteral("TfPassword"));
    // With encrypt set, pwdold is in stored form, so blankness is judged through the scrambler;
    // otherwise a plain trimmed test is used. A blank old password means only the new one is
    // asked.
    asksCurrent_ = request.encrypt ? !storedpassword::isBlank(request.pwdold, scrambler)
                                   : !request.pwdold.trimmed().isEmpty();
    setWindowTitle(asksCurrent_ ? QStringLiteral("Modificar contraseña")
                                : QStringLiteral("Introducir contraseña"));

    caption_ = new QLabel(request.caption, this);
    caption_->setObjectName(QStringLiteral("LbCaption"));
    QFont big = caption_->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    caption_->setFont(big);

    current_ = passwordField(this, "EdActual");
    fresh_ = passwordField(this, "EdNueva");
    repeat_ = passwordField(this, "EdRepetir");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Introduzca la contraseña actual"), current_);
    form->addRow(QStringLiteral("Introduzca la nueva contraseña"), fresh_);
    form->addRow(QStringLiteral("Repita la nueva contraseña"), repeat_);
    // The current-password row is hidden, not removed; Guardar then passes asksCurrent_ false, so
    // its text is not required.
    form->setRowVisible(current_, asksCurrent_);

    show_ = namedButton(this, "BbMostrar", QStringLiteral("Mostrar contraseña"));
    auto* save = namedButton(this, "BbGuardar", QStringLiteral("Guardar"));
    save->setDefault(true);
    auto* cancel = namedButton(this, "BbCancelar", QStringLiteral("Cancelar"));
    connect(show_, &QPushButton::clicked, this, &TfPassword::toggleShown);
    // The dialog closes only when Guardar accepts; on any problem it stays open with the message
    // shown.
    connect(save, &QPushButton::clicked, this, [this] {
        if (Guardar())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption_);
    layout->addLayout(form);
    layout->addLayout(buttonRow({save, cancel}, {show_}));
    (asksCurrent_ ? current_ : fresh_)->setFocus();
}

// The state is read from current_ even when that field is hidden, since all three fields are
// always switched together.
void TfPassword::toggleShown() {
    const bool shown = current_->echoMode() == QLineEdit::Normal;
    for (QLineEdit* edit : {current_, fresh_, repeat_})
        edit->setEchoMode(shown ? QLineEdit::Password : QLineEdit::Normal);
    show_->setText(shown ? QStringLiteral("Mostrar contraseña") : QStringLiteral("Ocultar contraseña"));
}

bool TfPassword::Guardar() {
    // The policy is loaded on each try, so the current settings apply.
    const PasswordPolicy policy = PasswordPolicy::load(dm_);
    const TypedPasswords typed{asksCurrent_, current_->text(), fresh_->text(), repeat_->text()};
    // The hashes take a while: the window keeps painting under the wait cursor meanwhile.
    const PasswordChange change =
        whileBusy([&] { return judgePasswordChange(request_, typed, policy, scrambler_); });
    switch (change.problem) {
    case PasswordChange::Problem::WrongCurrent:
        ui().message(MessageKind::Warning, QStringLiteral("!"),
                     QStringLiteral("La contraseña actual no es correcta."));
        current_->setFocus();
        return false;
    case PasswordChange::Problem::Mismatch:
        ui().message(MessageKind::Warning, QStringLiteral("!"),
                     QStringLiteral("La nueva contraseña no coincide."));
        repeat_->setFocus();
        return false;
    case PasswordChange::Problem::Policy:
        ui().info(change.failures);
        return false;
    case PasswordChange::Problem::None:
        break;
    }
    // Reached only with no problem; pwdnew holds what judgePasswordChange produced for storing.
    pwdnew = change.stored;
    swCancel = false;
    return true;
}

// The callable keeps references to dm and scrambler, so it must be called only while both still
// exist. Closing by Cancel, Esc or the window frame leaves swCancel true, so the caller gets
// nullopt.
PasswordWindow TfPassword::modal(Tdm& dm, const TpvEncrypt& scrambler, QWidget* parent) {
    return [&dm, &scrambler, parent](const PasswordRequest& request) -> std::optional<QString> {
        TfPassword window(dm, scrambler, request, parent);
        window.exec();
        if (window.swCancel)
            return std::nullopt;
        return window.pwdnew;
    };
}

} // namespace pv
