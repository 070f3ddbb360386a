/*
 * Builds the program's small dialogs and frames in code: a choice dialog, a one-line input box, a
 * read-only log window, a message list, a split button and a date-range pair. Child widgets get
 * object names so they can be found by name, and the buttons come from namedButton. The choice
 * dialog and the input box override reject so that Esc, the close box and Cancelar all pass
 * through cancel(). cancel() resets the result to the value that means cancelled: option 0 for the
 * choice dialog, an empty text for the input box.
 */
#include "common/smalldialogs.h"

#include "common/dialogparts.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

namespace pv {

TfpvMessageDlg::TfpvMessageDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfpvMessageDlg"));
    setWindowTitle(QStringLiteral("Atención"));
    LbMsg = new QLabel(this);
    LbMsg->setObjectName(QStringLiteral("LbMsg"));
    LbMsg->setWordWrap(true);
    group_ = new QGroupBox(QStringLiteral("Seleccione una opción"), this);
    options_ = new QVBoxLayout(group_);
    buttons_ = new QButtonGroup(this);
    QPushButton* ok = namedButton(this, "BbOk", QStringLiteral("Ok"));
    QPushButton* cancel = namedButton(this, "BbCancelar", QStringLiteral("Cancelar"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LbMsg);
    layout->addWidget(group_);
    layout->addLayout(row);
}

void TfpvMessageDlg::addOption(const QString& text) {
    auto* option = new QRadioButton(text, group_);
    // Each option's id is the option count taken before it is added, so the first gets 0, the
    // second 1 and so on. selectedIndex and setSelectedIndex use these ids.
    buttons_->addButton(option, static_cast<int>(buttons_->buttons().size()));
    options_->addWidget(option);
}

int TfpvMessageDlg::selectedIndex() const {
    // checkedId is -1 while no option is checked, and max turns that into 0, the do-nothing
    // option.
    return std::max(0, buttons_->checkedId());
}

void TfpvMessageDlg::setSelectedIndex(int index) {
    // An index with no option is ignored, so the current check stays as it was.
    if (QAbstractButton* b = buttons_->button(index))
        b->setChecked(true);
}

void TfpvMessageDlg::cancel() {
    // With no options added nothing gets checked here, yet selectedIndex still yields 0.
    setSelectedIndex(0);
}

void TfpvMessageDlg::reject() {
    // cancel runs before the base reject, so a caller reading selectedIndex after exec sees option
    // 0.
    cancel();
    QDialog::reject();
}

TfInputbox::TfInputbox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfInputbox"));
    Prompt = new QLabel(this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    QPushButton* save = namedButton(this, "BbGuardar", QStringLiteral("Guardar"));
    QPushButton* cancel = namedButton(this, "BbCancelar", QStringLiteral("Cancelar"));
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Only user typing emits textEdited, so only typed text passes through upperCaseTyped, and
    // only while upper-case is on.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (upper_)
            upperCaseTyped(Edit1, text);
    });
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(save);
    row->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Prompt);
    layout->addWidget(Edit1);
    layout->addLayout(row);
}

void TfInputbox::setMaxLength(int length) {
    Edit1->setMaxLength(length);
}

void TfInputbox::setUpperCase(bool upper) {
    upper_ = upper;
}

void TfInputbox::cancel() {
    Edit1->clear();
}

void TfInputbox::reject() {
    // Clearing first makes a cancelled box read as empty text, whichever way it was closed.
    cancel();
    QDialog::reject();
}

int TfInputbox::preferredWidth() const {
    // QLineEdit's default maximum length is 32767, so the sample is capped at 120 characters. For
    // example, a limit of 10 measures ten 'X' or 'x' in the edit's font, then adds a fixed 56
    // pixels.
    const int chars = std::min(120, Edit1->maxLength());
    // Capitals are measured when upper-case is on, so the width follows the case the text will
    // have.
    const QString sample(chars, upper_ ? QChar(u'X') : QChar(u'x'));
    return Edit1->fontMetrics().horizontalAdvance(sample) + 56;
}

