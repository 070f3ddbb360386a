#pragma once

#include <QString>

namespace pv {

// The action codes of the activity log; a code is its position in the list of process texts.
enum LogAction : int {
    LogLogin = 1,
    LogLogout = 2,
    LogLoginIncorrecto = 3,
    LogHistoriaClinicaVer = 4,
    LogHistoriaClinicaImprimir = 5,
    LogInformePestana = 6,
    LogInformeVer = 7,
    LogInformeImprimir = 8,
    LogFormulariosImprimir = 9,
    LogVisitaBorrar = 10,
    LogCopiaDeSeguridad = 11,
    LogFacturaEmitida = 12,
    LogFacturaRectificada = 13,
    LogInformeZip = 14,
    LogParrafoBorrar = 15,
    LogParrafoImprimir = 16,
    LogHistoriaRectificar = 17,
    LogHistoriaClinicaPestana = 18,
    LogParrafoVer = 19,
    LogHistoriaClinicaZip = 20,
    LogCobrosNuevo = 21,
    LogCobrosModificar = 22,
    LogFormulariosFirmar = 23,
    LogPacientesNuevo = 24,
    LogPacientesBorrar = 25,
    LogAgendaBorrar = 26,
    LogMaestroParrafosBorrar = 27,
    LogDocumentoPacienteBorrar = 28,
    LogDocumentoVisitaBorrar = 29,
    LogDocumentoEmpProBorrar = 30,
    LogDocumentoSeguroBorrar = 31,
};

constexpr int kLogActionCount = 31;

// The process text the viewer shows for a code; empty outside 1..31.
QString processText(int code);

} // namespace pv
