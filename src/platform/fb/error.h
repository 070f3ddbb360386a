#pragma once

#include <QString>
#include <stdexcept>
#include <vector>

namespace pv::fb {

// The one exception type of the database layer. It carries the server's own text (what the
// user sees in the error box) and the codes a caller may test, such as a lock conflict.
class Error : public std::runtime_error {
public:
    Error(QString message, int sqlCode, std::vector<long> gdsCodes);
    // An error raised by this layer itself (a column that does not exist, a bad identifier).
    explicit Error(const QString& message);

    const QString& message() const { return message_; }
    int sqlCode() const { return sqlCode_; }
    // The first GDS code of the status vector; 0 for errors raised by this layer.
    long gdsCode() const { return gdsCodes_.empty() ? 0 : gdsCodes_.front(); }
    const std::vector<long>& gdsCodes() const { return gdsCodes_; }
    bool hasGdsCode(long code) const;

    // Another workstation holds the row: an update conflict or a lock conflict under no-wait.
    bool isLockConflict() const;
    bool isUniqueViolation() const;
    bool isForeignKeyViolation() const;
    bool isConnectionFailure() const;
    // The connection to a server was there and is gone (the server stopped, the network failed):
    // reconnecting may help, the same statement again will not.
    bool isConnectionLost() const;

    // The error as a user of the practice reads it: what happened and what to do, in Spanish,
    // naming the database when the caller knows it ("la base de datos del registro de
    // actividad"), then the engine's own words as the detail. Errors of this layer itself are
    // already worded for the user and are given as they are.
    QString userText(const QString& database = {}) const;

private:
    QString message_;
    int sqlCode_ = 0;
    std::vector<long> gdsCodes_;
};

} // namespace pv::fb
