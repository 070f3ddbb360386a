/*
 * Inserts one agendas row with only id bound as a parameter: dia1 to dia7 are set to 0 and the
 * fourteen slot columns to '30', 22 columns in all.
 */
#include "db/agendarows.h"

#include "platform/fb/query.h"

#include <QStringList>

namespace pv {

void SqlNuevaAgenda(fb::Transaction& writer, int id) {
    QStringList columns{QStringLiteral("id")};
    QStringList values{QStringLiteral("?")};
    for (int day = 1; day <= 7; ++day) {
        columns << QStringLiteral("dia%1").arg(day);
        values << QStringLiteral("0");
    }
    for (const char* half : {"mint", "tint"}) {
        for (int day = 1; day <= 7; ++day) {
            // Slot columns are named day then half, e.g. "d3tint" for day 3 of "tint".
            columns << QStringLiteral("d%1%2").arg(day).arg(QLatin1String(half));
            values << QStringLiteral("'30'");
        }
    }
    fb::execute(
        writer,
        QStringLiteral("insert into agendas (%1) values (%2)").arg(columns.join(u','), values.join(u',')),
        {id});
}

} // namespace pv