void TfInputbox::showEvent(QShowEvent* event) {
    // The width is recomputed on every show, after the caller has set the maximum length and case;
    // the height stays as laid out.
    resize(preferredWidth(), height());
    QDialog::showEvent(event);
}

TfWinmemo::TfWinmemo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfWinmemo"));
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    connect(quit, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo, 1);
    layout->addWidget(quit, 0, Qt::AlignRight);
    resize(600, 400);
}

void TfWinmemo::addLine(const QString& line) {
    Memo->appendPlainText(line);
}

void TfWinmemo::showEvent(QShowEvent* event) {
    // Each show appends one empty line after the lines added so far.
    Memo->appendPlainText(QString());
    QDialog::showEvent(event);
}

TfrGridInfo::TfrGridInfo(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TfrGridInfo"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("LvInfo"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
}

// The kind picks a standard style icon, and None leaves the item without one. The kind is also
// stored on the item under Qt::UserRole as its integer value (None is -1). The newest item is made
// current and scrolled into view, so the latest message stays visible.
void TfrGridInfo::add(Kind kind, const QString& text) {
    QIcon icon;
    switch (kind) {
    case Ok:
        icon = style()->standardIcon(QStyle::SP_DialogApplyButton);
        break;
    case Info:
        icon = style()->standardIcon(QStyle::SP_MessageBoxInformation);
        break;
    case Warning:
        icon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
        break;
    case Error:
        icon = style()->standardIcon(QStyle::SP_MessageBoxCritical);
        break;
    case None:
        break;
    }
    auto* item = new QListWidgetItem(icon, text, list_);
    item->setData(Qt::UserRole, static_cast<int>(kind));
    list_->setCurrentItem(item);
    list_->scrollToItem(item);
}

void TfrGridInfo::Clear() {
    list_->clear();
}

TfrBb::TfrBb(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TfrBb"));
    // The frame neither shows a context menu nor passes the request on to its parent.
    setContextMenuPolicy(Qt::PreventContextMenu);
    Bb = new QPushButton(this);
    Bb->setObjectName(QStringLiteral("Bb"));
    BbDesplegable = new QToolButton(this);
    BbDesplegable->setObjectName(QStringLiteral("BbDesplegable"));
    BbDesplegable->setText(QStringLiteral("..."));
    QFont bold = BbDesplegable->font();
    bold.setBold(true);
    BbDesplegable->setFont(bold);
    Pum = new QMenu(this);
    Pum->setObjectName(QStringLiteral("Pum"));
    // The menu opens with its top-left corner at the top-left corner of "...", so it covers the
    // button instead of dropping below it.
    connect(BbDesplegable, &QToolButton::clicked, this, [this] { Pum->popup(menuPosition()); });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The main button takes all the spare width, while "..." keeps its own size.
    layout->addWidget(Bb, 1);
    layout->addWidget(BbDesplegable);
}

QPoint TfrBb::menuPosition() const {
    return BbDesplegable->mapToGlobal(QPoint(0, 0));
}

TfrFechas::TfrFechas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TfrFechas"));
    Lb1 = new QLabel(QStringLiteral("Fecha inicial"), this);
    Lb2 = new QLabel(QStringLiteral("Fecha final"), this);
    Dtp1 = new QDateEdit(this);
    Dtp2 = new QDateEdit(this);
    Dtp1->setObjectName(QStringLiteral("Dtp1"));
    Dtp2->setObjectName(QStringLiteral("Dtp2"));
    // Both pickers get a calendar popup and show dates as day/month/year.
    for (QDateEdit* d : {Dtp1, Dtp2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Lb1, 0, 0);
    layout->addWidget(Dtp1, 1, 0);
    layout->addWidget(Lb2, 2, 0);
    layout->addWidget(Dtp2, 3, 0);
}

// Only the pickers are switched; the labels stay enabled.
void TfrFechas::swEnabled(bool valor) {
    Dtp1->setEnabled(valor);
    Dtp2->setEnabled(valor);
}

} // namespace pv
