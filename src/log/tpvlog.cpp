/*
 * Writes activity-log entries through its own connection to the log database. The constructor
 * attaches, opens one transaction, upgrades the log table and registers itself as the current
 * writer. instance() and exists() return that writer, and a reconnect hook, installed once per
 * process, reopens it. Each Post inserts the pending user, action and comment with the current
 * time, address and computer name, commits, then clears them. Any failure to attach or upgrade
 * shows the collected errors and ends the program.
 */
#include "log/tpvlog.h"

#include "config/runstate.h"
#include "db/connectionloss.h"
#include "db/schemastructure.h"
#include "db/systeminfo.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/programend.h"
#include "platform/runtime/uiservice.h"

#include <optional>

namespace pv {

namespace {

// The writer reached by the static accessors and the reconnect hook; the newest constructor sets
// it, and only that same object's destructor clears it.
TpvLog* current = nullptr;

[[noreturn]] void stopWith(const QString& errors) {
    ui().message(MessageKind::Error, QStringLiteral("Info"),
                 QStringLiteral("Ha ocurrido el siguiente error :") + blankLine() + errors + blankLine() +
                     cannotGoOn());
    endProgram(1);
}

QString describe(const fb::Error& e, const QString& path) {
    return e.userText(QStringLiteral("la base de datos del registro de actividad ") + path);
}

} // namespace

TpvLog::TpvLog(const QString& vpath, const fb::Credentials& credentials) {
    try {
        db_ = fb::Attachment::attach(vpath, credentials);
        tr_ = std::make_unique<fb::Transaction>(db_);
    } catch (const fb::Error& e) {
        stopWith(describe(e, vpath));
    }
    upgradeTable();
    ipCompleta_ = LocalIpAddress();
    // Cut to 30 characters, the width of the PC column that upgradeTable adds.
    nombrePc_ = ComputerName().left(30);
    current = this;
    // The static initializer runs once per process, so later writers add no second hook; the hook
    // reads `current` instead of capturing this, so it reaches whichever writer exists when the
    // connection returns and does nothing when none does.
    static const bool hooked = [] {
        onReconnect([] {
            if (current)
                current->reconnect();
        });
        return true;
    }();
    Q_UNUSED(hooked);
}

void TpvLog::reconnect() {
    // Only a connection that is still marked connected is reopened; after disconnect() it stays
    // closed.
    if (db_.isConnected())
        db_.reconnect();
}

TpvLog::~TpvLog() {
    // A newer writer may have replaced this one as current; only this object's own entry is
    // cleared.
    if (current == this)
        current = nullptr;
    disconnect();
}

TpvLog& TpvLog::instance() {
    if (!current)
        throw fb::Error(QStringLiteral("The activity log has not been opened."));
    return *current;
}

bool TpvLog::exists() {
    return current != nullptr;
}

void TpvLog::upgradeTable() {
    // Three independent checks on the table's shape, read once (each change touches another
    // column); every failure is collected and reported together.
    QString errors;
    // Left empty when the shape cannot be read, which turns every check below into a no-op, so
    // only the read error is reported.
    std::optional<SchemaStructure> shape;
    try {
        shape = SchemaStructure::read(*tr_);
    } catch (const fb::Error& e) {
        tr_->rollback();
        errors += describe(e, db_.database()) + lineBreak();
    }
    auto check = [&](auto needed, const QString& sql) {
        if (!shape)
            return;
        try {
            if (!needed(*shape))
                return;
            fb::Statement(*tr_, sql).execute();
            // Each alteration is committed on its own, so a later failure does not undo an earlier
            // one.
            tr_->commit();
        } catch (const fb::Error& e) {
            tr_->rollback();
            errors += describe(e, db_.database()) + lineBreak();
        }
    };
    const QString table = QStringLiteral("TABLA");
    check([&](const SchemaStructure& s) { return !s.columnExists(table, QStringLiteral("PC")); },
          QStringLiteral("ALTER TABLE TABLA ADD PC VARCHAR(30)"));
    check([&](const SchemaStructure& s) { return !s.columnExists(table, QStringLiteral("IP4")); },
          QStringLiteral("ALTER TABLE TABLA ADD IP4 VARCHAR(20)"));
    // Compared in characters: a UTF8 database counts the bytes of a VARCHAR(255) as 1020.
    check([&](const SchemaStructure& s) { return s.columnLength(table, QStringLiteral("COMENTARIO")) < 300; },
          QStringLiteral("ALTER TABLE TABLA ALTER COMENTARIO TYPE VARCHAR(512)"));
    if (!errors.isEmpty()) {
        // The transaction is released before the attachment it runs on is detached.
        tr_.reset();
        db_.detach();
        stopWith(errors);
    }
}

void TpvLog::Post() {
    if (!Connected()) {
        if (!swAvisadoYa_) {
            swAvisadoYa_ = true;
            ui().warning(QStringLiteral("No está conectado con la base de datos logs.db") + blankLine() +
                             QStringLiteral("No se grabará su actividad."),
                         QStringLiteral("Aviso"));
        }
        return;
    }
    fb::Statement insert(*tr_, QStringLiteral("insert into tabla (fecha,ip4,usuario,accion,pc,comentario) "
                                              "values (?,?,?,?,?,?)"));
    // The address is cut to 20 characters, the width of IP4.
    insert.execute({clock().now(), ipCompleta_.left(20), usuario_, accion_, nombrePc_, comentario_});
    tr_->commit();
    // Cleared only after the commit, so an exception from the insert or commit leaves the entry
    // pending.
    usuario_ = 0;
    accion_ = 0;
    comentario_.clear();
}

void TpvLog::post(int usuario, int accion, const QString& comentario) {
    Usuario(usuario);
    Accion(accion);
    Comentario(comentario);
    Post();
}

void TpvLog::DeleteAll() {
    fb::Statement(*tr_, QStringLiteral("delete from tabla")).execute();
    tr_->commit();
}

int TpvLog::RecordCount() {
    fb::Statement count(*tr_, QStringLiteral("select count(1) from tabla"));
    count.executeAndFetch();
    const int n = count.asInt(0);
    count.close();
    tr_->commit();
    return n;
}

void TpvLog::disconnect() {
    tr_.reset();
    if (db_.isConnected()) {
        try {
            db_.detach();
        } catch (const fb::Error&) {
        }
    }
}

} // namespace pv
