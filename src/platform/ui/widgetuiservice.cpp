/*
 * Shows the program's dialogs with Qt widgets: messages and questions become a QMessageBox whose
 * buttons come from a Spanish caption table, text prompts use QInputDialog, file and folder picks
 * use QFileDialog, and choose builds a small radio-button dialog. Each dialog is modal and
 * parented to the active window, so the call blocks until it is answered and returns a plain
 * value.
 */
#include "platform/ui/widgetuiservice.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pv {

namespace {

QMessageBox::Icon iconOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    }
    // Reached only for a value outside the four kinds; the box then has no icon.
    return QMessageBox::NoIcon;
}

struct ButtonText {
    Answer answer;
    const char* text;
    QMessageBox::ButtonRole role;
};

// The captions of the program's buttons, in Spanish whatever the workstation's language.
constexpr ButtonText kButtons[] = {
    {Answer::Ok, "Aceptar", QMessageBox::AcceptRole},
    {Answer::Cancel, "Cancelar", QMessageBox::RejectRole},
    {Answer::Yes, "Sí", QMessageBox::YesRole},
    {Answer::No, "No", QMessageBox::NoRole},
    {Answer::Abort, "Anular", QMessageBox::RejectRole},
    {Answer::Retry, "Reintentar", QMessageBox::AcceptRole},
    {Answer::Ignore, "Ignorar", QMessageBox::AcceptRole},
    {Answer::All, "Todos", QMessageBox::YesRole},
    {Answer::YesToAll, "Sí a todo", QMessageBox::YesRole},
    {Answer::NoToAll, "No a todo", QMessageBox::NoRole},
};

// With no active window this is null and the dialog opens as a top-level window.
QWidget* parentWindow() {
    return QApplication::activeWindow();
}

} // namespace

void WidgetUiService::message(MessageKind kind, const QString& caption, const QString& text) {
    // A message is a question with a single Ok button, which is both default and escape button, so
    // Enter and Esc both dismiss it.
    ask(kind, caption, text, {Answer::Ok}, Answer::Ok);
}

Answer WidgetUiService::ask(MessageKind kind, const QString& caption, const QString& text,
                            const std::vector<Answer>& buttons, Answer defaultAnswer) {
    QMessageBox box(iconOf(kind), caption, text, QMessageBox::NoButton, parentWindow());
    std::vector<std::pair<QAbstractButton*, Answer>> made;
    // Buttons appear in the caller's order; an answer with no row in the table, such as None, adds
    // no button.
    for (Answer a : buttons) {
        for (const ButtonText& b : kButtons) {
            if (b.answer != a)
                continue;
            QPushButton* button = box.addButton(QString::fromUtf8(b.text), b.role);
            made.emplace_back(button, a);
            // A defaultAnswer not among the buttons leaves the box without a default button.
            if (a == defaultAnswer)
                box.setDefaultButton(button);
            // Cancel or No becomes the Esc button, a later one replacing an earlier one, and a
            // lone button always does; for confirm's Yes/No, Esc clicks No and confirm returns
            // false.
            if (a == Answer::Cancel || a == Answer::No || buttons.size() == 1)
                box.setEscapeButton(button);
        }
    }
    box.exec();
    for (const auto& [button, answer] : made) {
        if (box.clickedButton() == button)
            return answer;
    }
    return Answer::Cancel;
}

std::optional<QString> WidgetUiService::inputText(const QString& caption, const QString& prompt,
                                                  const QString& initial, const InputOptions& options) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parentWindow(), caption, prompt,
                              options.masked ? QLineEdit::Password : QLineEdit::Normal, initial, &ok);
    // A cancelled prompt gives nullopt while an accepted empty text gives an empty string, so
    // callers can tell the two apart.
    if (!ok)
        return std::nullopt;
    return text;
}

QString WidgetUiService::openFileName(const QString& caption, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(parentWindow(), caption, folder, filter);
}

QStringList WidgetUiService::openFileNames(const QString& caption, const QString& folder,
                                           const QString& filter) {
    return QFileDialog::getOpenFileNames(parentWindow(), caption, folder, filter);
}

QString WidgetUiService::saveFileName(const QString& caption, const QString& folder, const QString& filter) {
    return QFileDialog::getSaveFileName(parentWindow(), caption, folder, filter);
}

std::optional<int> WidgetUiService::choose(const QString& caption, const QString& title,
                                           const QString& prompt, const QStringList& options,
                                           int defaultIndex) {
    QDialog dialog(parentWindow());
    dialog.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QLabel(prompt, &dialog);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* group = new QGroupBox(title, &dialog);
    auto* groupLayout = new QVBoxLayout(group);
    auto* buttons = new QButtonGroup(&dialog);
    // Each radio button's id in the group is its index in options, which is what checkedId hands
    // back.
    for (int i = 0; i < options.size(); ++i) {
        auto* option = new QRadioButton(options.at(i), group);
        option->setChecked(i == defaultIndex);
        buttons->addButton(option, i);
        groupLayout->addWidget(option);
    }
    layout->addWidget(group);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(box);
    // Cancel, closing the window, or OK with nothing checked all give nullopt; for example three
    // options with defaultIndex 3 start unchecked, and OK without a click returns nullopt.
    if (dialog.exec() != QDialog::Accepted || buttons->checkedId() < 0)
        return std::nullopt;
    return buttons->checkedId();
}

void WidgetUiService::setBusy(bool busy) {
    // Qt stacks override cursors, so each nested busy period pushes one and each end pops one; the
    // normal cursor returns only after the outermost ends.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

QString WidgetUiService::folderName(const QString& caption, const QString& folder) {
    return QFileDialog::getExistingDirectory(parentWindow(), caption, folder);
}

} // namespace pv
