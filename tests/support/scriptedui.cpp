/*
 * Implements a test UI service that records each message, question, prompt and choice in shown_,
 * and answers them by popping steps from a queue filled beforehand through the then* builders.
 * Every answered interaction goes through take, which checks that the front step holds the
 * expected kind. An empty queue or a step of the wrong kind adds a non-fatal test failure and
 * yields nullopt, so the code under test carries on with a default. Save and folder picks are
 * routed through openFileName, so all three consume the same QStringList steps. Steps must
 * therefore be queued in the exact order the code under test asks.
 */
#include "support/scriptedui.h"

#include <gtest/gtest.h>

namespace pvtest {

// The reference is taken before the move because the unique_ptr is empty afterwards. It stays
// usable only while pv::setUi's owner keeps this service installed.
ScriptedUi& ScriptedUi::install() {
    auto service = std::make_unique<ScriptedUi>();
    ScriptedUi& ref = *service;
    pv::setUi(std::move(service));
    return ref;
}

ScriptedUi& ScriptedUi::thenAnswer(pv::Answer answer) {
    script_.emplace_back(answer);
    return *this;
}

ScriptedUi& ScriptedUi::thenInput(std::optional<QString> text) {
    script_.emplace_back(std::move(text));
    return *this;
}

ScriptedUi& ScriptedUi::thenChoose(std::optional<int> index) {
    script_.emplace_back(Choice{index});
    return *this;
}

ScriptedUi& ScriptedUi::thenPick(QString path) {
    // A single path is stored as a one-element list, and openFileName later returns it as the
    // first entry.
    return thenPick(QStringList{std::move(path)});
}

ScriptedUi& ScriptedUi::thenPick(QStringList paths) {
    script_.emplace_back(std::move(paths));
    return *this;
}

QStringList ScriptedUi::texts() const {
    QStringList out;
    for (const Shown& s : shown_)
        out << s.text;
    return out;
}

// On either failure the front step is left unpopped, so every later interaction meets the same
// mismatched step.
template <class T> std::optional<T> ScriptedUi::take(const QString& what) {
    if (script_.empty()) {
        ADD_FAILURE() << "Unscripted interaction: " << what.toStdString();
        return std::nullopt;
    }
    if (!std::holds_alternative<T>(script_.front())) {
        ADD_FAILURE() << "The script expected another kind of interaction than: " << what.toStdString();
        return std::nullopt;
    }
    // The value is moved out of the variant before the step is popped, because pop_front destroys
    // the stored alternative.
    std::optional<T> value(std::in_place, std::move(std::get<T>(script_.front())));
    script_.pop_front();
    return value;
}

void ScriptedUi::message(pv::MessageKind kind, const QString& caption, const QString& text) {
    shown_.push_back({kind, caption, text});
}

pv::Answer ScriptedUi::ask(pv::MessageKind kind, const QString& caption, const QString& text,
                           const std::vector<pv::Answer>& buttons, pv::Answer defaultAnswer) {
    shown_.push_back({kind, caption, text});
    // The question is logged before the script is consulted, so texts() includes it even when it
    // fails as unscripted.
    const std::optional<pv::Answer> answer = take<pv::Answer>(QStringLiteral("question ") + text);
    // An unscripted or mismatched question returns the caller's default, letting the code under
    // test continue after the recorded failure.
    if (!answer)
        return defaultAnswer;
    // An answer that matches none of the offered buttons is still returned after the failure, so
    // the test can see what followed.
    if (std::find(buttons.begin(), buttons.end(), *answer) == buttons.end())
        ADD_FAILURE() << "The scripted answer is not one of the buttons of: " << text.toStdString();
    return *answer;
}

std::optional<QString> ScriptedUi::inputText(const QString& caption, const QString& prompt, const QString&,
                                             const pv::InputOptions&) {
    // Prompts are logged with the Confirmation kind, because the interface gives them no kind of
    // their own.
    shown_.push_back({pv::MessageKind::Confirmation, caption, prompt});
    const auto input = take<std::optional<QString>>(QStringLiteral("prompt ") + prompt);
    // There are two optional layers: a missing step (outer nullopt) and a scripted cancel
    // (thenInput(nullopt)) both return nullopt.
    return input ? *input : std::nullopt;
}

std::optional<int> ScriptedUi::choose(const QString& caption, const QString&, const QString& prompt,
                                      const QStringList& options, int) {
    // The options follow the prompt one per line, so a test can check the offered list through
    // texts().
    shown_.push_back({pv::MessageKind::Confirmation, caption, prompt + u'\n' + options.join(u'\n')});
    const auto choice = take<Choice>(QStringLiteral("choice ") + prompt);
    // index may itself be nullopt, which is the scripted cancel of a choice box.
    return choice ? choice->index : std::nullopt;
}

QString ScriptedUi::openFileName(const QString& caption, const QString& folder, const QString& filter) {
    const QStringList picked = openFileNames(caption, folder, filter);
    // An empty pick, whether cancelled or unscripted, becomes an empty QString.
    return picked.isEmpty() ? QString() : picked.first();
}

QStringList ScriptedUi::openFileNames(const QString& caption, const QString&, const QString&) {
    // File picks are not recorded in shown_. An unscripted pick fails the test and returns an
    // empty list.
    return take<QStringList>(QStringLiteral("file pick ") + caption).value_or(QStringList());
}

QString ScriptedUi::saveFileName(const QString& caption, const QString& folder, const QString& filter) {
    return openFileName(caption, folder, filter);
}

QString ScriptedUi::folderName(const QString& caption, const QString& folder) {
    return openFileName(caption, folder, QString());
}

} // namespace pvtest
