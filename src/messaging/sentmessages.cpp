/*
 * Reads the SMS and e-mail logs through the data module's reading connection and turns each row
 * into a plain struct, trimming texts and making NULL dates invalid. Filter values and date bounds
 * go in as parameters; column names come from fixed literals. It also builds the statement the SMS
 * log window runs, and formats the origin and e-mail content the lists show.
 */
#include "messaging/sentmessages.h"

#include "common/tsortcol.h"
#include "db/datamod.h"
#include "platform/codec/cp1252.h"
#include "platform/fb/fieldvalue.h"
#include "platform/fb/query.h"

#include <QRegularExpression>
#include <QStringList>

namespace pv {

namespace {

QString text(const QVariant& v) {
    return fb::value::toString(v).trimmed();
}

QDateTime moment(const QVariant& v) {
    return fb::value::isNull(v) ? QDateTime() : fb::value::toDateTime(v);
}

} // namespace

SentMessages::SentMessages(Tdm& dm) : dm_(dm) {}

std::vector<SentSms> SentMessages::sms(const SmsFilter& filter) {
    QStringList conditions;
    std::vector<QVariant> params;
    if (!filter.tipo.isEmpty()) {
        // STARTING WITH is a prefix match, so "AG" takes both AG1 and AGM.
        conditions << QStringLiteral("tipo starting with ?");
        params.push_back(filter.tipo);
    }
    for (const auto& [column, id] :
         {std::pair{"idtipo1", filter.idtipo1}, {"idtipo2", filter.idtipo2}, {"idtipo3", filter.idtipo3}}) {
        // A 0 id adds neither a condition nor a parameter, so the ? marks and the values stay
        // paired in order.
        if (id == 0)
            continue;
        conditions << QLatin1String(column) + QStringLiteral("=?");
        params.push_back(id);
    }
    QString sql = QStringLiteral("select fecha, movil, remitente, texto, resultado from smslog");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    sql += QStringLiteral(" order by id desc");
    std::vector<SentSms> out;
    for (const auto& r : fb::queryRows(dm_.reading(), sql, params))
        out.push_back({moment(r.at(0)), text(r.at(1)), text(r.at(2)), text(r.at(3)), text(r.at(4))});
    return out;
}

std::vector<SentEmail> SentMessages::emailsOfAppointment(int appointment) {
    std::vector<SentEmail> out;
    for (const auto& r : fb::queryRows(
             dm_.reading(),
             QStringLiteral(
                 "select fecha, emailto, log, emailtxt from emaillog where idapunte=? order by fecha desc"),
             {appointment}))
        out.push_back({moment(r.at(0)), text(r.at(1)), cp1252::decode(fb::value::toBytes(r.at(2))),
                       cp1252::decode(fb::value::toBytes(r.at(3)))});
    return out;
}

int SentMessages::smsCountBetween(const QDate& from, const QDate& to) {
    return static_cast<int>(fb::value::toInt64(fb::queryValue(
        dm_.reading(), QStringLiteral("select count(*) from smslog where fecha>=? and fecha<?"),
        {from.startOfDay(), to.addDays(1).startOfDay()})));
}

SmsLogQuery smsLogQuery(const QDate& from, const QDate& to, const TSortCol& sort) {
    // The last day whole: up to the start of the next one.
    SmsLogQuery q;
    q.sql = QStringLiteral("select * from smslog where fecha>=:DESDE and fecha<:HASTA");
    q.params[QStringLiteral("DESDE")] = from.startOfDay();
    q.params[QStringLiteral("HASTA")] = to.addDays(1).startOfDay();
    const QString order = sort.SortSql();
    if (order.isEmpty())
        q.sql += QStringLiteral(" order by fecha");
    else
        q.sql += order + (sort.ColActiva.compare(QStringLiteral("FECHA"), Qt::CaseInsensitive) == 0
                              ? QString()
                              : QStringLiteral(",fecha"));
    return q;
}

QString smsOrigin(const QString& tipo, int idtipo1, int idtipo2) {
    const QString kind = tipo.trimmed();
    // Trimmed first, so a padded value such as "AG1 " still matches.
    if (kind == u"AG1")
        return QStringLiteral("Enviado desde la agenda (individual)");
    if (kind == u"AGM")
        return QStringLiteral("Enviado desde la agenda (colectivo)");
    if (kind == u"HIS")
        return QStringLiteral("Enviado desde la historia nº ") + QString::number(idtipo1);
    if (kind == u"VIS")
        return QStringLiteral("Enviado desde la visita ") + QString::number(idtipo2);
    if (kind == u"SMS")
        return QStringLiteral("Enviado desde el menú");
    return QStringLiteral("???");
}

QString emailContentHtml(const QString& content) {
    // Static, so the pattern is compiled once; the $ signs are escaped so they match literally.
    static const QRegularExpression lineBreak(QStringLiteral("\\$\\$SALTOLINEA\\$\\$"),
                                              QRegularExpression::CaseInsensitiveOption);
    return QString(content).replace(lineBreak, QStringLiteral("<br>"));
}

} // namespace pv
