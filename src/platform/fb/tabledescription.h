#pragma once

#include <QString>
#include <QStringList>

namespace pv::fb {

// One table as the program writes it: its name, every column the program writes (the key
// included) and the key. Written once per table, it gives the data set its insert, update,
// delete and refresh statements, and whatever else lists the table's columns (label rows,
// forms). Names are program constants.
struct TableDescription {
    QString table;
    QStringList columns;
    QStringList key;
    // Columns written without the check that they still hold what was read: stamps such as who
    // changed the row last, which every save writes and the last save rightly wins.
    QStringList unchecked = {};
};

} // namespace pv::fb
