/*
 * Builds and queries the database layer's exception. Each test looks for a GDS code anywhere in
 * the status vector, not only in the first entry. userText turns the first matching group of codes
 * into Spanish advice for the user, followed by the engine's own message.
 */
#include "platform/fb/error.h"

#include <algorithm>
#include <ibase.h>

namespace pv::fb {

Error::Error(QString message, int sqlCode, std::vector<long> gdsCodes)
    : std::runtime_error(message.toStdString()), message_(std::move(message)), sqlCode_(sqlCode),
      gdsCodes_(std::move(gdsCodes)) {}

Error::Error(const QString& message) : Error(message, 0, {}) {}

// A linear search over all codes; an error raised by this layer has none and matches nothing.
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

QString Error::userText(const QString& database) const {
    // Errors without codes come from this layer and are already worded for the user, so neither
    // the database prefix nor the detail is added.
    if (gdsCodes_.empty())
        return message_;
    const auto any = [this](std::initializer_list<long> codes) {
        return std::any_of(codes.begin(), codes.end(), [this](long c) { return hasGdsCode(c); });
    };
    const char* what = "La base de datos ha devuelto un error. Si vuelve a ocurrir, consulte con el "
                       "administrador del sistema.";
    // The tests run in order and the first match wins: a vector holding both a lock timeout and a
    // lock conflict gets the timeout text, and one that matches nothing keeps the generic text.
    if (any({isc_lock_timeout}))
        what = "Otro puesto tiene ocupados estos datos y no los ha dejado a tiempo. Vuelva a intentarlo "
               "dentro de un momento.";
    else if (isLockConflict())
        what = "Otro puesto está modificando estos mismos datos. Espere a que termine y vuelva a intentarlo.";
    else if (any({isc_network_error, isc_net_connect_err, isc_net_read_err, isc_net_write_err, isc_conn_lost,
                  isc_att_shutdown, isc_shutdown, isc_unavailable}))
        what =
            "Se ha perdido la comunicación con el servidor de bases de datos, o no responde. Compruebe que "
            "el servidor está en marcha y que la red funciona.";
    else if (any({isc_login}))
        what = "El servidor de bases de datos no acepta el usuario o la contraseña configurados. Revise la "
               "sección [Seguridad] de pulvana.ini.";
    else if (any({isc_bad_db_format, isc_db_corrupt, isc_bug_check}))
        what = "El archivo no es una base de datos válida o está dañado. Recupérelo de una copia de "
               "seguridad.";
    else if (any({isc_io_error, isc_io_open_err, isc_sys_request}))
        what =
            "No se puede abrir, leer o escribir el archivo de la base de datos: puede no existir, estar en "
            "otra carpeta, estar dañado o no tener permisos. Revise la ruta en pulvana.ini y el archivo.";
    else if (isUniqueViolation())
        what = "Ya existe un registro con ese mismo valor.";
    else if (isForeignKeyViolation())
        what = "Estos datos se usan en otros registros y no se pueden borrar ni cambiar.";
    else if (any({isc_string_truncation, isc_arith_except}))
        what = "Un texto o un número es demasiado largo para su campo de la base de datos.";
    else if (any({isc_no_priv}))
        what = "El usuario de la base de datos no tiene permiso para esta operación.";
    QString text;
    // With a database name, the text starts "Error en <name>. "; the engine's message always
    // closes it, after a blank line.
    if (!database.isEmpty())
        text = QStringLiteral("Error en ") + database + QStringLiteral(". ");
    return text + QString::fromUtf8(what) + QStringLiteral("\n\nDetalle: ") + message_;
}

bool Error::isConnectionLost() const {
    return hasGdsCode(isc_network_error) || hasGdsCode(isc_net_read_err) || hasGdsCode(isc_net_write_err) ||
           hasGdsCode(isc_conn_lost) || hasGdsCode(isc_att_shutdown) || hasGdsCode(isc_shutdown);
}

// Unlike isConnectionLost, it also covers failing to connect at all, a refused login, an I/O error
// and an unavailable server, and it leaves out isc_att_shutdown.
bool Error::isConnectionFailure() const {
    return hasGdsCode(isc_network_error) || hasGdsCode(isc_net_connect_err) || hasGdsCode(isc_net_read_err) ||
           hasGdsCode(isc_net_write_err) || hasGdsCode(isc_conn_lost) || hasGdsCode(isc_shutdown) ||
           hasGdsCode(isc_io_error) || hasGdsCode(isc_login) || hasGdsCode(isc_unavailable);
}

} // namespace pv::fb
