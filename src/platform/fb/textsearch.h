#pragma once

#include <QString>

namespace pv::fb {

class Attachment;
class Transaction;

// A text column as searches and lists compare it: without regard to case or accents, so that
// "nunez" finds "NÚÑEZ" and both sort together. It is the column under the case- and
// accent-insensitive collation of the connection's character set (UNICODE_CI_AI on the program's
// UTF8 databases, WIN_PTBR on the Windows-1252 databases of older installations). Expression
// indexes are made on the same text, so that a search or an order on it can use them.
// `column` is a program constant or a checked identifier.
QString accentFreeText(bool win1252, const QString& column);
QString accentFreeText(const Attachment& db, const QString& column);
QString accentFreeText(const Transaction& tr, const QString& column);

// The plan of a "contains" search over one table, put before its order by: the table read in
// storage order and what is found sorted. Such a search compares every row whatever the plan;
// walking the name index to keep its order would read the rows one by one in that order, which
// costs three times as much when few rows match. `table` is a checked identifier.
QString scanThenSortPlan(const QString& table);

// Whether the transaction's connection talks WIN1252 (a database of the older installations).
bool talksWin1252(const Transaction& tr);

} // namespace pv::fb
