/*
 * Shows the program's own input box, set up from the options, and returns the typed text, or
 * nothing when the box is not accepted.
 */
#include "common/programuiservice.h"

#include "common/smalldialogs.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

namespace pv {

std::optional<QString> ProgramUiService::inputText(const QString& caption, const QString& prompt,
                                                   const QString& initial, const InputOptions& options) {
    TfInputbox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.Prompt->setText(prompt);
    if (options.maxLength > 0)
        box.setMaxLength(options.maxLength);
    box.setUpperCase(options.upperCase);
    box.Edit1->setEchoMode(options.masked ? QLineEdit::Password : QLineEdit::Normal);
    // Typed text is upper-cased only through the textEdited signal, which setText does not emit,
    // so the initial text has to be upper-cased here.
    box.Edit1->setText(options.upperCase ? initial.toUpper() : initial);
    box.Edit1->selectAll();
    // Esc and the close box also clear the edit through reject, but that cleared text is never
    // read because nothing is returned.
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.Edit1->text();
}

} // namespace pv
