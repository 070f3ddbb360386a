/*
 * Keeps the paragraph catalogue, each paragraph's templates and their order, every user's Alt text
 * keys and each user's hidden items in the main database. Reads go through the data module's
 * reading transaction. Each change opens its own fb::UnitOfWork on the main database and commits
 * it as its last step. Edits of existing rows go through writeChanges, which writes only the
 * columns that changed, and only while they still hold the values the caller read; otherwise it
 * raises fb::RowChangedElsewhere. New numbers come from database generators, never from the rows
 * themselves.
 */
#include "clinical/paragraphstore.h"

#include "db/datamod.h"
#include "log/logactions.h"
#include "log/tpvlog.h"
#include "platform/fb/dataset.h"
#include "platform/fb/generator.h"
#include "platform/fb/query.h"
#include "platform/fb/unitofwork.h"

namespace pv {

namespace {

// Narrows the value, read as a 64-bit integer, to int, since every id, order and count here is
// handled as int.
int toInt(const QVariant& v) {
    return static_cast<int>(fb::value::toInt64(v));
}

QString text(const QVariant& v) {
    return fb::value::toString(v);
}

// Flags are stored as 'S' for on and '.' for off. Readers compare the trimmed text with 'S', so
// any other stored value reads as off.
QString flag(bool on) {
    return on ? QStringLiteral("S") : QStringLiteral(".");
}

// An empty byte array is written as NULL, so an empty text and no text are stored the same way.
// Because writeChanges compares these converted values, empty before and empty after count as no
// change.
QVariant blob(const QByteArray& value) {
    return value.isEmpty() ? QVariant() : QVariant(value);
}

// Nothing read: NULL, or an empty text or blob.
bool emptyValue(const QVariant& v) {
    if (fb::value::isNull(v))
        return true;
    // Blob columns come back as byte arrays, and a zero-length one counts as nothing stored.
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray().isEmpty();
    // Only text is left to test here; a value of any other type, such as a number, is never empty.
    return v.typeId() == QMetaType::QString && v.toString().isEmpty();
}

} // namespace

// Builds one update for the changed columns only. Example: nombre going from 'A' to 'B' and memo
// going from empty to some bytes gives "update t set nombre=?,memo=? where id=? and nombre is not
// distinct from ? and (memo is null or octet_length(memo)=0)". The values are bound as B, the
// bytes, id, A: the new values first, then the id, then the expected old values, in the order of
// the placeholders.
void writeChanges(fb::Transaction& tr, const QString& table, int id,
                  const std::vector<ColumnChange>& changes) {
    QStringList assignments, checks;
    std::vector<QVariant> values, expected;
    for (const ColumnChange& c : changes) {
        // Unchanged columns are neither written nor checked, so another workstation may change
        // them meanwhile without stopping this write.
        if (c.before == c.after)
            continue;
        assignments << c.column + QStringLiteral("=?");
        values.push_back(c.after);
        // An empty starting value has to match both NULL and a zero-length value. It needs no
        // bound parameter, so nothing is added to expected.
        if (emptyValue(c.before)) {
            checks << QStringLiteral("(%1 is null or octet_length(%1)=0)").arg(c.column);
        } else {
            // "is not distinct from" also matches when both sides are NULL, which a plain = would
            // not.
            checks << c.column + QStringLiteral(" is not distinct from ?");
            expected.push_back(c.before);
        }
    }
    // When nothing changed, no statement runs and the row's existence is not checked either.
    if (assignments.isEmpty())
        return;
    values.emplace_back(id);
    values.insert(values.end(), expected.begin(), expected.end());
    // A non-zero count means the row matched the id and every expected value, and was written.
    if (fb::execute(tr,
                    QStringLiteral("update %1 set %2 where id=? and %3")
                        .arg(table, assignments.join(QLatin1Char(',')), checks.join(QStringLiteral(" and "))),
                    values) != 0)
        return;
    // Zero rows written: the id alone is looked up to choose between the Changed and Deleted kinds
    // of the exception.
    const bool stillThere =
        fb::queryExists(tr, QStringLiteral("select 1 from %1 where id=?").arg(table), {id});
    throw fb::RowChangedElsewhere(stillThere ? fb::RowChangedElsewhere::Kind::Changed
                                             : fb::RowChangedElsewhere::Kind::Deleted);
}

// Example: informes 2, visitas 1 and the rest 0 give "2 informe(s) 1 visita(s)". Each part ends
// with a space, which trimmed() removes from the last one. All counts at zero give an empty text.
QString ParagraphUses::text() const {
    QString out;
    auto add = [&out](int n, const char* what) {
        if (n != 0)
            out += QStringLiteral("%1 %2 ").arg(n).arg(QString::fromUtf8(what));
    };
    add(informes, "informe(s)");
    add(impresos, "impreso(s)");
    add(visitas, "visita(s)");
    add(historias, "historia clínica(s)");
    return out.trimmed();
}

QString textKeyLetters() {
    return QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWYZ");
}

// Trims before cutting, so surrounding spaces never use up any of the 90 characters.
QString templateName(const QString& typed) {
    return typed.trimmed().toUpper().left(90);
}

ParagraphStore::ParagraphStore(Tdm& dm) : dm_(dm) {}

// The list leaves memo empty; paragraph(id) reads the default text when it is needed.
std::vector<Paragraph> ParagraphStore::paragraphs() {
    std::vector<Paragraph> out;
    for (const auto& r : fb::queryRows(dm_.reading(), QStringLiteral("select id, nombre, recupera, aler from "
                                                                     "parrafos where id>0 order by nombre")))
        out.push_back({toInt(r.at(0)),
                       text(r.at(1)),
                       text(r.at(2)).trimmed() == QLatin1String("S"),
                       text(r.at(3)).trimmed() == QLatin1String("S"),
                       {}});
    return out;
}

// Returns an empty optional when no row has the id, for example one deleted from another
// workstation.
std::optional<Paragraph> ParagraphStore::paragraph(int id) {
    const auto rows = fb::queryRows(
        dm_.reading(), QStringLiteral("select id, nombre, recupera, aler, memo from parrafos where id=?"),
        {id});
    if (rows.empty())
        return std::nullopt;
    const auto& r = rows.front();
    return Paragraph{toInt(r.at(0)), text(r.at(1)), text(r.at(2)).trimmed() == QLatin1String("S"),
                     text(r.at(3)).trimmed() == QLatin1String("S"), fb::value::toBytes(r.at(4))};
}

int ParagraphStore::saveParagraph(const Paragraph& read, const Paragraph& edited) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    int id = read.id;
    // The heading is stored trimmed and in capitals on both insert and update. On update this
    // stored form is compared with the heading as read.
    const QString name = edited.nombre.trimmed().toUpper();
    // Number 0 means the paragraph was never saved: a fresh number is taken and the whole row is
    // inserted, with no check against other workstations.
    if (id == 0) {
        id = static_cast<int>(fb::nextGeneratorValue(unit.main(), QStringLiteral("IDPARRAFOS")));
        fb::execute(
            unit.main(),
            QStringLiteral("insert into parrafos (id, nombre, recupera, aler, memo) values (?, ?, ?, ?, ?)"),
            {id, name, flag(edited.recupera), flag(edited.aler), blob(edited.memo)});
    } else {
        // Each column compares the form that would be stored (flags as 'S'/'.', memo with empty as
        // NULL), so an untouched field produces no write.
        writeChanges(unit.main(), QStringLiteral("parrafos"), id,
                     {{QStringLiteral("nombre"), read.nombre, name},
                      {QStringLiteral("recupera"), flag(read.recupera), flag(edited.recupera)},
                      {QStringLiteral("aler"), flag(read.aler), flag(edited.aler)},
                      {QStringLiteral("memo"), blob(read.memo), blob(edited.memo)}});
    }
    unit.commit();
    return id;
}

