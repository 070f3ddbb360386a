#include "billing/pendingvisits.h"

#include "patients/patientrules.h"
#include "platform/fb/query.h"
#include "platform/fb/transaction.h"
#include "platform/report/reportdata.h"

#include <algorithm>

namespace pv {

namespace {

QString text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

QString reportField(const char* name) {
    return QStringLiteral("[Visitas.\"%1\"]").arg(QLatin1String(name));
}

} // namespace

PendingVisitsFilter defaultPendingVisitsFilter(const QDate& today) {
    PendingVisitsFilter filter;
    filter.from = QDate(today.year(), 1, 1);
    filter.to = QDate(today.year(), 12, 31);
    return filter;
}

std::vector<PendingVisitRow> pendingVisits(fb::Transaction& reading, const PendingVisitsFilter& filter,
                                           const std::function<void(int, int)>& progress) {
    std::vector<PendingVisitRow> rows;
    if (!filter.withoutServices && !filter.notInvoiced && !filter.corrected)
        return rows;
    // The whole last day: up to the start of the next one.
    QString where = QStringLiteral(" where v.fecha >= ? and v.fecha < ?");
    std::vector<QVariant> params = {QDateTime(filter.from, QTime(0, 0)),
                                    QDateTime(filter.to.addDays(1), QTime(0, 0))};
    if (filter.medico != 0) {
        where += QStringLiteral(" and v.medico=?");
        params.push_back(filter.medico);
    }
    if (filter.seguro != 0) {
        where += QStringLiteral(" and v.seguro=?");
        params.push_back(filter.seguro);
    }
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
        if (progress)
            progress(++done, total);
        const qint64 lines = v[6].toLongLong();
        const qint64 pending = v[7].toLongLong();
        const qint64 onOrdinaryInvoices = v[8].toLongLong();
        QString kind;
        if (filter.withoutServices && lines == 0)
            kind = QStringLiteral("Sin ningun servicio");
        else if (filter.notInvoiced && pending > 0)
            kind = QStringLiteral("Servicios sin facturar");
        else if (filter.corrected && lines - pending > 0 && onOrdinaryInvoices == 0)
            kind = QStringLiteral("Servicios rectificados");
        else
            continue;
        const QString practitioner = text(v[2]);
        const QString insurer = text(v[3]);
        QString patient = v[4].isValid() && !v[4].isNull() ? text(v[4]) : QStringLiteral("No encontrado.");
        if (patientHiddenFromUser(text(v[5]).trimmed()))
            patient = kCancelledName;
        rows.push_back({filter.groupByInsurer ? insurer : practitioner,
                        filter.groupByInsurer ? practitioner : insurer, v[1].toDateTime(), v[0].toInt(),
                        patient, kind});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const PendingVisitRow& a, const PendingVisitRow& b) {
        return a.groupName != b.groupName ? a.groupName < b.groupName : a.visit < b.visit;
    });
    return rows;
}

QString pendingVisitsTitle(const PendingVisitsFilter& filter) {
    return QStringLiteral("Del ") + filter.from.toString(QStringLiteral("dd/MM/yyyy")) +
           QStringLiteral(" hasta ") + filter.to.toString(QStringLiteral("dd/MM/yyyy"));
}

QString pendingVisitsOtherCaption(const PendingVisitsFilter& filter) {
    return filter.groupByInsurer ? QStringLiteral("Médico") : QStringLiteral("Seguro");
}

std::unique_ptr<report::MemoryTable> pendingVisitsReportRows(const std::vector<PendingVisitRow>& rows) {
    const QStringList columns = {QStringLiteral("GRUPO"),    QStringLiteral("OTRO"),
                                 QStringLiteral("FECHA"),    QStringLiteral("VISITA"),
                                 QStringLiteral("PACIENTE"), QStringLiteral("TIPO")};
    auto table = std::make_unique<report::MemoryTable>(columns);
    for (const PendingVisitRow& row : rows) {
        const int r = table->append();
        table->setValue(r, QStringLiteral("GRUPO"), row.groupName);
        table->setValue(r, QStringLiteral("OTRO"), row.otherName);
        table->setValue(r, QStringLiteral("FECHA"), row.fecha.date().toString(QStringLiteral("dd/MM/yyyy")));
        table->setValue(r, QStringLiteral("VISITA"), row.visit);
        table->setValue(r, QStringLiteral("PACIENTE"), row.patient);
        table->setValue(r, QStringLiteral("TIPO"), row.kind);
    }
    return table;
}

report::ReportTemplate pendingVisitsTemplate() {
    using report::Band;
    using report::BandType;
    using report::makeObject;
    using report::ObjectType;
    using report::ReportObject;
    using report::textLine;

    report::TemplatePage page;
    const double width = page.setup.width - page.setup.left - page.setup.right;
    struct Column {
        const char* field;
        const char* caption;
        double x;
        double w;
    };
    const Column columns[] = {{"OTRO", "[otronom]", 4, 46},
                              {"FECHA", "Fecha", 50, 22},
                              {"VISITA", "Visita", 72, 18},
                              {"PACIENTE", "Paciente", 90, 62},
                              {"TIPO", "Situación", 152, width - 152}};

    Band header;
    header.type = BandType::PageHeader;
    header.name = QStringLiteral("Cabecera");
    header.height = 30;
    header.objects.push_back(
        textLine(QStringLiteral("Consulta"), QRectF(0, 0, width, 6), QStringLiteral("[nomreg]"), 10));
    header.objects.push_back(textLine(QStringLiteral("Titulo"), QRectF(0, 7, width, 8),
                                      QStringLiteral("Visitas pendientes de facturar"), 13, true));
    header.objects.push_back(
        textLine(QStringLiteral("Periodo"), QRectF(0, 16, width, 6), QStringLiteral("[texto]"), 10));
    for (const Column& c : columns)
        header.objects.push_back(textLine(QStringLiteral("T") + QLatin1String(c.field),
                                          QRectF(c.x, 23, c.w - 1, 5), QString::fromUtf8(c.caption), 9,
                                          true));
    header.objects.push_back(makeObject(ObjectType::Line, QStringLiteral("Raya"), QRectF(0, 29, width, 0)));

    Band group;
    group.type = BandType::GroupHeader;
    group.name = QStringLiteral("Grupo");
    group.condition = reportField("GRUPO");
    group.height = 8;
    group.objects.push_back(
        textLine(QStringLiteral("GRUPO"), QRectF(0, 2, width, 5), reportField("GRUPO"), 10, true));

    Band rows;
    rows.type = BandType::MasterData;
    rows.name = QStringLiteral("Visitas");
    rows.dataSet = QStringLiteral("Visitas");
    rows.height = 5.5;
    for (const Column& c : columns) {
        ReportObject cell =
            textLine(QLatin1String(c.field), QRectF(c.x, 0.5, c.w - 1, 4.5), reportField(c.field), 9);
        cell.wordWrap = false;
        rows.objects.push_back(cell);
    }

    Band footer;
    footer.type = BandType::PageFooter;
    footer.name = QStringLiteral("Pie");
    footer.height = 8;
    footer.objects.push_back(makeObject(ObjectType::Line, QStringLiteral("RayaPie"), QRectF(0, 1, width, 0)));
    footer.objects.push_back(textLine(QStringLiteral("Paginas"), QRectF(0, 2, width / 2, 5),
                                      QStringLiteral("[Page] / [TotalPages]"), 8));

    page.bands = {header, group, rows, footer};
    report::ReportTemplate tpl;
    tpl.name = QStringLiteral("Visitas pendientes de facturar");
    tpl.pages.push_back(page);
    return tpl;
}

} // namespace pv
