#pragma once

#include "platform/fb/attachment.h"
#include "platform/fb/transaction.h"

#include <QString>
#include <memory>

namespace pv {

// The activity-log writer: one per run, with its own connection to the log database. Callers
// set the user, the action and optionally a comment, then Post. Each entry is committed at once.
class TpvLog {
public:
    // Opens the log database and brings its table up to date; when either fails, shows the
    // reason and ends the program.
    TpvLog(const QString& vpath, const fb::Credentials& credentials);
    ~TpvLog();
    TpvLog(const TpvLog&) = delete;
    TpvLog& operator=(const TpvLog&) = delete;

    static TpvLog& instance();
    static bool exists();

    void Usuario(int vusuario) { usuario_ = vusuario; }
    void Accion(int vaccion) { accion_ = vaccion; }
    // Cut to its first 512 characters.
    void Comentario(const QString& vcom) { comentario_ = vcom.left(512); }
    // Writes the pending entry and clears it; while disconnected nothing is written (the user is
    // told once per run) and the entry stays pending.
    void Post();
    // The usual shape: user, action, comment, post.
    void post(int usuario, int accion, const QString& comentario = {});

    bool Connected() const { return db_.isConnected(); }
    // Opens the log database again after the server dropped the connection.
    void reconnect();
    void DeleteAll();
    int RecordCount();
    // Closes the connection (the restore of a backup replaces the file).
    void disconnect();

    const QString& IpCompleta() const { return ipCompleta_; }
    const QString& NombrePc() const { return nombrePc_; }

private:
    void upgradeTable();

    fb::Attachment db_;
    std::unique_ptr<fb::Transaction> tr_;
    QString ipCompleta_;
    QString nombrePc_;
    bool swAvisadoYa_ = false;
    int usuario_ = 0;
    int accion_ = 0;
    QString comentario_;
};

} // namespace pv
