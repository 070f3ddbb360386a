#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace pv {

class Tdm;

// "Browse fecha": the rows of a table whose date column holds a typed date. Column 1 is the key
// returned, column 2 the date searched, columns 3 to 5 optional; every name is checked to be an
// identifier before it goes into the statement, and the date is bound.
struct DateBrowseParams {
    QString table;
    QStringList columns; // 2 to 5
    QStringList titles;
    QString filter;  // a condition of the program's own (the run's patient filter), may be empty
    QString caption; // empty: "Ayuda " + the table in upper case
    bool numericKey = true;
    int orderColumn = 0; // 1-based; 0 none
    bool ascending = true;
};

QString dateBrowseCaption(const DateBrowseParams& params);
// The statement (fb::Error for a name that is not an identifier); one "?" for the date.
QString dateBrowseSql(const DateBrowseParams& params);
// The rows for a date, each its column values.
std::vector<std::vector<QVariant>> dateBrowseRows(Tdm& dm, const DateBrowseParams& params, const QDate& date);

} // namespace pv
