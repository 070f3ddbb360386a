/*
 * Turns the viewer's filter into a parameterised query over the log table, and reads the list of
 * users from the main database. Every typed value goes in as a named parameter. Only the action
 * codes, taken from the fixed range 1..kLogActionCount, are written into the SQL text.
 */
#include "log/logsearch.h"

#include "log/logactions.h"
#include "platform/fb/fieldvalue.h"
#include "platform/fb/query.h"

#include <QDateTime>
#include <limits>

namespace pv {

std::optional<LogQuery> buildLogQuery(const LogFilter& filter) {
    LogQuery q;
    q.sql = QStringLiteral("select * from tabla where fecha between :DESDE and :HASTA");
    // The range covers whole days, from midnight of the first day to 23:59:59.999 of the last, so
    // equal dates search a single day.
    q.params[QStringLiteral("DESDE")] = filter.from.startOfDay();
    q.params[QStringLiteral("HASTA")] = QDateTime(filter.to, QTime(23, 59, 59, 999));
    // 0 adds no condition. -1, the administrator, is bound like any other id.
    if (filter.user != 0) {
        q.sql += QStringLiteral(" and usuario=:USUARIO");
        q.params[QStringLiteral("USUARIO")] = filter.user;
    }
    const QString ip = filter.ip.trimmed();
    if (!ip.isEmpty()) {
        bool isNumber = false;
        const int number = ip.toInt(&isNumber);
        // The old column is a small integer; a larger number cannot be in it.
        if (isNumber && number >= std::numeric_limits<qint16>::min() &&
            number <= std::numeric_limits<qint16>::max()) {
            q.sql += QStringLiteral(" and ip=:IP");
            q.params[QStringLiteral("IP")] = number;
        } else {
            q.sql += QStringLiteral(" and ip4=:IP4");
            q.params[QStringLiteral("IP4")] = ip;
        }
    }
    if (!filter.pc.trimmed().isEmpty()) {
        q.sql += QStringLiteral(" and pc=:PC");
        q.params[QStringLiteral("PC")] = filter.pc.trimmed();
    }
    QStringList codes;
    // Walking the known range rather than the set keeps the codes ascending and drops any code
    // outside 1..kLogActionCount.
    for (int code = 1; code <= kLogActionCount; ++code)
        if (filter.processes.contains(code))
            codes << QString::number(code);
    // With no valid code there is no in-list to build, so the caller gets nullopt.
    if (codes.isEmpty())
        return std::nullopt;
    q.sql += QStringLiteral(" and accion in (") + codes.join(u',') + u')';
    // Parameters are numbered only over non-blank texts, so blank, "x", blank gives the single
    // parameter TEXTO1. Texts are bound untrimmed, so their spaces are part of the search.
    int n = 0;
    for (const QString& text : filter.contains) {
        if (text.trimmed().isEmpty())
            continue;
        const QString name = QStringLiteral("TEXTO%1").arg(++n);
        q.sql += QStringLiteral(" and comentario containing :") + name;
        q.params[name] = text;
    }
    return q;
}

std::vector<LogUser> logUsers(fb::Transaction& reading) {
    std::vector<LogUser> users;
    // Rows come ordered by name, which is the order the viewer's user list shows them in.
    for (const auto& row :
         fb::queryRows(reading, QStringLiteral("select id, nombre, tipo<>'G' from medicos order by nombre")))
        users.push_back({static_cast<int>(fb::value::toInt64(row.at(0))), fb::value::toString(row.at(1)),
                         row.at(2).toBool()});
    return users;
}

} // namespace pv
