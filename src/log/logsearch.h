#pragma once

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <optional>
#include <vector>

namespace pv {

namespace fb {
class Transaction;
}

// What the activity-log viewer searches for.
struct LogFilter {
    QDate from;
    QDate to;
    int user = 0; // 0: everyone; -1: the administrator
    QString ip;   // a number: the old numeric column; otherwise the dotted address
    QString pc;
    QSet<int> processes;  // action codes
    QStringList contains; // every non-empty text must occur in the comment
};

struct LogQuery {
    QString sql;                        // with named parameters
    std::map<QString, QVariant> params; // their values
};

// The query of a search; nullopt when no process is selected. Every typed value is bound; the
// action codes are integers of the program's own list.
std::optional<LogQuery> buildLogQuery(const LogFilter& filter);

// The users the viewer knows, by name: all of them name the log's rows; the user filter offers
// those whose kind is known and is not a generic agenda ("tipo<>'G'", which leaves out a user
// without a kind too).
struct LogUser {
    int id = 0;
    QString name;
    bool offered = false;
};
std::vector<LogUser> logUsers(fb::Transaction& reading);

} // namespace pv
