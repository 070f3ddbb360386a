#include "messaging/sentmessages.h"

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
        conditions << QStringLiteral("tipo starting with ?");
        params.push_back(filter.tipo);
    }
    for (const auto& [column, id] :
         {std::pair{"idtipo1", filter.idtipo1}, {"idtipo2", filter.idtipo2}, {"idtipo3", filter.idtipo3}}) {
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

QString emailContentHtml(const QString& content) {
    static const QRegularExpression lineBreak(QStringLiteral("\\$\\$SALTOLINEA\\$\\$"),
                                              QRegularExpression::CaseInsensitiveOption);
    return QString(content).replace(lineBreak, QStringLiteral("<br>"));
}

} // namespace pv
