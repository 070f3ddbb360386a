#pragma once

#include "db/agendarows.h"
#include "platform/fb/attachment.h"
#include "platform/fb/credentials.h"
#include "platform/fb/fieldvalue.h"
#include "platform/fb/query.h"
#include "platform/fb/unitofwork.h"

#include <QTime>

namespace pvtest {

// "09:30" as a time.
inline QTime hm(const char* text) {
    return QTime::fromString(QLatin1String(text), QStringLiteral("HH:mm"));
}

// A user of the practice written in the caller's unit of work, with its agenda unless it is office
// staff ("A"); its number.
inline int addAgendaOwner(pv::fb::Transaction& writer, const QString& name,
                          const QString& kind = QStringLiteral("M"),
                          const QVariant& sinagenda = QStringLiteral("N"),
                          const QString& active = QStringLiteral("S")) {
    const int id = static_cast<int>(pv::fb::value::toInt64(
        pv::fb::queryValue(writer, QStringLiteral("select gen_id(idmedico,1) from rdb$database"))));
    pv::fb::execute(
        writer,
        QStringLiteral("insert into medicos (id, nombre, tipo, activo, sinagenda) values (?, ?, ?, ?, ?)"),
        {id, name, kind, active, sinagenda});
    if (kind != u"A")
        pv::SqlNuevaAgenda(writer, id);
    return id;
}

// The same, committed at once in a database as a third workstation would.
inline int addAgendaOwner(const QString& database, const pv::fb::Credentials& credentials,
                          const QString& name, const QString& kind = QStringLiteral("M")) {
    pv::fb::Attachment db = pv::fb::Attachment::attach(database, credentials);
    pv::fb::UnitOfWork unit(db);
    const int id = addAgendaOwner(unit.main(), name, kind);
    unit.commit();
    return id;
}

} // namespace pvtest
