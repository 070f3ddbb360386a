/*
 * Runs backup and restore through the services manager. Service attaches to the manager with the
 * credentials, starts one action from a request buffer and reads its output lines until an empty
 * one. Outcome sits between those lines and the caller's ServiceOutput: it collects error lines
 * and watches for gbak's closing phrase, and its check after draining turns what it saw into an
 * Error.
 */
#include "platform/fb/services.h"

#include "platform/fb/api.h"
#include "platform/fb/databasepath.h"
#include "platform/fb/error.h"

#include <QStringList>
#include <ibase.h>

namespace pv::fb {

namespace {

class Service {
public:
    // User, password and service name are encoded as UTF-8 before they go into the parameter
    // block; if the attach throws, the constructor does not complete and no destructor runs.
    Service(const DatabasePath& path, const Credentials& credentials) {
        detail::Xpb spb(Firebird::IXpbBuilder::SPB_ATTACH);
        spb.string(isc_spb_user_name, credentials.user.toUtf8().constData());
        spb.string(isc_spb_password, credentials.password.toUtf8().constData());
        const QByteArray name = path.serviceManager().toUtf8();
        detail::Status status;
        service_ =
            detail::provider()->attachServiceManager(&status, name.constData(), spb.length(), spb.buffer());
    }
    // A detach that fails still releases the interface, and no exception leaves the destructor.
    ~Service() {
        try {
            detail::Status status;
            service_->detach(&status);
        } catch (const Error&) {
            service_->release();
        }
    }
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    void start(detail::Xpb& request) {
        detail::Status status;
        service_->start(&status, request.length(), request.buffer());
    }

    // Reads the service's output until it ends (an empty line); errors of the service arrive as
    // exceptions from the query.
    void drain(const ServiceOutput& output) {
        const unsigned char items[] = {isc_info_svc_line};
        unsigned char buffer[16384];
        for (;;) {
            detail::Status status;
            // Each query asks only for one output line; the reply starts with an item tag,
            // followed by a two-byte length and the text.
            service_->query(&status, 0, nullptr, sizeof items, items, sizeof buffer, buffer);
            const unsigned char* p = buffer;
            // Output that is not ready yet, or too long for the buffer, is asked for again rather
            // than ending the read.
            if (*p == isc_info_truncated || *p == isc_info_data_not_ready)
                continue;
            // Any other leading tag, such as the end of the reply, ends the read.
            if (*p != isc_info_svc_line)
                return;
            // The two-byte length is read low byte first through isc_portable_integer, so it means
            // the same on every byte order.
            const auto length = static_cast<unsigned short>(isc_portable_integer(p + 1, 2));
            if (length == 0)
                return;
            if (output)
                output(QString::fromUtf8(reinterpret_cast<const char*>(p + 3), length));
        }
    }

private:
    Firebird::IService* service_ = nullptr;
};

// gbak's own word on how a backup or a restore ended. The services manager does not always turn
// gbak's errors into an error of the service (a backup file cut short makes the restore ask for
// the next volume, say "Backup incomplete" and end "successfully"), so its output decides: an
// error line, or no line that says gbak finished, is a failure.
class Outcome {
public:
    Outcome(const ServiceOutput& output, const char* finished, QString unfinished)
        : output_(output), finished_(finished), unfinished_(std::move(unfinished)) {}
    ServiceOutput collector() {
        // The lambda captures this, so the Outcome must outlive the drain that calls it; every
        // line still reaches the caller's output.
        return [this](const QString& line) {
            if (line.contains(QLatin1String("ERROR")) || line.contains(QLatin1String("not online")))
                errors_ << line.trimmed();
            if (line.contains(QLatin1String(finished_)))
                finished_seen_ = true;
            if (output_)
                output_(line);
        };
    }
    // Error lines take precedence over a missing finish line; several of them are joined one per
    // line.
    void check() const {
        if (!errors_.isEmpty())
            throw Error(errors_.join(u'\n'));
        if (!finished_seen_)
            throw Error(unfinished_);
    }

private:
    // A reference: the caller's ServiceOutput must live as long as this Outcome, as the parameters
    // of backupDatabase and restoreDatabase do.
    const ServiceOutput& output_;
    const char* finished_;
    QString unfinished_;
    QStringList errors_;
    bool finished_seen_ = false;
};

} // namespace

void backupDatabase(const QString& database, const QString& backupFile, const Credentials& credentials,
                    const ServiceOutput& output) {
    const DatabasePath path = DatabasePath::parse(database);
    Service service(path, credentials);
    detail::Xpb request(Firebird::IXpbBuilder::SPB_START);
    request.tag(isc_action_svc_backup);
    request.string(isc_spb_dbname, path.file.toUtf8().constData());
    request.string(isc_spb_bkp_file, backupFile.toUtf8().constData());
    request.integer(isc_spb_options, isc_spb_bkp_ignore_limbo);
    // Verbose output carries the progress lines, among them the finishing phrase Outcome waits
    // for.
    request.tag(isc_spb_verbose);
    service.start(request);
    Outcome outcome(output, "closing file, committing, and finishing",
                    QStringLiteral("La copia de seguridad no ha llegado a terminar."));
    service.drain(outcome.collector());
    outcome.check();
}

void restoreDatabase(const QString& backupFile, const QString& database, const Credentials& credentials,
                     const RestoreOptions& options, const ServiceOutput& output) {
    const DatabasePath path = DatabasePath::parse(database);
    Service service(path, credentials);
    detail::Xpb request(Firebird::IXpbBuilder::SPB_START);
    request.tag(isc_action_svc_restore);
    request.string(isc_spb_bkp_file, backupFile.toUtf8().constData());
    request.string(isc_spb_dbname, path.file.toUtf8().constData());
    // Either replace or create, with index deactivation added to the flags when asked.
    request.integer(isc_spb_options, (options.replace ? isc_spb_res_replace : isc_spb_res_create) |
                                         (options.withoutIndexes ? isc_spb_res_deactivate_idx : 0));
    // The page size is sent only when positive, so 0 keeps the backup's own.
    if (options.pageSize > 0)
        request.integer(isc_spb_res_page_size, options.pageSize);
    request.tag(isc_spb_verbose);
    service.start(request);
    Outcome outcome(output, "finishing, closing, and going home",
                    QStringLiteral("La restauración no ha llegado a terminar: la copia de seguridad está "
                                   "incompleta o dañada."));
    service.drain(outcome.collector());
    outcome.check();
}

} // namespace pv::fb
