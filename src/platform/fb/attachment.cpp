/*
 * Opens, creates, reconnects and drops Firebird databases through Attachment, which keeps its
 * connection in a shared AttachmentState. attach first connects as UTF8 only to read the
 * database's default character set. When that set is empty, NONE or WIN1252, it detaches and
 * connects again as WIN1252. The state keeps the database, credentials, options and charset so
 * that reconnect can repeat the attach with the same settings. dropDatabase rolls back the
 * transactions the state lists before dropping the file.
 */
#include "platform/fb/attachment.h"

#include "platform/fb/error.h"
#include "platform/fb/state.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <ibase.h>

namespace pv::fb {

namespace {

void addCredentials(detail::Xpb& dpb, const Credentials& c, detail::ConnectionCharset charset) {
    // User name and password always go as UTF-8 bytes, whichever charset the connection then
    // talks.
    dpb.string(isc_dpb_user_name, c.user.toUtf8().constData());
    dpb.string(isc_dpb_password, c.password.toUtf8().constData());
    dpb.string(isc_dpb_lc_ctype, charset == detail::ConnectionCharset::Utf8 ? "UTF8" : "WIN1252");
}

// The databases of the Windows installations have the default character set NONE (or WIN1252)
// and hold Windows-1252 text: a connection to them talks WIN1252, so that text keeps its bytes
// and a name fills its column to the last character. Every other database talks UTF8.
detail::ConnectionCharset charsetFor(const QString& defaultCharset) {
    const QString name = defaultCharset.trimmed().toUpper();
    // The name is trimmed and upper-cased first, so " win1252" counts too; any other name, such as
    // "UTF8" or "ISO8859_1", gives UTF8.
    return name.isEmpty() || name == u"NONE" || name == u"WIN1252" ? detail::ConnectionCharset::Win1252
                                                                   : detail::ConnectionCharset::Utf8;
}

std::shared_ptr<detail::AttachmentState> attachWith(const QString& database, const Credentials& credentials,
                                                    const ConnectOptions& options,
                                                    detail::ConnectionCharset charset) {
    detail::Xpb dpb(Firebird::IXpbBuilder::DPB);
    addCredentials(dpb, credentials, charset);
    dpb.integer(isc_dpb_sql_dialect, 3);
    // A zero or negative timeout leaves the item out of the block.
    if (options.connectTimeoutSeconds > 0)
        dpb.integer(isc_dpb_connect_timeout, options.connectTimeoutSeconds);

    auto state = std::make_shared<detail::AttachmentState>();
    state->database = database;
    state->charset = charset;
    state->credentials = credentials;
    state->options = options;
    // A failed attach throws pv::fb::Error through the Status wrapper, so no state is returned
    // with an empty handle.
    detail::Status status;
    const QByteArray path = database.toUtf8();
    state->handle = detail::provider()->attachDatabase(&status, path.constData(), dpb.length(), dpb.buffer());
    return state;
}

int queryInfoInteger(Firebird::IAttachment* att, unsigned char item) {
    detail::Status status;
    unsigned char items[] = {item, isc_info_end};
    unsigned char buffer[64] = {};
    att->getInfo(&status, sizeof items, items, sizeof buffer, buffer);
    // The reply is the requested item, a two-byte little-endian length and then the value; any
    // other first byte, such as an error item, is refused.
    if (buffer[0] != item)
        throw Error(QStringLiteral("The server did not answer the database information request."));
    const auto length = static_cast<short>(isc_portable_integer(buffer + 1, 2));
    // For a four-byte value the length bytes 04 00 give 4, and the value is read from the four
    // bytes at buffer + 3.
    return static_cast<int>(isc_portable_integer(buffer + 3, length));
}

} // namespace

Attachment::Attachment() = default;
Attachment::~Attachment() = default;
Attachment::Attachment(Attachment&&) noexcept = default;
Attachment& Attachment::operator=(Attachment&&) noexcept = default;

Attachment::Attachment(std::shared_ptr<detail::AttachmentState> state) : state_(std::move(state)) {}

Attachment Attachment::attach(const QString& database, const Credentials& credentials,
                              const ConnectOptions& options) {
    // The UTF8 connection is needed only to ask for the charset. For a Windows-installation
    // database it is closed and a WIN1252 one takes its place, so that case costs two attaches.
    Attachment attachment(attachWith(database, credentials, options, detail::ConnectionCharset::Utf8));
    if (charsetFor(attachment.defaultCharacterSet()) == detail::ConnectionCharset::Utf8)
        return attachment;
    attachment.detach();
    return Attachment(attachWith(database, credentials, options, detail::ConnectionCharset::Win1252));
}

Attachment Attachment::create(const QString& database, const Credentials& credentials,
                              const CreateOptions& options) {
    // The connection charset follows the charset being created, so a database created as WIN1252
    // is talked to as WIN1252 from the start.
    const detail::ConnectionCharset charset = charsetFor(options.charset);
    detail::Xpb dpb(Firebird::IXpbBuilder::DPB);
    addCredentials(dpb, credentials, charset);
    dpb.integer(isc_dpb_page_size, options.pageSize);
    dpb.integer(isc_dpb_sql_dialect, options.dialect);
    // Gives the new database the default character set that later attaches read back through
    // defaultCharacterSet.
    dpb.string(isc_dpb_set_db_charset, options.charset.toUtf8().constData());

    auto state = std::make_shared<detail::AttachmentState>();
    state->database = database;
    state->charset = charset;
    state->credentials = credentials;
    detail::Status status;
    const QByteArray path = database.toUtf8();
    state->handle = detail::provider()->createDatabase(&status, path.constData(), dpb.length(), dpb.buffer());
    return Attachment(std::move(state));
}

bool Attachment::isConnected() const {
    // False both without a state and once the handle has been cleared, as after dropDatabase.
    return state_ && state_->handle;
}

const QString& Attachment::database() const {
    static const QString none;
    // The static empty string lets an attachment without state still return a reference.
    return state_ ? state_->database : none;
}

void Attachment::detach() {
    if (state_)
        state_->detach();
}

void Attachment::reconnect() {
    if (!state_)
        throw Error(QStringLiteral("There is no connection to open again."));
    // The server must be back before the old connection is let go.
    auto fresh = attachWith(state_->database, state_->credentials, state_->options, state_->charset);
    try {
        state_->detach(); // ends it cleanly when it still can; its transactions are rolled back
    } catch (const Error&) {
        // Gone with the server: the handle was released.
    }
    // The state object is kept and only its handle is swapped, which is how holders of the same
    // shared state carry on. Clearing fresh->handle means the temporary state no longer holds the
    // new connection when it is destroyed.
    state_->handle = fresh->handle;
    fresh->handle = nullptr;
}

void Attachment::dropDatabase() {
    Firebird::IAttachment* att = state_ ? state_->get() : nullptr;
    if (!att)
        throw Error(QStringLiteral("The database is not connected."));
    // Iterates over a copy, since rolling back can change the state's own list while the loop
    // runs.
    const std::vector<detail::TransactionState*> open = state_->transactions;
    for (detail::TransactionState* t : open)
        t->rollbackQuietly();
    state_->releaseKept();
    detail::Status status;
    att->dropDatabase(&status); // releases the interface on success
    // Cleared after a successful drop, so nothing later uses or releases the interface the drop
    // already released.
    state_->handle = nullptr;
}

QString Attachment::defaultCharacterSet() {
    Transaction tr(*this, TransactionOptions::readOnlyCommitted());
    Statement query(tr, QStringLiteral("select rdb$character_set_name from rdb$database"));
    query.executeAndFetch();
    const QString name = query.asString(0).trimmed();
    // A database with no default character set gives an empty column, reported as "NONE", which
    // charsetFor treats as WIN1252.
    return name.isEmpty() ? QStringLiteral("NONE") : name;
}

bool Attachment::talksWin1252() const {
    return state_ && state_->charset == detail::ConnectionCharset::Win1252;
}

QString Attachment::unstorableCharacters(const QString& text) const {
    // With no state there is nothing to check against, so every text passes.
    return state_ ? state_->unstorable(text) : QString();
}

int Attachment::pageSize() {
    return queryInfoInteger(state_->get(), isc_info_page_size);
}

int Attachment::databaseDialect() {
    return queryInfoInteger(state_->get(), isc_info_db_sql_dialect);
}

} // namespace pv::fb
