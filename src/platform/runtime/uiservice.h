#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace pv {

enum class MessageKind { Information, Warning, Error, Confirmation };
enum class Answer { None, Ok, Cancel, Yes, No, Abort, Retry, Ignore, All, YesToAll, NoToAll };

// How a one-line text prompt takes its text.
struct InputOptions {
    int maxLength = 0; // 0: no limit of its own
    bool upperCase = false;
    bool masked = false;
};

// Every modal message, question, text prompt and file or folder pick of the program goes through
// the one installed UiService. The application installs the widget implementation; tests
// install a scripted answerer, which is how start-up failures and questions are tested headless.
class UiService {
public:
    virtual ~UiService() = default;

    virtual void message(MessageKind kind, const QString& caption, const QString& text) = 0;
    virtual Answer ask(MessageKind kind, const QString& caption, const QString& text,
                       const std::vector<Answer>& buttons, Answer defaultAnswer) = 0;
    // nullopt when the user cancels.
    virtual std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                             const QString& initial, const InputOptions& options = {}) = 0;
    // Empty when the user cancels.
    virtual QString openFileName(const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QStringList openFileNames(const QString& caption, const QString& folder,
                                      const QString& filter) = 0;
    virtual QString saveFileName(const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString folderName(const QString& caption, const QString& folder) = 0;
    // One option out of several, each a line of text, under `prompt` (a "what now?" question);
    // the option's index, or nullopt when the user cancels. Nobody to ask: nullopt.
    virtual std::optional<int> choose(const QString& caption, const QString& title, const QString& prompt,
                                      const QStringList& options, int defaultIndex) {
        (void)caption, (void)title, (void)prompt, (void)options, (void)defaultIndex;
        return std::nullopt;
    }
    // The wait cursor while a long step runs (nested calls count); nothing by default.
    virtual void setBusy(bool busy) { (void)busy; }

    // The usual shapes of the program's messages.
    void info(const QString& text, const QString& caption = QStringLiteral("Info"));
    void warning(const QString& text, const QString& caption = QStringLiteral("¡ Atención !"));
    void error(const QString& text, const QString& caption = QStringLiteral("Error"));
    // A Yes/No question; true for Yes.
    bool confirm(const QString& text, const QString& caption = QStringLiteral("Atención"),
                 Answer defaultAnswer = Answer::Yes);
};

// The installed service. Without one, every call throws std::logic_error: a program or test that
// shows messages must say how they are answered.
UiService& ui();
// Installs a service and returns the previous one.
std::unique_ptr<UiService> setUi(std::unique_ptr<UiService> service);

// The wait cursor for the life of the object.
class BusyIndicator {
public:
    BusyIndicator() { ui().setBusy(true); }
    ~BusyIndicator() { ui().setBusy(false); }
    BusyIndicator(const BusyIndicator&) = delete;
    BusyIndicator& operator=(const BusyIndicator&) = delete;
};

} // namespace pv
