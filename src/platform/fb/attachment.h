#pragma once

#include "platform/fb/credentials.h"

#include <QString>
#include <memory>

namespace pv::fb {

namespace detail {
struct AttachmentState;
}

struct ConnectOptions {
    // A server that does not answer gives up after this long instead of hanging the workstation.
    int connectTimeoutSeconds = 15;
};

struct CreateOptions {
    int pageSize = 4096;
    int dialect = 3;
    QString charset = QStringLiteral("UTF8");
};

// One connection to a database, embedded (a local file) or through a server ("host:/path"),
// in SQL dialect 3. A connection talks its database's default character set: UTF8 for the
// program's own databases, WIN1252 for those of the Windows installations before it (NONE or
// WIN1252). Detaching, or destroying the object, rolls back transactions still open on it.
class Attachment {
public:
    Attachment();
    ~Attachment();
    Attachment(Attachment&&) noexcept;
    Attachment& operator=(Attachment&&) noexcept;

    static Attachment attach(const QString& database,
                             const Credentials& credentials = Credentials::configured(),
                             const ConnectOptions& options = {});
    // Creates the database file (it must not exist) and returns the connection to it.
    static Attachment create(const QString& database,
                             const Credentials& credentials = Credentials::configured(),
                             const CreateOptions& options = {});

    bool isConnected() const;
    const QString& database() const;
    void detach();
    // Opens the same database again after the server dropped the connection: open transactions
    // are lost (their work was never committed) and start again on demand; the objects that use
    // this connection keep working with the new one.
    void reconnect();
    // Drops the database: the file is deleted and the connection ends.
    void dropDatabase();

    // The database's default character set ("UTF8", "NONE", "WIN1252", ...).
    QString defaultCharacterSet();
    // The connection talks WIN1252: text goes and comes as Windows-1252.
    bool talksWin1252() const;
    // The characters of `text` this database cannot store, each once; empty when it can store
    // them all (always, on a UTF8 database). Screens check typed text with it before saving.
    QString unstorableCharacters(const QString& text) const;

    // The server's page size and SQL dialect of the connected database.
    int pageSize();
    int databaseDialect();

    std::shared_ptr<detail::AttachmentState> state() const { return state_; }

private:
    explicit Attachment(std::shared_ptr<detail::AttachmentState> state);
    std::shared_ptr<detail::AttachmentState> state_;
};

} // namespace pv::fb
