#pragma once

#include "platform/runtime/uiservice.h"

#include <deque>
#include <optional>
#include <variant>

namespace pvtest {

// The UI service of the tests: records every message and question, and answers questions,
// prompts and file picks from a script given in advance. Anything asked that the script does
// not answer fails the test.
class ScriptedUi : public pv::UiService {
public:
    struct Shown {
        pv::MessageKind kind;
        QString caption;
        QString text;
    };

    // Installs a new scripted service for the program and returns it.
    static ScriptedUi& install();

    ScriptedUi& thenAnswer(pv::Answer answer);
    ScriptedUi& thenInput(std::optional<QString> text);
    ScriptedUi& thenPick(QString path);
    ScriptedUi& thenPick(QStringList paths);
    // The option chosen in a choice box (its index); nullopt cancels.
    ScriptedUi& thenChoose(std::optional<int> index);

    const std::vector<Shown>& shown() const { return shown_; }
    QStringList texts() const;
    bool scriptFinished() const { return script_.empty(); }
    void clear() { shown_.clear(); }

    void message(pv::MessageKind kind, const QString& caption, const QString& text) override;
    pv::Answer ask(pv::MessageKind kind, const QString& caption, const QString& text,
                   const std::vector<pv::Answer>& buttons, pv::Answer defaultAnswer) override;
    std::optional<QString> inputText(const QString& caption, const QString& prompt, const QString& initial,
                                     const pv::InputOptions& options) override;
    QString openFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QStringList openFileNames(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString folderName(const QString& caption, const QString& folder) override;
    std::optional<int> choose(const QString& caption, const QString& title, const QString& prompt,
                              const QStringList& options, int defaultIndex) override;

private:
    struct Choice {
        std::optional<int> index;
    };
    using Step = std::variant<pv::Answer, std::optional<QString>, QStringList, Choice>;
    template <class T> std::optional<T> take(const QString& what);

    std::deque<Step> script_;
    std::vector<Shown> shown_;
};

} // namespace pvtest