void ParagraphStore::normaliseRecupera(int id) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    // Only a row whose mark is NULL or some third value is touched. A row already holding 'S' or
    // '.' is left alone, so a second call changes nothing.
    fb::execute(
        unit.main(),
        QStringLiteral("update parrafos set recupera='.' where id=? and (recupera is null or recupera not "
                       "in ('S', '.'))"),
        {id});
    unit.commit();
}

ParagraphUses ParagraphStore::uses(int id) {
    // The counts are given in the order of the ParagraphUses fields: report template lines,
    // printout lines, visit entries (resultados) and clinical-history lines.
    auto count = [&](const char* table) {
        return toInt(fb::queryValue(
            dm_.reading(),
            QStringLiteral("select count(*) from %1 where parrafo=?").arg(QLatin1String(table)), {id}));
    };
    return {count("informeslin"), count("impresoslin"), count("resultados"), count("histclilin")};
}

bool ParagraphStore::deleteParagraph(int id, int user) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    // The name is read inside the unit for two reasons: to detect a paragraph already deleted, and
    // for the log text, which is written after the row is gone.
    const QVariant name =
        fb::queryValue(unit.main(), QStringLiteral("select nombre from parrafos where id=?"), {id});
    if (!name.isValid())
        throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Deleted);
    bool used = false;
    // Once one table shows a use, || skips the remaining queries.
    for (const char* table : {"informeslin", "impresoslin", "resultados", "histclilin"})
        used =
            used ||
            fb::queryExists(
                unit.main(),
                QStringLiteral("select first 1 1 from %1 where parrafo=?").arg(QLatin1String(table)), {id});
    // Only user -1 gets past this point when the paragraph is in use. For anyone else nothing has
    // been written and the unit is never committed.
    if (used && user != -1)
        return false;
    // The lines that use the paragraph are deleted before the paragraph row itself, all in the
    // same unit.
    for (const char* table : {"informeslin", "impresoslin", "resultados", "histclilin"})
        fb::execute(unit.main(), QStringLiteral("delete from %1 where parrafo=?").arg(QLatin1String(table)),
                    {id});
    fb::execute(unit.main(), QStringLiteral("delete from parrafos where id=?"), {id}); // templates by cascade
    unit.commit();
    // The log entry is posted only after the commit, and only when the log has been created.
    if (TpvLog::exists())
        TpvLog::instance().post(user, LogMaestroParrafosBorrar,
                                QStringLiteral("PAR=%1 ID=%2").arg(text(name).trimmed()).arg(id));
    return true;
}

