/*
 * Writes the log of sent SMS through the main database: unstorableCharacters is asked before
 * sending, and append inserts one row inside its own unit of work.
 */
#include "messaging/smslogstore.h"

#include "db/datamod.h"
#include "platform/fb/query.h"
#include "platform/fb/unitofwork.h"

namespace pv {

SmsLogStore::SmsLogStore(Tdm& dm) : dm_(dm) {}

QString SmsLogStore::unstorableCharacters(const QString& texto, const QString& remitente) const {
    // Text and sender are checked together, so the answer lists characters from either.
    return dm_.mainDatabase().unstorableCharacters(texto + remitente);
}

int SmsLogStore::append(const SmsLogEntry& e) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    // Each text is cut to its column (5, 15, 300, 300, 12 characters), and the generator gives the
    // ID inside the same insert, read back through "returning id".
    const int id =
        fb::queryValue(unit.main(),
                       QStringLiteral("insert into smslog (id, tipo, idtipo1, idtipo2, idtipo3, fecha, "
                                      "movil, texto, resultado, remitente) values (gen_id(idsmslog,1), "
                                      "?, ?, ?, ?, ?, ?, ?, ?, ?) returning id"),
                       {e.tipo.left(5), e.idtipo1, e.idtipo2, e.idtipo3, e.fecha, e.movil.left(15),
                        e.texto.left(300), e.resultado.left(300), e.remitente.left(12)})
            .toInt();
    // The number is returned only after the commit has succeeded.
    unit.commit();
    return id;
}

} // namespace pv
