/*
 * Turns a failed write's exception into a message for the user, and optionally a question about
 * dropping the typed change.
 */
#include "common/writeproblem.h"

#include "config/runstate.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "platform/runtime/uiservice.h"

namespace pv {

WriteRefused::WriteRefused(QString message)
    : std::runtime_error(message.toStdString()), message_(std::move(message)) {}

void reportWriteProblem(const std::exception& e) {
    // `WriteRefused` and `RowChangedElsewhere` are tested before the broader `fb::Error`; the last
    // branch catches any other exception.
    if (const auto* refused = dynamic_cast<const WriteRefused*>(&e))
        ui().info(refused->message() + blankLine() + QStringLiteral("No se ha hecho nada."));
    else if (const auto* elsewhere = dynamic_cast<const fb::RowChangedElsewhere*>(&e))
        ui().warning(elsewhere->message() + blankLine() + QStringLiteral("No se ha hecho nada."));
    else if (const auto* db = dynamic_cast<const fb::Error*>(&e))
        ui().error(db->userText());
    else
        ui().error(QString::fromUtf8(e.what()));
}

bool letGoAfterWriteProblem(const std::exception& e, const QString& question) {
    reportWriteProblem(e);
    // A refusal is let go without the question, since asking could not make the write succeed.
    if (dynamic_cast<const WriteRefused*>(&e))
        return true;
    return ui().confirm(question, QStringLiteral("Atención"), Answer::No);
}

} // namespace pv
