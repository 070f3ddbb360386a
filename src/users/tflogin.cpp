/*
 * The sign-in window: a list of the names SignIn offers, a password field with a show/hide button,
 * and a remember tick. SignIn holds the selection and the remember state. showSelection copies
 * them into the widgets with filling_ raised, so the resulting currentRowChanged is ignored.
 * Aceptar passes the typed text to SignIn::accept, and done takes the dialog's result from SignIn
 * alone. run builds all of it over the main database and the initialisation file.
 */
#include "users/tflogin.h"

#include "common/dialogparts.h"
#include "config/tpvconfig.h"
#include "db/datamod.h"
#include "platform/crypto/tpvencrypt.h"
#include "platform/ini/inifile.h"
#include "users/signin.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace pv {

TfLogin::TfLogin(SignIn& signIn, QWidget* parent) : QDialog(parent), signIn_(signIn) {
    setObjectName(QStringLiteral("TfLogin"));
    setWindowTitle(QStringLiteral("Control de acceso"));

    notice_ = new QLabel(QStringLiteral("El usuario Administrador no tiene contraseña.\n"
                                        "Para introducir la contraseña del Administrador vaya al menú\n"
                                        "Administrador -> Cambio contraseña Administrador\n"),
                         this);
    notice_->setObjectName(QStringLiteral("PnAviso"));
    notice_->setStyleSheet(
        QStringLiteral("QLabel { background: #fff7d6; border: 1px solid #d9b44a; padding: 6px; }"));
    // The warning shows only when SignIn reports an Administrator without a password, and it is
    // not updated while the window is open.
    notice_->setVisible(signIn.administratorWithoutPassword());

    users_ = new QListWidget(this);
    users_->setObjectName(QStringLiteral("LbUsuarios"));
    for (const SignInEntry& entry : signIn.entries())
        users_->addItem(entry.name);
    passwordLabel_ = new QLabel(QStringLiteral("Contraseña"), this);
    passwordLabel_->setObjectName(QStringLiteral("LbContrasena"));
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("EdContrasena"));
    password_->setEchoMode(QLineEdit::Password);
    show_ = new QToolButton(this);
    show_->setObjectName(QStringLiteral("SbMostrar"));
    show_->setText(QStringLiteral("Ver"));
    show_->setToolTip(QStringLiteral("Mostrar contraseña"));
    remember_ = new QCheckBox(QStringLiteral("Recordar este usuario"), this);
    remember_->setObjectName(QStringLiteral("CbRecordar"));
    auto* accept = namedButton(this, "BbAceptar", QStringLiteral("Aceptar"));
    accept->setDefault(true);
    auto* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));

    connect(users_, &QListWidget::currentRowChanged, this, &TfLogin::chooseEntry);
    connect(remember_, &QCheckBox::toggled, this, [this](bool on) { signIn_.setRemember(on); });
    connect(show_, &QToolButton::clicked, this, &TfLogin::toggleShown);
    connect(accept, &QPushButton::clicked, this, &TfLogin::Aceptar);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // The list, the field and the tick box all get the filter, so letters typed while any of them
    // has the focus feed the Caps Lock guess.
    for (QWidget* w :
         {static_cast<QWidget*>(users_), static_cast<QWidget*>(password_), static_cast<QWidget*>(remember_)})
        w->installEventFilter(this);

    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(password_);
    passwordRow->addWidget(show_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(notice_);
    layout->addWidget(new QLabel(QStringLiteral("Usuario"), this));
    layout->addWidget(users_);
    layout->addWidget(passwordLabel_);
    layout->addLayout(passwordRow);
    layout->addWidget(remember_);
    layout->addLayout(buttonRow({accept, quit}));
    resize(360, 420);

    showSelection();
    // The password field takes the focus: a list that gets it chooses its first entry by itself,
    // and nobody should be chosen but by the user or the remembered choice.
    password_->setFocus();
}

void TfLogin::showSelection() {
    filling_ = true;
    users_->setCurrentRow(signIn_.selected());
    // With nobody chosen, the highlight is cleared as well as the current row.
    if (signIn_.selected() < 0)
        users_->clearSelection();
    remember_->setChecked(signIn_.remember());
    filling_ = false;
}

void TfLogin::chooseEntry(int row) {
    if (filling_ || row < 0)
        return;
    // SignIn decides the selection: showSelection then shows SignIn's choice, not the clicked row,
    // and the password field gets the focus only if someone is selected.
    signIn_.select(row);
    showSelection();
    if (signIn_.selected() >= 0)
        password_->setFocus();
}

void TfLogin::Aceptar() {
    switch (signIn_.accept(password_->text())) {
    case SignIn::Result::NothingSelected:
        return;
    case SignIn::Result::SignedIn:
        accept();
        return;
    case SignIn::Result::Refused:
        // After a refusal, the list and the tick box are shown again from SignIn, and the field is
        // emptied for another try.
        showSelection();
        password_->clear();
        password_->setFocus();
        return;
    }
}

void TfLogin::toggleShown() {
    // shown is the state before the click: a visible password is hidden again, and the tooltip
    // then offers to show it.
    const bool shown = password_->echoMode() == QLineEdit::Normal;
    password_->setEchoMode(shown ? QLineEdit::Password : QLineEdit::Normal);
    show_->setToolTip(shown ? QStringLiteral("Mostrar contraseña") : QStringLiteral("Ocultar contraseña"));
    password_->end(false);
}

void TfLogin::setCapsLock(bool on) {
    passwordLabel_->setText(on ? QStringLiteral("CONTRASEÑA") : QStringLiteral("Contraseña"));
}

bool TfLogin::eventFilter(QObject* watched, QEvent* event) {
    // There is no portable way to read the Caps Lock light; a typed letter tells it: a capital
    // without Shift, or a small letter with Shift, means it is on.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Only characters with distinct upper and lower case count, so digits and symbols leave
        // the label as it is; "A" without Shift gives on, "a" with Shift gives on, and "A" with
        // Shift gives off.
        if (text.size() == 1 && text[0].isLetter() && text[0].toUpper() != text[0].toLower()) {
            const bool shift = key->modifiers().testFlag(Qt::ShiftModifier);
            setCapsLock(text[0].isUpper() != shift);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfLogin::done(int result) {
    // The requested result is ignored: the window counts as accepted exactly when SignIn
    // succeeded, whatever closed it, and close() runs only on success.
    if (signIn_.succeeded())
        signIn_.close();
    QDialog::done(signIn_.succeeded() ? QDialog::Accepted : QDialog::Rejected);
    Q_UNUSED(result);
}

bool TfLogin::run(QWidget* parent) {
    IniFile ini(TpvConfig::instance().iniPath());
    const TpvEncrypt scrambler = TpvEncrypt::configured(&ini);
    SignIn signIn(Tdm::instance(), ini, scrambler);
    // open comes before the window is built, because the constructor reads SignIn's entries,
    // selection and administrator state.
    signIn.open();
    TfLogin window(signIn, parent);
    window.exec();
    return signIn.succeeded();
}

} // namespace pv
