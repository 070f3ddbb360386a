/*
 * Manages the entries of a visit: the resultados rows, each holding one paragraph's RTF text. A
 * new entry gets a generated number, the current time and a starting text. For paragraphs marked
 * as carried over, that text comes from the patient's latest other visit; otherwise it is the
 * paragraph's default. Text changes and deletions first re-read the entry's own date in the same
 * unit of work and check it against the user's security period. Reads use the data module's
 * reading transaction, writes use their own unit, and deletions are logged only after the commit.
 */
#include "clinical/reportentries.h"

#include "clinical/visitrules.h"
#include "common/writeproblem.h"
#include "db/datamod.h"
#include "log/logactions.h"
#include "log/tpvlog.h"
#include "platform/fb/dataset.h"
#include "platform/fb/generator.h"
#include "platform/fb/query.h"
#include "platform/fb/statement.h"
#include "platform/fb/unitofwork.h"
#include "platform/runtime/clock.h"
#include "users/securityperiod.h"

namespace pv {

namespace {

int toInt(const QVariant& v) {
    return static_cast<int>(fb::value::toInt64(v));
}

// Empty text is stored as NULL, matching how writeChanges treats empty values.
QVariant blob(const QByteArray& value) {
    return value.isEmpty() ? QVariant() : QVariant(value);
}

} // namespace

// Reads each blob column's bytes through the statement; a row with no blob id gives an invalid
// QVariant. Every other column gives its plain value. All rows are gathered in memory before
// returning.
std::vector<std::vector<QVariant>> storedRows(fb::Transaction& tr, const QString& sql,
                                              const std::vector<QVariant>& params) {
    fb::Statement s(tr, sql);
    s.bindAll(params);
    s.execute();
    std::vector<std::vector<QVariant>> rows;
    while (s.next()) {
        std::vector<QVariant> row;
        for (int i = 0; i < s.columnCount(); ++i) {
            const fb::ColumnType type = s.column(i).type;
            if (type == fb::ColumnType::Blob || type == fb::ColumnType::TextBlob)
                row.push_back(s.blobId(i) ? QVariant(s.blobBytes(i)) : QVariant());
            else
                row.push_back(s.value(i));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

QString lockedEntryMessage() {
    return QStringLiteral("Debido a la configuración de seguridad este párrafo no se puede editar.");
}

ReportEntries::ReportEntries(Tdm& dm, ClinicalUser user) : dm_(dm), user_(std::move(user)) {}

// Nothing is locked when the user's parrafoModificar setting is 0 or below. Otherwise
// lockedBySecurityPeriod decides from the entry's day, today's date and whether the user is the
// administrator.
bool ReportEntries::lockedAt(const QDateTime& fecha) const {
    return user_.parrafoModificar > 0 && lockedBySecurityPeriod(user_.parrafoModificar, fecha.date(),
                                                                clock().today(), user_.administrator());
}

std::vector<ReportEntry> ReportEntries::entries(int visit) {
    std::vector<ReportEntry> out;
    // The left outer joins keep an entry whose paragraph or practitioner row is gone; its names
    // are then read from NULL.
    for (const auto& r :
         storedRows(dm_.reading(),
                    QStringLiteral("select r.id, r.parrafo, r.medico, r.fecha, r.activo, r.memo, "
                                   "p.nombre, m.nombre from resultados r left outer join parrafos p on "
                                   "p.id=r.parrafo left outer join medicos m on m.id=r.medico where "
                                   "r.visita=? order by r.id"),
                    {visit})) {
        ReportEntry e;
        e.id = toInt(r.at(0));
        e.parrafo = toInt(r.at(1));
        e.medico = toInt(r.at(2));
        e.fecha = fb::value::toDateTime(r.at(3));
        e.activo = fb::value::toString(r.at(4)).trimmed() == QLatin1String("S");
        e.memo = fb::value::toBytes(r.at(5));
        e.paragraphName = fb::value::toString(r.at(6)).trimmed();
        // Author -1 is shown as the administrator rather than looked up among the practitioners.
        e.authorName = e.medico == -1 ? QStringLiteral("Administrador") : fb::value::toString(r.at(7));
        // locked and empty are worked out at read time, from today's date and the text as read.
        // saveText and the deletions check the lock again on their own.
        e.locked = lockedAt(e.fecha);
        e.empty = isBlankText(entryPlainText(e.memo));
        out.push_back(e);
    }
    return out;
}

// Returns the patient's latest visit by date other than `visit`, which may be a later one.
// allergies takes a result of 0 as meaning there is no other visit.
int ReportEntries::previousVisit(int historia, int visit) {
    return toInt(
        fb::queryValue(dm_.reading(),
                       QStringLiteral("select first 1 id from visitas where historia=? and id<>? order by "
                                      "fecha desc"),
                       {historia, visit}));
}

std::optional<QDateTime> ReportEntries::visitDate(int visit) {
    const QVariant fecha =
        fb::queryValue(dm_.reading(), QStringLiteral("select fecha from visitas where id=?"), {visit});
    if (!fecha.isValid())
        return std::nullopt;
    return fb::value::toDateTime(fecha);
}

QByteArray ReportEntries::startingText(fb::Transaction& tr, int visit, int paragraph) {
    const auto rows =
        storedRows(tr, QStringLiteral("select recupera, memo from parrafos where id=?"), {paragraph});
    // rows.front() needs the paragraph row to exist. addEntry and applyTemplate call this only for
    // a paragraph they found in the same unit.
    const bool carried = fb::value::toString(rows.front().at(0)).trimmed() == QLatin1String("S");
    if (carried) {
        // The patient's latest other visit by date, which may be later than this one.
        const QVariant previous = fb::queryValue(
            tr,
            QStringLiteral(
                "select first 1 id from visitas where historia=(select historia from visitas where id=?) "
                "and id<>? order by fecha desc"),
            {visit, visit});
        // With no other visit, or no entry of this paragraph in it, the default text below is used
        // instead.
        if (previous.isValid()) {
            const auto found = storedRows(
                tr,
                QStringLiteral(
                    "select first 1 memo from resultados where visita=? and parrafo=? order by id"),
                {toInt(previous), paragraph});
            if (!found.empty())
                return fb::value::toBytes(found.front().at(0)); // even an empty one
        }
    }
    const QByteArray defaultText = fb::value::toBytes(rows.front().at(1));
    // A default text that is blank once turned to plain text starts the entry empty, and
    // insertEntry then stores it as NULL.
    return isBlankText(entryPlainText(defaultText)) ? QByteArray() : defaultText;
}

int ReportEntries::insertEntry(fb::Transaction& tr, int visit, int paragraph, int author,
                               const QByteArray& memo, const QString& activo) {
    const int id = static_cast<int>(fb::nextGeneratorValue(tr, QStringLiteral("IDRESULTADOS")));
    // The entry's date is the current time, not the visit's date, and it is this date that the
    // security period later judges.
    fb::execute(
        tr,
        QStringLiteral("insert into resultados (id, visita, medico, parrafo, fecha, activo, memo) values "
                       "(?, ?, ?, ?, ?, ?, ?)"),
        {id, visit, author, paragraph, clock().now(), activo, blob(memo)});
    return id;
}

int ReportEntries::addEntry(int visit, int paragraph) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    // The id>0 test keeps the reserved paragraph out. It returns 0, with nothing written, for that
    // paragraph or for one deleted meanwhile.
    if (!fb::queryExists(unit.main(), QStringLiteral("select id from parrafos where id=? and id>0"),
                         {paragraph}))
        return 0;
    const int id = insertEntry(unit.main(), visit, paragraph, user_.id,
                               startingText(unit.main(), visit, paragraph), QStringLiteral("S"));
    unit.commit();
    return id;
}

AppliedTemplate ReportEntries::applyTemplate(int visit, int header) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    AppliedTemplate applied;
    // The reserved paragraph never becomes an entry; a paragraph deleted since is told about.
    for (const auto& line : fb::queryRows(
             unit.main(),
             QStringLiteral("select l.parrafo, p.id from informeslin l left outer join parrafos p on "
                            "p.id=l.parrafo and p.id>0 where l.idcab=? and l.parrafo is distinct from -1 "
                            "order by l.orden"),
             {header})) {
        // p.id is NULL when the join found no paragraph above 0, so the line is counted and
        // skipped. Example: lines for A, a deleted B and C give entries for A and C in line order,
        // with missing 1.
        if (fb::value::isNull(line.at(1))) {
            ++applied.missing;
            continue;
        }
        const int paragraph = toInt(line.at(0));
        applied.entries.push_back(insertEntry(unit.main(), visit, paragraph, user_.id,
                                              startingText(unit.main(), visit, paragraph),
                                              QStringLiteral("S")));
    }
    // All of the template's entries are committed together at the end.
    unit.commit();
    return applied;
}

// Copies every entry of visit `from` into visit `to` in id order. Paragraph, active mark and text
// are kept, but the date is the current time and the author is `practitioner`. No lock check is
// made, and entries already in `to` stay.
void ReportEntries::recover(int from, int to, int practitioner) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    for (const auto& r :
         storedRows(unit.main(),
                    QStringLiteral("select parrafo, activo, memo from resultados where visita=? order by id"),
                    {from}))
        insertEntry(unit.main(), to, toInt(r.at(0)), practitioner, fb::value::toBytes(r.at(2)),
                    fb::value::toString(r.at(1)));
    unit.commit();
}

void ReportEntries::toggleActive(int id) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    // Any value other than 'S', NULL included, becomes 'S'. Zero rows updated means the entry was
    // deleted.
    if (fb::execute(unit.main(),
                    QStringLiteral("update resultados set activo=iif(activo='S', 'N', 'S') where id=?"),
                    {id}) == 0)
        throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Deleted);
    unit.commit();
}

