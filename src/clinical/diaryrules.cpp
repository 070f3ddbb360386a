/*
 * Holds the visit diary's rules: the waiting-time text, the tab a double click opens, the message
 * when that tab is refused, the masked patient name and the parsing of a typed visit number. Tab
 * visibility comes in as a callback, so the choice of tab depends only on its arguments.
 */
#include "clinical/diaryrules.h"

#include "config/runstate.h"

namespace pv {

// The result is empty for an invalid moment, another day, a seen visit or a moment not yet
// reached. For example, a visit at 9:15 viewed at 10:20 gives 65 minutes, shown as "1:05"; viewed
// at 9:45 it gives "30"; viewed at 9:15:40 it gives 0 minutes, so the text is empty.
QString waitingTime(const QDateTime& visit, const QString& visto, const QDateTime& now) {
    if (!visit.isValid() || visit.date() != now.date() || visto.trimmed() == QLatin1String("S") ||
        visit >= now)
        return {};
    const qint64 minutes = visit.secsTo(now) / 60;
    if (minutes < 1)
        return {};
    // Minutes are always padded to two digits but hours are not, so 125 minutes gives "2:05".
    const QString mm = QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return minutes >= 60 ? QStringLiteral("%1:%2").arg(minutes / 60).arg(mm) : mm;
}

// The array order is the meaning of the setting values 0..6, so Diario and Diagnosticos can never
// be the default tab.
VisitTab doubleClickDefaultTab(int setting) {
    static const VisitTab tabs[] = {VisitTab::Visita,         VisitTab::Informe,    VisitTab::Servicios,
                                    VisitTab::Observaciones,  VisitTab::Documentos, VisitTab::Formularios,
                                    VisitTab::HistoriaClinica};
    return setting >= 0 && setting < 7 ? tabs[setting] : VisitTab::Visita;
}

QString diaryTabName(VisitTab tab) {
    switch (tab) {
    case VisitTab::Visita:
        return QStringLiteral("Visita");
    case VisitTab::Informe:
        return QStringLiteral("Informe");
    case VisitTab::Servicios:
        return QStringLiteral("Servicios");
    case VisitTab::Observaciones:
        return QStringLiteral("Observaciones");
    case VisitTab::Documentos:
        return QStringLiteral("Documentos");
    case VisitTab::Formularios:
        return QStringLiteral("Formularios");
    case VisitTab::HistoriaClinica:
        return QStringLiteral("Historia Clínica");
    case VisitTab::Diario:
        return QStringLiteral("Diario de visitas");
    case VisitTab::Diagnosticos:
        return QStringLiteral("Diagnósticos");
    }
    return {};
}

// For example, a double click on the invoices cell with setting 4 tries Servicios first, then
// Documentos. When neither may be seen, the result has no tab and refused is "Documentos".
DiaryTarget diaryDoubleClickTarget(DiaryCell cell, int setting,
                                   const std::function<bool(VisitTab)>& visible) {
    const VisitTab fallback = doubleClickDefaultTab(setting);
    VisitTab wanted = fallback;
    switch (cell) {
    case DiaryCell::Invoices:
        wanted = VisitTab::Servicios;
        break;
    case DiaryCell::PatientNotes:
    case DiaryCell::VisitNotes:
        wanted = VisitTab::Observaciones;
        break;
    case DiaryCell::Documents:
        wanted = VisitTab::Documentos;
        break;
    case DiaryCell::Other:
        break;
    }
    // When the cell leads to no tab of its own, wanted equals fallback, and visible is asked about
    // the same tab twice.
    if (visible(wanted))
        return {wanted, {}};
    if (visible(fallback))
        return {fallback, {}};
    return {std::nullopt, diaryTabName(fallback)};
}

QString noDiaryTabMessage(const QString& tabName) {
    return QStringLiteral("No tiene acceso a la pestaña ") + tabName + blankLine() +
           QStringLiteral("Puede cambiar la pestaña predeterminada a la que se accede cuando se") +
           lineBreak() + QStringLiteral("hace un doble clic en una visita del diario en el menú") +
           blankLine() + QStringLiteral("Configuración -> Configuración -> Local -> Diario de Visitas") +
           blankLine() +
           QStringLiteral("Si no tiene acceso a esa opción del menú consulte con el Administrador");
}

// Only an "S" (surrounding spaces ignored) masks the name.
QString diaryPatientName(const QString& appnom, const QString& lopdno) {
    return lopdno.trimmed() == QLatin1String("S") ? kCancelledPatientName : appnom;
}

// Empty text, non-numeric text and numbers outside the int range give nothing; zero and negative
// numbers are returned as numbers.
std::optional<int> typedVisitNumber(const QString& typed) {
    bool ok = false;
    const int n = typed.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace pv
