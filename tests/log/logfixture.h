#pragma once

#include "config/runstate.h"
#include "log/tpvlog.h"
#include "platform/fb/statement.h"
#include "platform/runtime/clock.h"
#include "support/programfolder.h"
#include "support/scriptedui.h"

#include <gtest/gtest.h>

namespace pvtest {

// A program folder with its databases, the log writer open on its log database and the clock at
// a known moment.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui = &ScriptedUi::install();
        clock = std::make_shared<pv::FixedClock>(QDateTime(QDate(2016, 3, 10), QTime(9, 15, 0)));
        pv::setClock(clock);
    }
    void TearDown() override {
        log.reset();
        pv::setClock(nullptr);
    }
    void openLog(const QString& path = {}) {
        log = std::make_unique<pv::TpvLog>(path.isEmpty() ? folder.logDatabase() : path,
                                           pv::fb::Credentials::configured());
    }
    // The log's rows, one text per row: "usuario|accion|pc|ip4|comentario".
    QStringList rows(const QString& path = {}) {
        pv::fb::Attachment db = pv::fb::Attachment::attach(path.isEmpty() ? folder.logDatabase() : path);
        pv::fb::Transaction tr(db);
        pv::fb::Statement s(
            tr, QStringLiteral("select usuario, accion, pc, ip4, comentario from tabla order by fecha"));
        s.execute();
        QStringList out;
        while (s.next())
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(s.asString(0), s.asString(1), s.asString(2), s.asString(3), s.asString(4));
        return out;
    }

    ProgramFolder folder;
    ScriptedUi* ui = nullptr;
    std::shared_ptr<pv::FixedClock> clock;
    std::unique_ptr<pv::TpvLog> log;
};

} // namespace pvtest
