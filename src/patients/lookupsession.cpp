/*
 * Drives the look-up window's data set from keystrokes. It holds the typed text, the column
 * searched (key or search field) and the mode (begins-with or contains), and reloads rows_ with
 * statements from LookupQuery. loaded_ records which statement the data set holds, so showAll()
 * skips reloading the list it already shows. In large-table mode the mode stays on contains,
 * typing only marks the search pending, and the list starts as a single row.
 */
#include "patients/lookupsession.h"

#include "platform/codec/searchfold.h"
#include "platform/fb/dataset.h"
#include "platform/fb/namedsql.h"
#include "platform/fb/query.h"
#include "platform/fb/textsearch.h"

#include <map>
#include <vector>

namespace pv {

// The query is told whether the database holds Windows-1252 text, which decides how fields are
// folded for comparing and ordering.
LookupSession::LookupSession(const LookupParams& params, fb::DataSet& rows, bool masked)
    : params_(params), query_(params, masked, fb::talksWin1252(rows.transaction())), rows_(rows) {
    if (params_.largeTable)
        mode_ = LookupMode::Contains;
}

void LookupSession::open() {
    // Clearing loaded_ forces showAll() to load even when the data set already held a full list.
    loaded_ = Loaded::None;
    showAll();
}

void LookupSession::load(const LookupSql& sql, Loaded what) {
    // The data set is closed before its statement and values change, and reopened with them.
    rows_.close();
    rows_.setSelectSql(sql.sql);
    for (const auto& [name, value] : sql.params)
        rows_.setParam(name, value);
    rows_.open();
    loaded_ = what;
}

namespace {

// The first column of the statement's first row; invalid when there is none.
QVariant firstValue(fb::Transaction& reading, const LookupSql& sql) {
    // The statement's named values become positional ones in the order the parsed names appear;
    // names are matched in upper case, and a name with no value makes at() throw.
    const fb::NamedSql named = fb::NamedSql::parse(sql.sql);
    std::map<QString, QVariant> byName;
    for (const auto& [name, value] : sql.params)
        byName[name.toUpper()] = value;
    std::vector<QVariant> values;
    for (const QString& name : named.names)
        values.push_back(byName.at(name));
    return fb::queryValue(reading, named.sql, values);
}

} // namespace

void LookupSession::seek(const QString& field) {
    const QVariant first = firstValue(rows_.transaction(), query_.firstFrom(field, text_));
    // A row at or after the text need not begin with it: typing "gar" may find "Gómez" first,
    // whose folded form does not start with the folded "gar", so nothing moves.
    if (!first.isValid() || !searchFold(fb::value::toString(first)).startsWith(searchFold(text_))) {
        // No row begins with the text: the list stays where it was, or becomes the whole list
        // when it held another search's rows.
        if (loaded_ == Loaded::Filtered || loaded_ == Loaded::FirstRow)
            showAll();
        return;
    }
    load(query_.seekFrom(field, text_), Loaded::Sought);
    rows_.first();
}

void LookupSession::showAll() {
    // The large-table list stays one row; otherwise the key column shows the list ordered by key
    // and the search column the list ordered by name.
    if (params_.largeTable) {
        if (loaded_ != Loaded::FirstRow)
            load(query_.firstRow(), Loaded::FirstRow);
    } else if (column_ == LookupColumn::Key) {
        if (loaded_ != Loaded::FullByKey)
            load(query_.fullByKey(), Loaded::FullByKey);
    } else if (loaded_ != Loaded::Full) {
        load(query_.full(), Loaded::Full);
    }
    rows_.first();
}

void LookupSession::setColumn(LookupColumn column) {
    if (column == column_)
        return;
    column_ = column;
    text_.clear();
    // A new column starts with no text, so a pending large-table search is dropped.
    pending_ = false;
    showAll();
}

void LookupSession::setMode(LookupMode mode) {
    // Large-table mode keeps contains; the key column is searched the same way in either mode, so
    // only a search-column text is run again.
    if (params_.largeTable || mode == mode_)
        return;
    mode_ = mode;
    if (column_ == LookupColumn::Search && !text_.isEmpty())
        search();
}

void LookupSession::toggleMode() {
    setMode(mode_ == LookupMode::BeginsWith ? LookupMode::Contains : LookupMode::BeginsWith);
}

int LookupSession::maxLength() const {
    return column_ == LookupColumn::Key ? params_.keySearchLength : params_.searchLength;
}

bool LookupSession::type(QChar c) {
    // Refuses non-printing characters, text already at the column's length limit, and non-digits
    // in a numeric key; true means the character was added.
    if (!c.isPrint() || text_.size() >= maxLength())
        return false;
    if (column_ == LookupColumn::Key && params_.numericKey() && !c.isDigit())
        return false;
    text_ += c;
    textChanged();
    return true;
}

bool LookupSession::backspace() {
    if (text_.isEmpty())
        return false;
    text_.chop(1);
    textChanged();
    return true;
}

void LookupSession::textChanged() {
    // In large-table mode the caller is expected to run search() later, which clears pending_.
    if (params_.largeTable)
        pending_ = true;
    else
        search();
}

void LookupSession::search() {
    pending_ = false;
    if (text_.isEmpty()) {
        showAll();
        return;
    }
    if (column_ == LookupColumn::Search) {
        // Contains mode, or any large table, filters the rows; begins-with only moves the list to
        // the first match.
        if (mode_ == LookupMode::Contains || params_.largeTable) {
            load(query_.containing(query_.searchField(), text_), Loaded::Filtered);
            rows_.first();
            return;
        }
        seek(query_.searchField());
        return;
    }
    if (params_.numericKey()) {
        // Rows with a key of at least the number typed: "12" gives key >= 12, ordered by key.
        load(query_.keyFrom(text_.toLongLong()), Loaded::Filtered);
        rows_.first();
        return;
    }
    seek(query_.keyField());
}

// Without an open data set or a current row the answer is noKey(): 0 for a numeric key, an empty
// string for a text one.
QVariant LookupSession::currentKey() const {
    if (!rows_.isOpen() || rows_.currentRow() < 0)
        return noKey();
    const QVariant key = rows_.value(query_.keyField());
    if (params_.numericKey())
        return static_cast<int>(fb::value::toInt64(key));
    // A text key is returned trimmed.
    return fb::value::toString(key).trimmed();
}

QVariant LookupSession::noKey() const {
    return params_.numericKey() ? QVariant(0) : QVariant(QString());
}

} // namespace pv
