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

// One connection to a database, embedded (a local file) or through a server ("host:/path").
// Every connection talks UTF8 and SQL dialect 3. Detaching, or destroying the object, rolls back
// transactions still open on it.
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
    // Drops the database: the file is deleted and the connection ends.
    void dropDatabase();

    // The server's page size and SQL dialect of the connected database.
    int pageSize();
    int databaseDialect();

    std::shared_ptr<detail::AttachmentState> state() const { return state_; }

private:
    explicit Attachment(std::shared_ptr<detail::AttachmentState> state);
    std::shared_ptr<detail::AttachmentState> state_;
};

} // namespace pv::fb
