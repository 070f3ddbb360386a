#include "clinical/paragraphsearch.h"

#include "clinical/visitrules.h"
#include "db/datamod.h"
#include "platform/fb/query.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QHash>
#include <QRegularExpression>

namespace pv {

QStringList searchWords(const QString& text, WordMode mode) {
    const QString upper = text.toUpper();
    if (upper.trimmed().isEmpty())
        return {};
    if (mode == WordMode::Phrase)
        return {upper};
    return upper.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool textMatches(const QString& upperText, const QStringList& words, WordMode mode) {
    if (words.isEmpty())
        return false;
    for (const QString& w : words) {
        const bool found = upperText.contains(w);
        if (mode == WordMode::Any && found)
            return true;
        if (mode != WordMode::Any && !found)
            return false;
    }
    return mode != WordMode::Any;
}

ParagraphSearch::ParagraphSearch(Tdm& dm, int user) : dm_(dm), user_(user) {}

QString ParagraphSearch::condition(const ParagraphSearchCriteria& c, std::vector<QVariant>& params) const {
    QString where = QStringLiteral(" re.fecha between ? and ?");
    params.emplace_back(QDateTime(c.from, QTime(0, 0)));
    params.emplace_back(QDateTime(c.to, QTime(23, 59, 59, 999)));
    if (c.medico != 0) {
        where += QStringLiteral(" and re.medico=?");
        params.emplace_back(c.medico);
    }
    if (c.parrafo != 0) {
        where += QStringLiteral(" and re.parrafo=?");
        params.emplace_back(c.parrafo);
    }
    if (c.historia != 0) {
        where += QStringLiteral(" and vi.historia=?");
        params.emplace_back(c.historia);
    }
    if (user_ != -1)
        where += QStringLiteral(" and (pa.lopdno is null or pa.lopdno<>'S')");
    return where;
}

namespace {
const QString kFrom =
    QStringLiteral(" from resultados re join visitas vi on vi.id=re.visita left outer join pacientes "
                   "pa on pa.historia=vi.historia where");
}

int ParagraphSearch::count(const ParagraphSearchCriteria& criteria) {
    std::vector<QVariant> params;
    const QString where = condition(criteria, params);
    return static_cast<int>(fb::value::toInt64(
        fb::queryValue(dm_.reading(), QStringLiteral("select count(1)") + kFrom + where, params)));
}

std::vector<ParagraphHit> ParagraphSearch::run(const ParagraphSearchCriteria& criteria,
                                               const std::function<bool(int)>& progress, bool& cancelled) {
    cancelled = false;
    const QStringList words = searchWords(criteria.text, criteria.mode);
    std::vector<ParagraphHit> hits;
    if (words.isEmpty())
        return hits;
    QHash<int, QString> users, paragraphs;
    for (const auto& r : fb::queryRows(dm_.reading(), QStringLiteral("select id, nombre from medicos")))
        users.insert(static_cast<int>(fb::value::toInt64(r.at(0))), fb::value::toString(r.at(1)));
    for (const auto& r : fb::queryRows(dm_.reading(), QStringLiteral("select id, nombre from parrafos")))
        paragraphs.insert(static_cast<int>(fb::value::toInt64(r.at(0))),
                          fb::value::toString(r.at(1)).trimmed());

    std::vector<QVariant> params;
    const QString where = condition(criteria, params);
    // One read of every entry with its text, in date order; each text matched on its plain text.
    fb::Statement rows(dm_.reading(),
                       QStringLiteral("select re.id, re.visita, re.medico, re.parrafo, re.fecha, "
                                      "re.memo") +
                           kFrom + where + QStringLiteral(" order by re.fecha"));
    rows.bindAll(params);
    rows.execute();
    int read = 0;
    while (rows.next()) {
        const QString plain = entryPlainText(fb::value::toBytes(rows.value(5)));
        if (textMatches(plain.toUpper(), words, criteria.mode)) {
            ParagraphHit hit;
            hit.entry = static_cast<int>(fb::value::toInt64(rows.value(0)));
            hit.visit = static_cast<int>(fb::value::toInt64(rows.value(1)));
            hit.medico = static_cast<int>(fb::value::toInt64(rows.value(2)));
            hit.parrafo = static_cast<int>(fb::value::toInt64(rows.value(3)));
            hit.fecha = fb::value::toDateTime(rows.value(4));
            hit.medicoName = hit.medico == -1 ? QStringLiteral("Administrador") : users.value(hit.medico);
            hit.parrafoName = paragraphs.value(hit.parrafo);
            hit.preview = plain.left(100);
            hits.push_back(hit);
        }
        if (progress && !progress(++read)) {
            cancelled = true;
            break;
        }
    }
    return hits;
}

} // namespace pv