void ReportEntries::saveText(int id, const QByteArray& before, const QByteArray& after) {
    // Equal texts return before any unit is opened, so no lock or existence check is made for
    // them.
    if (before == after)
        return;
    fb::UnitOfWork unit(dm_.mainDatabase());
    // The lock is decided here from the entry's own date, whatever the screen showed.
    const auto rows =
        fb::queryRows(unit.main(), QStringLiteral("select fecha from resultados where id=?"), {id});
    if (rows.empty())
        throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Deleted);
    // A locked entry raises WriteRefused, while a missing row raises RowChangedElsewhere, so
    // callers can tell the two apart.
    if (lockedAt(fb::value::toDateTime(rows.front().at(0))))
        throw WriteRefused(lockedEntryMessage());
    writeChanges(unit.main(), QStringLiteral("resultados"), id,
                 {{QStringLiteral("memo"), blob(before), blob(after)}});
    unit.commit();
}

// Nothing is logged when the log has not been created.
void ReportEntries::logEntry(int action, int historia, int visit, const QString& paragraph) {
    if (TpvLog::exists())
        TpvLog::instance().post(
            user_.id, action,
            QStringLiteral("HIST=%1 VISITA=%2 PAR=%3").arg(historia).arg(visit).arg(paragraph));
}

