#pragma once

#include <QString>
#include <QStringList>

namespace pv::fb {

// SQL with named parameters (":HISTORIA", ":OLD_ID"), as the data sets' statements are written,
// turned into positional "?" parameters and the list of names in order. Colons inside quotes
// and comments are left alone.
struct NamedSql {
    QString sql;
    QStringList names; // upper case, one per "?"

    static NamedSql parse(const QString& text);
};

} // namespace pv::fb
