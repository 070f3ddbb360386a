#pragma once

#include "patients/lookupquery.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace pv {

namespace fb {
class DataSet;
}

enum class LookupMode { BeginsWith, Contains };
enum class LookupColumn { Key, Search };

// The keyed look-up as the user drives it, apart from its window: the rows shown (in the given
// data set), the column searched, the search mode and the typed text.
//
// On the search field, "begins with" moves to the first row whose field starts with the text,
// ignoring case and accents: the row is found through the field's index (the first row at or
// after the text) and the list is shown from it; a text that no row begins with leaves the list
// as it was. "Contains" re-reads the rows that contain the text. On the key column a numeric key
// re-reads the rows from the typed number up; a text key is sought as the search field is. In
// large-table mode nothing is read until search() runs, and then only the rows containing the
// text. The data set reads its rows as the grid shows them, so no search waits for the whole
// table.
class LookupSession {
public:
    // `masked`: the patients whose data were cancelled are left out (users other than the
    // administrator). Throws fb::Error for names that are not identifiers.
    LookupSession(const LookupParams& params, fb::DataSet& rows, bool masked);

    const LookupParams& params() const { return params_; }
    const LookupQuery& query() const { return query_; }
    fb::DataSet& rows() { return rows_; }

    // The first query: the whole filtered table, or one row in large-table mode.
    void open();

    LookupColumn column() const { return column_; }
    // Searching another column starts with an empty text and that column's order.
    void setColumn(LookupColumn column);
    LookupMode mode() const { return mode_; }
    void setMode(LookupMode mode);
    void toggleMode();

    const QString& text() const { return text_; }
    int maxLength() const;
    // Adds a typed character; false when it is refused (too long, a non-digit for a numeric key).
    bool type(QChar c);
    // Removes the last character; false when the text was already empty.
    bool backspace();
    // Large-table mode: the text typed since the last search has not been searched yet.
    bool searchPending() const { return pending_; }
    // Applies the text: runs at once in the normal mode, on request in large-table mode.
    void search();

    // The chosen key of the current row: an integer for a numeric key, text otherwise.
    QVariant currentKey() const;
    // The result when nothing is chosen: 0 or empty text.
    QVariant noKey() const;

private:
    enum class Loaded { None, Full, FullByKey, FirstRow, Filtered, Sought };
    void textChanged();
    void load(const LookupSql& sql, Loaded what);
    void showAll();
    // Shows the list from the first row whose field begins with the text, if there is one.
    void seek(const QString& field);

    LookupParams params_;
    LookupQuery query_;
    fb::DataSet& rows_;
    LookupColumn column_ = LookupColumn::Search;
    LookupMode mode_ = LookupMode::BeginsWith;
    QString text_;
    bool pending_ = false;
    Loaded loaded_ = Loaded::None;
};

} // namespace pv