bool ReportEntries::deleteEntry(int id, int historia, int visit) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    // The paragraph name is read before the deletion so the log can carry it after the commit.
    const auto rows = fb::queryRows(
        unit.main(),
        QStringLiteral(
            "select r.fecha, p.nombre from resultados r left outer join parrafos p on p.id=r.parrafo where "
            "r.id=?"),
        {id});
    if (rows.empty())
        throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Deleted);
    // A locked entry returns false with nothing deleted.
    if (lockedAt(fb::value::toDateTime(rows.front().at(0))))
        return false;
    fb::execute(unit.main(), QStringLiteral("delete from resultados where id=?"), {id});
    unit.commit();
    logEntry(LogParrafoBorrar, historia, visit, fb::value::toString(rows.front().at(1)).trimmed());
    return true;
}

int ReportEntries::deleteAll(int visit, int historia) {
    fb::UnitOfWork unit(dm_.mainDatabase());
    int kept = 0;
    QStringList deleted;
    for (const auto& r : fb::queryRows(
             unit.main(),
             QStringLiteral("select r.id, r.fecha, p.nombre from resultados r left outer join parrafos p on "
                            "p.id=r.parrafo where r.visita=? order by r.id"),
             {visit})) {
        // Locked entries are kept and counted; the rest are deleted one by one in the same unit.
        // Example: of five entries, two inside the security period, three are deleted and 2 is
        // returned.
        if (lockedAt(fb::value::toDateTime(r.at(1)))) {
            ++kept;
            continue;
        }
        fb::execute(unit.main(), QStringLiteral("delete from resultados where id=?"), {toInt(r.at(0))});
        deleted << fb::value::toString(r.at(2)).trimmed();
    }
    unit.commit();
    // Logging waits until after the commit, with one log line per deleted entry.
    for (const QString& paragraph : deleted)
        logEntry(LogParrafoBorrar, historia, visit, paragraph);
    return kept;
}

