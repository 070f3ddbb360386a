/*
 * Turns a lost-connection database error into a dialog the user can repeat until reconnecting
 * works. Reconnection actions registered with onReconnect are kept in a static list. They run in
 * registration order after the data module reconnects. showDatabaseError sends every other error
 * to the plain error box.
 */
#include "db/connectionloss.h"

#include "config/runstate.h"
#include "db/datamod.h"
#include "platform/fb/error.h"
#include "platform/runtime/uiservice.h"

#include <vector>

namespace pv {

namespace {

std::vector<std::function<void()>>& reconnectHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

const QString kCaption = QStringLiteral("Conexión perdida");

} // namespace

void onReconnect(std::function<void()> reconnect) {
    reconnectHooks().push_back(std::move(reconnect));
}

bool recoverLostConnection(const fb::Error& error) {
    if (!error.isConnectionLost())
        return false;
    const QString question =
        QStringLiteral(
            "Se ha perdido la conexión con el servidor de bases de datos. Lo que estaba haciendo no "
            "se ha guardado, pero sigue en pantalla.") +
        blankLine() + QStringLiteral("¿ Desea volver a conectar ?") + blankLine() +
        QStringLiteral("Detalle: ") + error.message();
    // Asks again after each failed attempt, so the user may retry until the server is back;
    // answering No ends the loop, and true is returned either way.
    while (ui().ask(MessageKind::Warning, kCaption, question, {Answer::Yes, Answer::No}, Answer::No) ==
           Answer::Yes) {
        try {
            // The data module reconnects first; if it throws, the registered hooks are skipped for
            // that attempt and the error is shown before asking again.
            if (Tdm::exists())
                Tdm::instance().reconnect();
            for (const auto& hook : reconnectHooks())
                hook();
            ui().info(QStringLiteral("Se ha recuperado la conexión con el servidor de bases de datos.") +
                          blankLine() + QStringLiteral("Vuelva a intentar lo que estaba haciendo."),
                      kCaption);
            break;
        } catch (const fb::Error& again) {
            ui().message(MessageKind::Error, kCaption,
                         QStringLiteral("Todavía no se puede conectar con el servidor de bases de datos.") +
                             blankLine() + again.userText());
        }
    }
    return true;
}

void showDatabaseError(const fb::Error& error) {
    if (!recoverLostConnection(error))
        ui().error(error.userText());
}

} // namespace pv
