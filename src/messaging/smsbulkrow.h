#pragma once

#include <QString>
#include <vector>

namespace pv {

// One message of a bulk send: to whom, what, and how it went.
struct SmsBulkRow {
    bool SWENVIAR = false;  // to be sent
    bool SWMOVILOK = false; // the mobile number passed the check
    QString NOMBRE;         // the patient as the appointment shows them
    QString MOVIL;          // normalised once checked
    QString TEXTO;
    QString RESPUESTA; // the gateway's answer
    int ESTADO = 0;    // 0 not sent yet, 1 sent, -1 refused
    int HISTORIA = 0;
    int IDVISITA = 0; // the appointment (APUNTES.ID)
};

using SmsBulkList = std::vector<SmsBulkRow>;

} // namespace pv
