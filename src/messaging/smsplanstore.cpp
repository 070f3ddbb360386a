#include "messaging/smsplanstore.h"

#include "config/runstate.h"
#include "db/datamod.h"
#include "platform/fb/dataset.h"
#include "platform/fb/fieldvalue.h"
#include "platform/fb/generator.h"
#include "platform/fb/query.h"
#include "platform/fb/unitofwork.h"

namespace pv {

namespace {

// Writes one column of a template only where it still holds what the user started from; another
// workstation's change, or the row deleted meanwhile, stops the whole unit.
void writeColumn(fb::Transaction& tr, const char* column, int id, const QString& before,
                 const QString& after) {
    // A NULL column reads as an empty text, so both count as the same start.
    if (fb::execute(tr,
                    QStringLiteral("update smsplan set %1=? where id=? and coalesce(%1, '')=?")
                        .arg(QLatin1String(column)),
                    {after, id, before.isNull() ? QString(QLatin1String("")) : before}) != 0)
        return;
    const bool stillThere = fb::queryExists(tr, QStringLiteral("select 1 from smsplan where id=?"), {id});
    throw fb::RowChangedElsewhere(stillThere ? fb::RowChangedElsewhere::Kind::Changed
                                             : fb::RowChangedElsewhere::Kind::Deleted);
}

// A name or text longer than its column is refused whole, before anything is written: cutting it
// would keep a template the user never wrote.
void checkLength(const QString& what, const QString& value, int length) {
    if (value.size() > length)
        throw fb::Error(QStringLiteral("%1 de la plantilla tiene %2 caracteres y caben %3.")
                            .arg(what)
                            .arg(value.size())
                            .arg(length) +
                        blankLine() + QStringLiteral("Acórtelo para poder guardarlo."));
}

void checkName(const QString& nombre) {
    checkLength(QStringLiteral("El nombre"), nombre, SmsPlanStore::kNameLength);
}

void checkText(const QString& texto) {
    checkLength(QStringLiteral("El texto"), texto, SmsPlanStore::kTextLength);
}

} // namespace

SmsPlanStore::SmsPlanStore(Tdm& dm) : dm_(dm) {}

std::vector<SmsPlan> SmsPlanStore::list() {
    std::vector<SmsPlan> out;
    for (const auto& r : fb::queryRows(
             dm_.reading(), QStringLiteral("select id, nombre, texto from smsplan order by nombre")))
        out.push_back({static_cast<int>(fb::value::toInt64(r.at(0))), fb::value::toString(r.at(1)),
                       fb::value::toString(r.at(2))});
    return out;
}

int SmsPlanStore::add(const QString& nombre, const QString& texto) {
    checkName(nombre);
    checkText(texto);
    fb::UnitOfWork unit(dm_.mainDatabase());
    const int id = static_cast<int>(fb::nextGeneratorValue(unit.main(), QStringLiteral("IDSMSPLAN")));
    fb::execute(unit.main(), QStringLiteral("insert into smsplan (id, nombre, texto) values (?, ?, ?)"),
                {id, nombre, texto});
    unit.commit();
    return id;
}

void SmsPlanStore::saveText(int id, const QString& before, const QString& texto) {
    checkText(texto);
    fb::UnitOfWork unit(dm_.mainDatabase());
    writeColumn(unit.main(), "texto", id, before, texto);
    unit.commit();
}

void SmsPlanStore::rename(int id, const QString& before, const QString& nombre) {
    checkName(nombre);
    fb::UnitOfWork unit(dm_.mainDatabase());
    writeColumn(unit.main(), "nombre", id, before, nombre);
    unit.commit();
}

void SmsPlanStore::remove(int id) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    if (fb::execute(unit.main(), QStringLiteral("delete from smsplan where id=?"), {id}) == 0)
        throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Deleted);
    unit.commit();
}

} // namespace pv
