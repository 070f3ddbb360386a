/*
 * Builds the SQL text and bound values for the keyed look-up window. The constructor checks every
 * table and column name and keeps the shown columns in fields_, key first and search field second.
 * Every public statement is put together from select(), where() and an order clause, and
 * withParams() attaches the filter's values. Statements that search then add their own value under
 * LOOKUP_TEXT, which is why the constructor refuses that name in the filter's parameters.
 */
#include "patients/lookupquery.h"

#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/textsearch.h"

namespace pv {

namespace {

// A null LOPDNO counts as not cancelled, so only rows marked 'S' are left out.
const QString kMaskCondition = QStringLiteral("(LOPDNO is null or LOPDNO<>'S')");
// The one name used for the searched text or number; keeping it out of filterParams means setting
// it can never overwrite a filter value.
const QString kTextParam = QStringLiteral("LOOKUP_TEXT");

} // namespace

// Masking applies only when the checked table name equals PACIENTES; the masked flag is ignored
// for every other table.
LookupQuery::LookupQuery(const LookupParams& params, bool masked, bool win1252)
    : table_(fb::checkedIdentifier(params.table)), filter_(params.filter.trimmed()),
      filterParams_(params.filterParams), masked_(masked && table_ == QLatin1String("PACIENTES")),
      win1252_(win1252), numericKey_(params.numericKey()), largeTable_(params.largeTable) {
    // The pairs point into `params` and are used only here, while it is still alive.
    const std::pair<const QString*, const QString*> columns[] = {{&params.keyField, &params.keyTitle},
                                                                 {&params.searchField, &params.searchTitle},
                                                                 {&params.field3, &params.title3},
                                                                 {&params.field4, &params.title4},
                                                                 {&params.field5, &params.title5}};
    for (int i = 0; i < 5; ++i) {
        const auto& [field, title] = columns[i];
        // Key and search field are required; an empty later field is skipped, so fields_ holds 2
        // to 5 names with no gaps, and field4 moves to index 2 when field3 is empty.
        if (field->trimmed().isEmpty()) {
            if (i < 2)
                throw fb::Error(QStringLiteral("The look-up needs a key field and a search field."));
            continue;
        }
        fields_ << fb::checkedIdentifier(field->trimmed());
        titles_ << (title->isEmpty() ? field->trimmed() : *title);
    }
    for (const QString& column : params.extraOrder)
        extraOrder_ << fb::checkedIdentifier(column.trimmed());
    // Compared without regard to case, so a filter cannot slip the same name in as "lookup_text".
    for (const auto& entry : filterParams_)
        if (entry.first.compare(kTextParam, Qt::CaseInsensitive) == 0)
            throw fb::Error(QStringLiteral("The look-up's filter may not use the name %1.").arg(kTextParam));
}

QString LookupQuery::select() const {
    return QStringLiteral("select ") + fields_.join(QStringLiteral(", ")) + QStringLiteral(" from ") + table_;
}

// Conditions are joined with "and": the extra test first, then the filter in parentheses so an
// "or" inside it stays grouped, then the mask. Extra "X >= :LOOKUP_TEXT" and filter "A=1 or B=2"
// give " where X >= :LOOKUP_TEXT and (A=1 or B=2)"; with none of the three the result is empty.
QString LookupQuery::where(const QString& extra) const {
    QStringList conditions;
    if (!extra.isEmpty())
        conditions << extra;
    if (!filter_.isEmpty())
        conditions << u'(' + filter_ + u')';
    if (masked_)
        conditions << kMaskCondition;
    return conditions.isEmpty() ? QString()
                                : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
}

// The trailing "asc" binds only to the last column; the earlier ones are ascending by SQL's
// default anyway.
QString LookupQuery::searchOrder() const {
    QStringList order{fb::accentFreeText(win1252_, searchField())};
    order << extraOrder_;
    return QStringLiteral(" order by ") + order.join(QStringLiteral(", ")) + QStringLiteral(" asc");
}

LookupSql LookupQuery::withParams(const QString& sql) const {
    return {sql, filterParams_};
}

LookupSql LookupQuery::full() const {
    return withParams(select() + where({}) + searchOrder());
}

LookupSql LookupQuery::fullByKey() const {
    // A text key in the order its seek uses.
    return withParams(select() + where({}) +
                      (numericKey_ ? QStringLiteral(" order by ") + keyField() + QStringLiteral(" asc")
                                   : orderOn(keyField())));
}

// " rows 1" stops the read after the first row.
LookupSql LookupQuery::firstRow() const {
    return withParams(select() + where({}) + QStringLiteral(" rows 1"));
}

// The field must be one of the shown columns; the text is bound after withParams(), next to the
// filter's values.
LookupSql LookupQuery::containing(const QString& field, const QString& text) const {
    const QString column = fb::checkedIdentifier(field);
    if (!fields_.contains(column))
        throw fb::Error(QStringLiteral("%1 is not a column of the look-up.").arg(column));
    // In large-table mode the search is for a few rows among many: read in storage order and
    // sorted, not through the name index (fb::scanThenSortPlan).
    LookupSql out = withParams(
        select() +
        where(fb::accentFreeText(win1252_, column) + QStringLiteral(" containing :") + kTextParam) +
        (largeTable_ ? fb::scanThenSortPlan(table_) : QString()) + searchOrder());
    out.params[kTextParam] = text;
    return out;
}

// The number is bound under the same parameter name as text searches, and the key is compared and
// ordered raw, without accent folding.
LookupSql LookupQuery::keyFrom(qint64 from) const {
    LookupSql out = withParams(select() + where(keyField() + QStringLiteral(" >= :") + kTextParam) +
                               QStringLiteral(" order by ") + keyField() + QStringLiteral(" asc"));
    out.params[kTextParam] = from;
    return out;
}

// The search field reuses searchOrder() with its extra columns, so a seek walks rows in the same
// order as full(); any other field is ordered on its folded text.
QString LookupQuery::orderOn(const QString& field) const {
    return field == searchField()
               ? searchOrder()
               : QStringLiteral(" order by ") + fb::accentFreeText(win1252_, field) + QStringLiteral(" asc");
}

LookupSql LookupQuery::seekFrom(const QString& field, const QString& text) const {
    const QString column = fb::checkedIdentifier(field);
    if (column != searchField() && column != keyField())
        throw fb::Error(QStringLiteral("%1 is not a searched column of the look-up.").arg(column));
    LookupSql out = withParams(
        select() + where(fb::accentFreeText(win1252_, column) + QStringLiteral(" >= :") + kTextParam) +
        orderOn(column));
    out.params[kTextParam] = text;
    return out;
}

// Keeps seekFrom()'s where and order but swaps the column list for the field alone; the first "
// from " is the one select() put after the column list.
LookupSql LookupQuery::firstFrom(const QString& field, const QString& text) const {
    LookupSql out = seekFrom(field, text);
    out.sql = QStringLiteral("select first 1 ") + fb::checkedIdentifier(field) +
              out.sql.mid(out.sql.indexOf(QStringLiteral(" from ")));
    return out;
}

QString lookupCaption(const LookupParams& params) {
    return params.caption.isEmpty() ? QStringLiteral("Ayuda ") + params.table.toUpper() : params.caption;
}

// A text key ('C') typed up to 10 characters, searched by name.
LookupParams serviceLookupParams() {
    LookupParams p;
    p.table = QStringLiteral("servicios");
    p.keyField = QStringLiteral("codigo");
    p.keyTitle = QStringLiteral("Código");
    p.searchField = QStringLiteral("nombre");
    p.searchTitle = QStringLiteral("Descripción");
    p.keyKind = u'C';
    p.keySearchLength = 10;
    return p;
}

} // namespace pv
