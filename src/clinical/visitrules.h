#pragma once

#include "users/visittabpermissions.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace pv {

// The tabs of the visit screen in the order of the tab-rights text (MEDICOS.PERMISOS).
enum class VisitTab {
    Diario = 0,
    Visita,
    Informe,
    Diagnosticos,
    Servicios,
    Observaciones,
    Documentos,
    Formularios,
    HistoriaClinica
};

// Whether the rights show the tab, and any tab at all.
bool tabAllowed(const VisitTabPermissions& rights, VisitTab tab);
bool anyTabAllowed(const VisitTabPermissions& rights);

// The time elapsed from a visit to now as the patient's visit list shows it: "<n>a", "<n>m",
// "<n>d"; years and months empty when 0, days always given; a visit earlier today gives all
// three empty, a visit later than now (today included) "?" in all three.
struct Elapsed {
    QString years, months, days;
};
Elapsed elapsedSince(const QDateTime& visit, const QDateTime& now);

// An entry's text without its formats (RTF, or plain text as older rows hold it).
QString entryPlainText(const QByteArray& memo);
// An entry's text counts as empty when every line of it is blank after trimming.
bool isBlankText(const QString& plain);
// The one-line preview of an entry: the first 100 characters of its plain text, line feeds and
// carriage returns turned into spaces, each double space made one, trimmed.
QString previewText(const QString& plain);

// The audit labels: "Creada el dd/mm/yyyy a las hh:nn por <user>" and "Último cambio el ...";
// empty when the moment is unknown.
QString createdText(const QDateTime& when, const QString& userName);
QString modifiedText(const QDateTime& when, const QString& userName);
// The name shown for a user id: "Administrador" for -1, the name when known, otherwise
// "usuario desconocido (<id>)".
QString auditUserName(int user, const QString& knownName, bool known);

// What "Guardar" checks before anything is written, in its order.
struct VisitEntry {
    QDateTime fecha;
    int medico = 0;
    QString nombre, app1;
    QDate fnaci;
    int seguro = 0;
    QDate visitDate; // a birth after it is refused
};
// One line per failed rule (a birth date after the visit's is one), each ending in a line break ("\n"); empty
// when complete.
QString visitProblems(const VisitEntry& entry);
// "Los datos de la visita estan incompletos." + blank line + the problems.
QString incompleteVisitMessage(const QString& problems);

// The practice's security periods in days (0 = no restriction).
struct SecurityPeriods {
    int visitasBorrar = 0, visitasModificar = 0, obsModificar = 0, docBorrar = 0;
};
// What the security periods lock of a visit of `visitDate` seen on `today`; nothing for the
// administrator.
struct VisitLocks {
    bool noDelete = false, noModify = false, obsReadOnly = false, docsMayBeLocked = false;
    bool any() const { return noDelete || noModify || obsReadOnly || docsMayBeLocked; }
    // The panel's labels, in the order delete, modify, observations, documents.
    QStringList labels() const;
};
VisitLocks visitLocks(const SecurityPeriods& periods, const QDate& visitDate, const QDate& today,
                      bool administrator);

// The recent-patient list: `historia` put first, an earlier occurrence removed, at most 10.
QList<int> pushRecent(QList<int> recent, int historia);
inline constexpr int kRecentPatients = 10;

// Navigation texts.
// "Se ha(n) ocultado <n> visita(s) debido a la LOPD".
QString hiddenVisitsMessage(int hidden);
// "Está en la primera visita de este paciente." / "Está en la última visita de este paciente.";
// with only-mine the text ends " con <user name>." instead of ".".
QString patientEdgeMessage(bool first, bool onlyMine, const QString& userName);

// "Edad visita : " + the age at the visit (empty age when either date is missing).
QString ageAtVisitText(const QDate& birth, const QDate& visitDate);

// The status bar's first panel: "Visita nº <id>" + three spaces + the date "dd/mm/yyyy" (date
// only when the visit has one); empty for no visit (id 0).
QString visitPanelText(int id, const QDateTime& fecha);
// The insurer panel: the insurer's name, then a space and the rate's name when the rate is not 0.
QString insurerPanelText(const QString& insurer, int rate, const QString& rateName);

// What Ctrl+F, Ctrl+H and Ctrl+G put at the caret of the observations: the long date
// ("lunes, 14 de diciembre de 2026"), the time "hh:nn", or both, each followed by a space.
QString notesStamp(bool date, bool time, const QDateTime& now);

// The hint every command that needs a visit gives when there is none.
QString newVisitHint();

} // namespace pv
