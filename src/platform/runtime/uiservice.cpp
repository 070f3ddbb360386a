/*
 * Holds the one installed UiService in a function-local pointer that starts as NoUi, whose
 * abstract methods all throw std::logic_error naming the text or caption they were asked to show.
 * setUi swaps services and hands back the old one; info, warning, error and confirm are fixed
 * shapes over message and ask.
 */
#include "platform/runtime/uiservice.h"

#include <stdexcept>

namespace pv {

namespace {

class NoUi : public UiService {
public:
    // The text goes into the exception, so a test that scripted no answer sees which message or
    // prompt was left unanswered.
    [[noreturn]] static void fail(const QString& text) {
        throw std::logic_error("no user interface installed for: " + text.toStdString());
    }
    void message(MessageKind, const QString&, const QString& text) override { fail(text); }
    Answer ask(MessageKind, const QString&, const QString& text, const std::vector<Answer>&,
               Answer) override {
        fail(text);
    }
    std::optional<QString> inputText(const QString&, const QString& prompt, const QString&,
                                     const InputOptions&) override {
        fail(prompt);
    }
    QString openFileName(const QString& caption, const QString&, const QString&) override { fail(caption); }
    QStringList openFileNames(const QString& caption, const QString&, const QString&) override {
        fail(caption);
    }
    QString saveFileName(const QString& caption, const QString&, const QString&) override { fail(caption); }
    QString folderName(const QString& caption, const QString&) override { fail(caption); }
};

std::unique_ptr<UiService>& installed() {
    static std::unique_ptr<UiService> service = std::make_unique<NoUi>();
    return service;
}

} // namespace

void UiService::info(const QString& text, const QString& caption) {
    message(MessageKind::Information, caption, text);
}

void UiService::warning(const QString& text, const QString& caption) {
    message(MessageKind::Warning, caption, text);
}

void UiService::error(const QString& text, const QString& caption) {
    message(MessageKind::Error, caption, text);
}

// Yes and No are the only buttons offered; any answer other than Yes counts as false.
bool UiService::confirm(const QString& text, const QString& caption, Answer defaultAnswer) {
    return ask(MessageKind::Confirmation, caption, text, {Answer::Yes, Answer::No}, defaultAnswer) ==
           Answer::Yes;
}

UiService& ui() {
    return *installed();
}

std::unique_ptr<UiService> setUi(std::unique_ptr<UiService> service) {
    std::unique_ptr<UiService> previous = std::move(installed());
    // A null service puts NoUi back, so ui() always has an object to return.
    installed() = service ? std::move(service) : std::make_unique<NoUi>();
    return previous;
}

} // namespace pv
