/*
 * Checks buildLogQuery, which turns a LogFilter into SQL text plus named parameters. Each test
 * starts from allProcesses, a one-day filter with every action code from 1 to 31, and changes only
 * the part it examines: the user, address, workstation and text fields, the date bounds, or the
 * set of processes. The expected SQL is built in a fixed order: date range, then user, address and
 * workstation conditions, then the action list, then the text condition.
 */
#include "log/logsearch.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace pv;

namespace {

// A filter for 10 March 2016 alone with codes 1 through 31 selected, so the accion list in the SQL
// reads 1 to 31 in full.
LogFilter allProcesses() {
    LogFilter f;
    f.from = QDate(2016, 3, 10);
    f.to = QDate(2016, 3, 10);
    for (int code = 1; code <= 31; ++code)
        f.processes.insert(code);
    return f;
}

// Each case gives only the condition that falls between the date range and the action list, and an
// empty sql means no extra condition. User 0 adds nothing and -1 adds usuario. "5" goes to the old
// ip column, while a dotted address, or 99999, goes to ip4.
TEST(LogSearch, TheQueryBindsWhatWasTyped) {
    const struct {
        const char* name;
        int user;
        const char* ip;
        const char* pc;
        const char* text;
        const char* sql;
    } cases[] = {
        {"everything", 0, "", "", "", ""},
        {"administrator", -1, "", "", "", " and usuario=:USUARIO"},
        {"old numeric address", 0, "5", "", "", " and ip=:IP"},
        {"dotted address", 0, "192.168.1.5", "", "", " and ip4=:IP4"},
        {"a number too large for the old column", 0, "99999", "", "", " and ip4=:IP4"},
        {"a fragment with quotes", 0, "192.'1", "PC'1", "D'ANGELO", " and ip4=:IP4 and pc=:PC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogFilter f = allProcesses();
        f.user = c.user;
        f.ip = QString::fromUtf8(c.ip);
        f.pc = QString::fromUtf8(c.pc);
        f.contains = {QString::fromUtf8(c.text), QString(), QString()};
        const std::optional<LogQuery> q = buildLogQuery(f);
        ASSERT_TRUE(q.has_value());
        QString expected = QStringLiteral("select * from tabla where fecha between :DESDE and :HASTA") +
                           QString::fromUtf8(c.sql) +
                           QStringLiteral(" and accion in (1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,"
                                          "16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31)");
        // Only the first containing text is filled in, so at most one containing condition follows
        // the action list, and only when that text is not empty.
        if (*c.text)
            expected += QStringLiteral(" and comentario containing :TEXTO1");
        EXPECT_EQ(q->sql, expected);
        // The cases type quotes into ip, pc and text, so a quote anywhere in the SQL would mean
        // typed input was pasted in rather than bound as a parameter.
        EXPECT_FALSE(q->sql.contains(u'\'')) << "nothing typed is pasted into the SQL";
    }
}

// From and to are the same date, yet DESDE is midnight and HASTA is 23:59:59.999, so every moment
// of that day matches.
TEST(LogSearch, DatesCoverWholeDays) {
    const std::optional<LogQuery> q = buildLogQuery(allProcesses());
    ASSERT_TRUE(q);
    EXPECT_EQ(q->params.at(QStringLiteral("DESDE")).toDateTime(), QDateTime(QDate(2016, 3, 10), QTime(0, 0)));
    EXPECT_EQ(q->params.at(QStringLiteral("HASTA")).toDateTime(),
              QDateTime(QDate(2016, 3, 10), QTime(23, 59, 59, 999)));
}

// The set {24, 3, 1} comes out as 1,3,24, and an empty set gives no query at all rather than an
// empty in-list.
TEST(LogSearch, ProcessesInCodeOrderAndNoneMeansNoQuery) {
    LogFilter f = allProcesses();
    f.processes = {24, 3, 1};
    EXPECT_TRUE(buildLogQuery(f)->sql.endsWith(QStringLiteral(" and accion in (1,3,24)")));
    f.processes.clear();
    EXPECT_FALSE(buildLogQuery(f).has_value());
}

} // namespace
