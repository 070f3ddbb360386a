#pragma once

#include "clinical/visitrules.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace pv {

// The waiting time of a patient in the visit diary: only for a visit of today not seen ('S') whose
// moment has passed; "h:mm" from one whole hour on, "mm" below it, empty under a minute.
QString waitingTime(const QDateTime& visit, const QString& visto, const QDateTime& now);

// The tab a double click on the diary opens by default ("DobleClic", 0..6: Visita, Informe,
// Servicios, Observaciones, Documentos, Formularios, Historia Clínica); a value out of range
// counts as 0.
VisitTab doubleClickDefaultTab(int setting);
// The name the diary's messages give a tab.
QString diaryTabName(VisitTab tab);

// Where in a diary row a double click fell: a column that leads to a tab of its own or any other.
enum class DiaryCell { Other, Invoices, PatientNotes, VisitNotes, Documents };

// The tab a double click opens: the cell's own tab, else the default one, each only when the user
// may see it. Nothing when neither may be seen; `refused` then names the default tab.
struct DiaryTarget {
    std::optional<VisitTab> tab;
    QString refused;
};
DiaryTarget diaryDoubleClickTarget(DiaryCell cell, int setting, const std::function<bool(VisitTab)>& visible);

// "No tiene acceso a la pestaña ..." with the way to choose another default tab.
QString noDiaryTabMessage(const QString& tabName);

// The patient as the diary shows him: masked once he asked for the cancellation of his data.
QString diaryPatientName(const QString& appnom, const QString& lopdno);
inline const QString kCancelledPatientName = QStringLiteral("CANCELACION LOPD SOLICITADA");

// What the user typed as a visit number: the number, or nothing when it is not one.
std::optional<int> typedVisitNumber(const QString& typed);

} // namespace pv
