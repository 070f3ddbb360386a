#include "platform/fb/error.h"

#include <algorithm>
#include <ibase.h>

namespace pv::fb {

Error::Error(QString message, int sqlCode, std::vector<long> gdsCodes)
    : std::runtime_error(message.toStdString()), message_(std::move(message)), sqlCode_(sqlCode),
      gdsCodes_(std::move(gdsCodes)) {}

Error::Error(const QString& message) : Error(message, 0, {}) {}

bool Error::hasGdsCode(long code) const {
    return std::find(gdsCodes_.begin(), gdsCodes_.end(), code) != gdsCodes_.end();
}

bool Error::isLockConflict() const {
    return hasGdsCode(isc_lock_conflict) || hasGdsCode(isc_update_conflict) || hasGdsCode(isc_deadlock);
}

bool Error::isUniqueViolation() const {
    return hasGdsCode(isc_unique_key_violation) || hasGdsCode(isc_no_dup);
}

bool Error::isForeignKeyViolation() const {
    return hasGdsCode(isc_foreign_key);
}

bool Error::isConnectionFailure() const {
    return hasGdsCode(isc_network_error) || hasGdsCode(isc_net_connect_err) || hasGdsCode(isc_net_read_err) ||
           hasGdsCode(isc_net_write_err) || hasGdsCode(isc_conn_lost) || hasGdsCode(isc_shutdown) ||
           hasGdsCode(isc_io_error) || hasGdsCode(isc_login) || hasGdsCode(isc_unavailable);
}

} // namespace pv::fb
