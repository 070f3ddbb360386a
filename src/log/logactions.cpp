/*
 * Maps an activity-log action code to the process text the viewer shows, from a fixed table in
 * which position k-1 holds the text of code k.
 */
#include "log/logactions.h"

#include <array>

namespace pv {

QString processText(int code) {
    // The order must follow the LogAction enum: entry k-1 belongs to code k. For example, code 3
    // gives "Login incorrecto" and code 31 gives the last entry.
    static const std::array<const char*, kLogActionCount> texts = {
        "Login",
        "Logout",
        "Login incorrecto",
        "Historia Clinica - Ver",
        "Historia Clinica - Imprimir",
        "Informe - Pestaña",
        "Informe - Ver",
        "Informe - Imprimir",
        "Formularios - Imprimir",
        "Visita - Borrar",
        "Copia de seguridad",
        "Factura - Emitida",
        "Factura - Rectificada",
        "Informe - Zip",
        "Párrafo - Borrar",
        "Párrafo - Imprimir",
        "Historia - Rectificar",
        "Historia Clínica - Pestaña",
        "Parrafo - Ver",
        "Historia Clínica - Zip",
        "Cobros - Nuevo",
        "Cobros - Modificar",
        "Formularios - Firmar",
        "Pacientes - Nuevo",
        "Pacientes - Borrar",
        "Agenda - Borrar",
        "Maestro párrafos - Borrar",
        "Documento paciente - Borrar",
        "Documento visita - Borrar",
        "Documento emp/pro - Borrar",
        "Documento seguro - Borrar",
    };
    // Codes outside 1..kLogActionCount return an empty string instead of reading outside the
    // table, so 0 and 32 both give empty.
    if (code < 1 || code > kLogActionCount)
        return {};
    // The texts contain accented letters written as UTF-8, so they are decoded with fromUtf8.
    return QString::fromUtf8(texts[static_cast<std::size_t>(code - 1)]);
}

} // namespace pv
