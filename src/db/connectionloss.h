#pragma once

#include <QString>
#include <functional>

namespace pv {

namespace fb {
class Error;
}

// A server that stops, or a network that fails, takes the program's connections with it. When
// an error says so, the user is told in Spanish (the engine's words as the detail) and asked
// whether to connect again; on yes, the data module's connections and those registered here are
// opened again. Nothing that was typed is lost: the window that failed stays open and its action
// can be tried again.
//
// Returns true when the error was a lost connection (whatever the user answered): the caller
// shows nothing more.
bool recoverLostConnection(const fb::Error& error);

// Another connection to open again with the data module's (the activity log's).
void onReconnect(std::function<void()> reconnect);

// Any database error as the program shows it: a lost connection through recoverLostConnection,
// anything else as the Spanish explanation in the standard error box.
void showDatabaseError(const fb::Error& error);

} // namespace pv
