#pragma once

#include "platform/report/reporttemplate.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace pv {

namespace fb {
class Transaction;
}
namespace report {
class MemoryTable;
}

// "Visitas pendientes de facturar": which visits, and which kinds of them, the listing shows.
struct PendingVisitsFilter {
    int medico = 0; // 0: "TODOS"
    int seguro = 0; // 0: "TODOS"
    QDate from;
    QDate to;
    bool withoutServices = false; // "Visitas sin ningún servicio"
    bool notInvoiced = false;     // "Visitas con servicios sin facturar"
    bool corrected = false;       // "Visitas con servicios facturados pero rectificados"
    bool groupByInsurer = false;  // "Agrupar el listado por": "Seguro"; otherwise "Médico"
};

// One visit of the listing: its group (practitioner or insurer) and the other name, its date and
// number, the patient's name and why it is listed.
struct PendingVisitRow {
    QString groupName;
    QString otherName;
    QDateTime fecha;
    int visit = 0;
    QString patient;
    QString kind;
};

// The defaults of the window: every practitioner and insurer, the current year.
PendingVisitsFilter defaultPendingVisitsFilter(const QDate& today);

// The visits of the filter classified, first match wins: "Sin ningun servicio" (no service line),
// "Servicios sin facturar" (a pending line), "Servicios rectificados" (invoiced lines, none of them
// on an ordinary invoice). Ordered by group name and visit. One query reads every visit with its
// counts; `progress` hears (done, total) as the visits are gone through. Patients whose data were
// cancelled show as such to anyone but the administrator.
std::vector<PendingVisitRow> pendingVisits(fb::Transaction& reading, const PendingVisitsFilter& filter,
                                           const std::function<void(int, int)>& progress = {});

// The report: its layout, its rows ("Visitas"), and its title "Del dd/mm/yyyy hasta dd/mm/yyyy".
report::ReportTemplate pendingVisitsTemplate();
std::unique_ptr<report::MemoryTable> pendingVisitsReportRows(const std::vector<PendingVisitRow>& rows);
QString pendingVisitsTitle(const PendingVisitsFilter& filter);
// "Seguro" when grouped by practitioner, "Médico" when grouped by insurer.
QString pendingVisitsOtherCaption(const PendingVisitsFilter& filter);

} // namespace pv