std::vector<Template> ParagraphStore::templates(int paragraph) {
    std::vector<Template> out;
    // Sorted by order, then by name for templates that share an order, such as new ones added with
    // order 0.
    for (const auto& r : fb::queryRows(dm_.reading(),
                                       QStringLiteral("select id, idparrafo, nombre, orden from plantillas "
                                                      "where idparrafo=? order by orden, nombre"),
                                       {paragraph}))
        out.push_back({toInt(r.at(0)), toInt(r.at(1)), text(r.at(2)), toInt(r.at(3))});
    return out;
}

QByteArray ParagraphStore::templateText(int id) {
    return fb::value::toBytes(
        fb::queryValue(dm_.reading(), QStringLiteral("select texto from plantillas where id=?"), {id}));
}

int ParagraphStore::addTemplate(int paragraph, const QString& name) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    const int id = static_cast<int>(fb::nextGeneratorValue(unit.main(), QStringLiteral("IDPLANTILLA")));
    // Order 0 sorts the new template together with the first template saveOrder numbered; ties are
    // broken by name.
    fb::execute(unit.main(),
                QStringLiteral("insert into plantillas (id, idparrafo, nombre, orden) values (?, ?, ?, 0)"),
                {id, paragraph, templateName(name)});
    unit.commit();
    return id;
}

void ParagraphStore::renameTemplate(int id, const QString& before, const QString& name) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    // The stored form of the new name is compared with `before`, so retyping the same name in
    // another case or with extra spaces writes nothing.
    writeChanges(unit.main(), QStringLiteral("plantillas"), id,
                 {{QStringLiteral("nombre"), before, templateName(name)}});
    unit.commit();
}

int ParagraphStore::duplicateTemplate(int id) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    const int copy = static_cast<int>(fb::nextGeneratorValue(unit.main(), QStringLiteral("IDPLANTILLA")));
    // Copies the template in one statement; zero rows inserted means the source template no longer
    // exists.
    if (fb::execute(unit.main(),
                    QStringLiteral(
                        "insert into plantillas (id, idparrafo, nombre, orden, texto) select ?, idparrafo, "
                        "nombre, orden, texto from plantillas where id=?"),
                    {copy, id}) == 0)
        throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Deleted);
    unit.commit();
    return copy;
}

void ParagraphStore::deleteTemplate(int id) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    fb::execute(unit.main(), QStringLiteral("delete from plantillas where id=?"), {id});
    unit.commit();
}