std::vector<AllergyNote> ReportEntries::allergies(int historia, int visit) {
    const auto paragraphs = fb::queryRows(
        dm_.reading(),
        QStringLiteral("select id, nombre from parrafos where id>0 and aler='S' order by nombre"));
    // For each allergy paragraph, in name order, takes the first entry by id of that paragraph in
    // visit `of`. A paragraph with no entry there gives no note.
    auto notesOf = [&](int of) {
        std::vector<AllergyNote> notes;
        for (const auto& p : paragraphs) {
            const auto found = storedRows(
                dm_.reading(),
                QStringLiteral(
                    "select first 1 memo from resultados where visita=? and parrafo=? order by id"),
                {of, toInt(p.at(0))});
            if (!found.empty())
                notes.push_back(
                    {fb::value::toString(p.at(1)).trimmed(), fb::value::toBytes(found.front().at(0))});
        }
        return notes;
    };
    // With no allergy paragraph, no visit is read at all.
    if (paragraphs.empty())
        return {};
    std::vector<AllergyNote> notes = notesOf(visit);
    // Only when this visit has none of them are the notes taken from the patient's latest other
    // visit; a historia of 0 or less skips that step.
    if (notes.empty() && historia > 0) {
        const int previous = previousVisit(historia, visit);
        if (previous != 0)
            notes = notesOf(previous);
    }
    return notes;
}

namespace {
std::vector<std::pair<int, QString>> namedRows(Tdm& dm, const QString& sql) {
    std::vector<std::pair<int, QString>> out;
    for (const auto& r : fb::queryRows(dm.reading(), sql))
        out.emplace_back(toInt(r.at(0)), fb::value::toString(r.at(1)));
    return out;
}
} // namespace

std::vector<std::pair<int, QString>> ReportEntries::reportTemplates() {
    return namedRows(dm_, QStringLiteral("select id, nombre from informescab order by nombre"));
}

std::vector<std::pair<int, QString>> ReportEntries::printoutLayouts() {
    return namedRows(dm_, QStringLiteral("select id, nombre from impresoscab order by nombre"));
}

bool ReportEntries::anyAllergyParagraph() {
    return fb::queryExists(dm_.reading(),
                           QStringLiteral("select first 1 id from parrafos where id>0 and aler='S'"));
}

// Ordered by order only, unlike ParagraphStore::templates, which also sorts by name.
std::vector<Template> ReportEntries::templates(int paragraph) {
    std::vector<Template> out;
    for (const auto& r : fb::queryRows(
             dm_.reading(),
             QStringLiteral(
                 "select id, idparrafo, nombre, orden from plantillas where idparrafo=? order by orden"),
             {paragraph}))
        out.push_back({toInt(r.at(0)), toInt(r.at(1)), fb::value::toString(r.at(2)), toInt(r.at(3))});
    return out;
}

QByteArray ReportEntries::templateText(int id) {
    const auto rows =
        storedRows(dm_.reading(), QStringLiteral("select texto from plantillas where id=?"), {id});
    // An unknown id gives an empty text.
    return rows.empty() ? QByteArray() : fb::value::toBytes(rows.front().at(0));
}

QString ReportEntries::textKey(QChar letter) {
    if (letter.toUpper() == QLatin1Char('X'))
        return {}; // Alt+X closes windows; it never types a text
    // Both the stored letter and the one asked for are compared in capitals; if several rows share
    // the letter, the first one returned is used.
    return fb::value::toString(fb::queryValue(
        dm_.reading(),
        QStringLiteral("select first 1 txt from teclastxt2 where idmedico=? and upper(tecla)=?"),
        {user_.id, QString(letter.toUpper())}));
}

} // namespace pv
