/*
 * Builds the pending-visits listing. One query reads every visit in the filter's date range,
 * optionally narrowed to one medico and one seguro, together with three counts of its fralin
 * lines. Each visit is classified by the first ticked kind it matches, and the rows are ordered by
 * group name and then visit number. pendingVisitsReportRows turns those rows into a
 * report::MemoryTable whose column names are the fields that pendingVisitsTemplate lays out. The
 * title and the caption of the other column are derived from the same filter.
 */
#include "billing/pendingvisits.h"

#include "billing/listingtemplate.h"
#include "patients/patientrules.h"
#include "platform/fb/fieldvalue.h"
#include "platform/fb/query.h"
#include "platform/fb/transaction.h"
#include "platform/report/reportdata.h"

#include <algorithm>

namespace pv {

// Runs from 1 January to 31 December of today's year. medico and seguro stay 0 and every kind flag
// stays false, so pendingVisits lists nothing until a kind is ticked.
PendingVisitsFilter defaultPendingVisitsFilter(const QDate& today) {
    PendingVisitsFilter filter;
    filter.from = QDate(today.year(), 1, 1);
    filter.to = QDate(today.year(), 12, 31);
    return filter;
}

std::vector<PendingVisitRow> pendingVisits(fb::Transaction& reading, const PendingVisitsFilter& filter,
                                           const std::function<void(int, int)>& progress) {
    std::vector<PendingVisitRow> rows;
    // With no kind ticked no visit could match, so the query is skipped and the empty vector is
    // returned.
    if (!filter.withoutServices && !filter.notInvoiced && !filter.corrected)
        return rows;
    // The whole last day: up to the start of the next one.
    QString where = QStringLiteral(" where v.fecha >= ? and v.fecha < ?");
    // The range is half-open. With `to` set to day D the upper bound is D+1 at 00:00, so a visit
    // at 23:59 on D is in and one at midnight after it is out.
    std::vector<QVariant> params = {QDateTime(filter.from, QTime(0, 0)),
                                    QDateTime(filter.to.addDays(1), QTime(0, 0))};
    // 0 adds no condition. Parameters are pushed in placeholder order: from, to, then medico and
    // seguro when present.
    if (filter.medico != 0) {
        where += QStringLiteral(" and v.medico=?");
        params.push_back(filter.medico);
    }
    if (filter.seguro != 0) {
        where += QStringLiteral(" and v.seguro=?");
        params.push_back(filter.seguro);
    }
    // Columns by position: 0 id, 1 fecha, 2 m.nombre, 3 s.nombre, 4 p.appnom, 5 p.lopdno, 6 every
    // fralin line of the visit, 7 its lines with idfra=0, 8 its lines on a fracab row with
    // rect='N'. The left joins keep a visit whose practitioner, insurer or patient row is missing,
    // with nulls in those columns.
    const auto visits = fb::queryRows(
        reading,
        QStringLiteral(
            "select v.id, v.fecha, m.nombre, s.nombre, p.appnom, p.lopdno, "
            "(select count(*) from fralin l where l.idvisita=v.id), "
            "(select count(*) from fralin l where l.idvisita=v.id and l.idfra=0), "
            "(select count(*) from fralin l join fracab f on l.idfra=f.id "
            "where l.idvisita=v.id and f.rect='N') "
            "from visitas v left join medicos m on m.id=v.medico left join seguros s on s.id=v.seguro "
            "left join pacientes p on p.historia=v.historia") +
            where,
        params);
    const int total = static_cast<int>(visits.size());
    int done = 0;
    for (const auto& v : visits) {
        // Every visit read is counted, including those skipped below, so done ends equal to total.
        if (progress)
            progress(++done, total);
        const qint64 lines = v[6].toLongLong();
        const qint64 pending = v[7].toLongLong();
        const qint64 onOrdinaryInvoices = v[8].toLongLong();
        QString kind;
        // Order sets precedence. For example, with lines=3 and pending=1 the visit is "Servicios
        // sin facturar" when notInvoiced is ticked. Without it, the visit falls to the third test:
        // lines-pending=2 lines have a non-zero idfra, and if none of them is on an rect='N'
        // invoice it is "Servicios rectificados". A visit matching no ticked kind is left out.
        if (filter.withoutServices && lines == 0)
            kind = QStringLiteral("Sin ningun servicio");
        else if (filter.notInvoiced && pending > 0)
            kind = QStringLiteral("Servicios sin facturar");
        else if (filter.corrected && lines - pending > 0 && onOrdinaryInvoices == 0)
            kind = QStringLiteral("Servicios rectificados");
        else
            continue;
        const QString practitioner = fb::value::toString(v[2]);
        const QString insurer = fb::value::toString(v[3]);
        // A missing or null appnom, which is what the left join gives when no pacientes row has
        // the visit's historia, shows as "No encontrado." rather than blank.
        QString patient =
            v[4].isValid() && !v[4].isNull() ? fb::value::toString(v[4]) : QStringLiteral("No encontrado.");
        // The trimmed lopdno decides. When patientHiddenFromUser holds, kCancelledName replaces
        // whatever name was found, including "No encontrado.".
        if (patientHiddenFromUser(fb::value::toString(v[5]).trimmed()))
            patient = kCancelledName;
        // groupByInsurer swaps the two names: the insurer becomes groupName and the practitioner
        // otherName, and the reverse otherwise.
        rows.push_back({filter.groupByInsurer ? insurer : practitioner,
                        filter.groupByInsurer ? practitioner : insurer, v[1].toDateTime(), v[0].toInt(),
                        patient, kind});
    }
    // Sorting happens here because the group key is only known after the swap above. Visits 12 and
    // 7 of the same group list 7 first. QString's < compares code units, not by locale.
    std::stable_sort(rows.begin(), rows.end(), [](const PendingVisitRow& a, const PendingVisitRow& b) {
        return a.groupName != b.groupName ? a.groupName < b.groupName : a.visit < b.visit;
    });
    return rows;
}

// Both bounds are the filter's own days in dd/MM/yyyy, the inclusive range the user chose.
QString pendingVisitsTitle(const PendingVisitsFilter& filter) {
    return QStringLiteral("Del ") + filter.from.toString(QStringLiteral("dd/MM/yyyy")) +
           QStringLiteral(" hasta ") + filter.to.toString(QStringLiteral("dd/MM/yyyy"));
}

// Caption of the OTRO column, which holds whichever of the two names is not the group.
QString pendingVisitsOtherCaption(const PendingVisitsFilter& filter) {
    return filter.groupByInsurer ? QStringLiteral("Médico") : QStringLiteral("Seguro");
}

// The column names must match the field names that pendingVisitsTemplate refers to. GRUPO is the
// one it groups by rather than lists.
std::unique_ptr<report::MemoryTable> pendingVisitsReportRows(const std::vector<PendingVisitRow>& rows) {
    const QStringList columns = {QStringLiteral("GRUPO"),    QStringLiteral("OTRO"),
                                 QStringLiteral("FECHA"),    QStringLiteral("VISITA"),
                                 QStringLiteral("PACIENTE"), QStringLiteral("TIPO")};
    auto table = std::make_unique<report::MemoryTable>(columns);
    for (const PendingVisitRow& row : rows) {
        const int r = table->append();
        table->setValue(r, QStringLiteral("GRUPO"), row.groupName);
        table->setValue(r, QStringLiteral("OTRO"), row.otherName);
        // Only the date part is printed; the visit's time is dropped.
        table->setValue(r, QStringLiteral("FECHA"), row.fecha.date().toString(QStringLiteral("dd/MM/yyyy")));
        table->setValue(r, QStringLiteral("VISITA"), row.visit);
        table->setValue(r, QStringLiteral("PACIENTE"), row.patient);
        table->setValue(r, QStringLiteral("TIPO"), row.kind);
    }
    return table;
}

// Each column entry gives the table column, its heading, a position and a width. Each position is
// the previous one plus its width (4+46=50, 50+22=72, 72+18=90, 90+62=152). The last argument
// names GRUPO as the grouping column.
report::ReportTemplate pendingVisitsTemplate() {
    return columnListingTemplate(QStringLiteral("Visitas pendientes de facturar"), QStringLiteral("Visitas"),
                                 {{"OTRO", "[otronom]", 4, 46},
                                  {"FECHA", "Fecha", 50, 22},
                                  {"VISITA", "Visita", 72, 18},
                                  {"PACIENTE", "Paciente", 90, 62},
                                  {"TIPO", "Situación", 152, 0}},
                                 {QStringLiteral("Visitas pendientes de facturar"), QStringLiteral("[texto]"),
                                  QStringLiteral("GRUPO")});
}

} // namespace pv