void ParagraphStore::saveTemplateText(int id, const QByteArray& before, const QByteArray& rtf) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    writeChanges(unit.main(), QStringLiteral("plantillas"), id,
                 {{QStringLiteral("texto"), blob(before), blob(rtf)}});
    unit.commit();
}

void ParagraphStore::saveOrder(const std::vector<int>& templateIds) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    // Example: ids {7, 3, 9} give template 7 order 0, template 3 order 1 and template 9 order 2.
    // Ids left out of the list keep their order.
    for (std::size_t i = 0; i < templateIds.size(); ++i)
        fb::execute(unit.main(), QStringLiteral("update plantillas set orden=? where id=?"),
                    {static_cast<int>(i), templateIds[i]});
    unit.commit();
}

std::vector<TextKey> ParagraphStore::textKeys(int user) {
    // Reads through whichever transaction it is given, so the same query serves both the first
    // plain read and the re-read inside the unit.
    auto read = [&](fb::Transaction& tr) {
        std::vector<TextKey> out;
        for (const auto& r : fb::queryRows(
                 tr, QStringLiteral("select id, tecla, txt from teclastxt2 where idmedico=? order by tecla"),
                 {user})) {
            const QString letter = text(r.at(1)).trimmed().toUpper();
            // A blank key letter becomes a null QChar; otherwise only its first character, in
            // capitals, is kept.
            out.push_back({toInt(r.at(0)), letter.isEmpty() ? QChar() : letter.at(0), text(r.at(2))});
        }
        return out;
    };
    std::vector<TextKey> keys = read(dm_.reading());
    // When rows are found they are returned without opening a unit of work.
    if (!keys.empty())
        return keys;
    // A user's first time: the 25 letters together, so no one sees half of them.
    fb::UnitOfWork unit(dm_.mainDatabase());
    // Checked again inside the unit, so if this user's rows appeared after the first read, no
    // second set is inserted.
    if (!fb::queryExists(unit.main(),
                         QStringLiteral("select first 1 1 from teclastxt2 where idmedico=? with lock"),
                         {user}))
        for (const QChar letter : textKeyLetters())
            fb::execute(
                unit.main(),
                QStringLiteral("insert into teclastxt2 (id, idmedico, tecla, txt) values (?, ?, ?, '')"),
                {fb::nextGeneratorValue(unit.main(), QStringLiteral("IDTECLASTXT")), user, QString(letter)});
    // Re-read in the unit, so the caller gets the newly inserted rows with their numbers.
    keys = read(unit.main());
    unit.commit();
    return keys;
}

void ParagraphStore::saveTextKey(int id, const QString& before, const QString& txt) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    writeChanges(unit.main(), QStringLiteral("teclastxt2"), id,
                 {{QStringLiteral("txt"), before, txt.left(255)}});
    unit.commit();
}

std::vector<HideableItem> ParagraphStore::hideableItems(int user, const QString& tipo) {
    QSet<int> hidden;
    for (const auto& r : fb::queryRows(
             dm_.reading(), QStringLiteral("select idobj from personalizado where idmed=? and tipo=?"),
             {user, tipo}))
        hidden.insert(toInt(r.at(0)));
    // Any tipo other than 'HC' lists the paragraphs, leaving out the reserved -1.
    const QString sql = tipo == QLatin1String("HC")
                            ? QStringLiteral("select id, nombre from histclicab order by nombre")
                            : QStringLiteral("select id, nombre from parrafos where id>0 order by nombre");
    std::vector<HideableItem> out;
    for (const auto& r : fb::queryRows(dm_.reading(), sql))
        out.push_back({toInt(r.at(0)), text(r.at(1)), !hidden.contains(toInt(r.at(0)))});
    return out;
}

void ParagraphStore::saveHidden(int user, const QString& tipo, const QSet<int>& hidden) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    // Replaces the user's rows of this tipo as a whole: all are deleted, then one row is inserted
    // per hidden id, in one unit. Rows of other tipos are untouched.
    fb::execute(unit.main(), QStringLiteral("delete from personalizado where idmed=? and tipo=?"),
                {user, tipo});
    for (const int item : hidden)
        fb::execute(
            unit.main(),
            QStringLiteral("insert into personalizado (id, tipo, idmed, idobj) values (?, ?, ?, ?)"),
            {fb::nextGeneratorValue(unit.main(), QStringLiteral("IDPERSONALIZADO")), tipo, user, item});
    unit.commit();
}

} // namespace pv
