/*
 * Declares the widget-based UiService, which answers each request with a modal Qt dialog and also
 * overrides choose and setBusy, so that, unlike the base class defaults, it offers a real option
 * list and a wait cursor.
 */
#pragma once

#include "platform/runtime/uiservice.h"

namespace pv {

// The program's own answerer: modal message boxes, input boxes and file pickers on screen.
class WidgetUiService : public UiService {
public:
    void message(MessageKind kind, const QString& caption, const QString& text) override;
    Answer ask(MessageKind kind, const QString& caption, const QString& text,
               const std::vector<Answer>& buttons, Answer defaultAnswer) override;
    std::optional<QString> inputText(const QString& caption, const QString& prompt, const QString& initial,
                                     const InputOptions& options) override;
    QString openFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QStringList openFileNames(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString folderName(const QString& caption, const QString& folder) override;
    // An out-of-range defaultIndex leaves no option checked, and OK then still gives nullopt.
    std::optional<int> choose(const QString& caption, const QString& title, const QString& prompt,
                              const QStringList& options, int defaultIndex) override;
    // True and false calls must balance, since each true pushes an override cursor that only a
    // false removes.
    void setBusy(bool busy) override;
};

} // namespace pv
