#pragma once

#include "config/runstate.h"
#include "db/dbcreation.h"
#include "platform/fb/attachment.h"
#include "platform/fb/query.h"
#include "platform/fb/unitofwork.h"
#include "support/fbserver.h"
#include "support/scriptedui.h"

#include <atomic>
#include <gtest/gtest.h>

namespace pvtest {

// The program's main and documents databases, fresh for each test, on the loopback server: what
// several workstations share. Each workstation of a test makes its own data module on them, from
// `run`; the last one made is the run's.
class ServerDatabasesTest : public ::testing::Test {
protected:
    void SetUp() override {
        FirebirdServer& server = FirebirdServer::shared();
        ASSERT_TRUE(server.running()) << server.failure().toStdString();
        ui = &ScriptedUi::install();
        pv::resetRunState();
        static std::atomic<int> counter{0};
        const int n = ++counter;
        run.PathDb = server.databasePath(QStringLiteral("shared-main%1.fdb").arg(n));
        run.PathDbDoc = server.databasePath(QStringLiteral("shared-doc%1.fdb").arg(n));
        pv::createCarriedDatabase(run.PathDb, pv::CarriedDatabase::Main, server.credentials());
        pv::createCarriedDatabase(run.PathDbDoc, pv::CarriedDatabase::Documents, server.credentials());
    }
    void TearDown() override { pv::resetRunState(); }

    static pv::fb::Credentials credentials() { return FirebirdServer::shared().credentials(); }

    // Written and committed at once, as a third workstation would, in the main or documents
    // database.
    void sql(const QString& statement, const std::vector<QVariant>& params = {}) {
        write(run.PathDb, statement, params);
    }
    void sqlDocuments(const QString& statement, const std::vector<QVariant>& params = {}) {
        write(run.PathDbDoc, statement, params);
    }
    // What any workstation reads now, committed, in the main database.
    QVariant committed(const QString& sql, const std::vector<QVariant>& params = {}) {
        pv::fb::Attachment db = pv::fb::Attachment::attach(run.PathDb, credentials());
        pv::fb::Transaction tr(db, pv::fb::TransactionOptions::readOnlyCommitted());
        return pv::fb::queryValue(tr, sql, params);
    }

    pv::RunState run;
    ScriptedUi* ui = nullptr;

private:
    static void write(const QString& path, const QString& statement, const std::vector<QVariant>& params) {
        pv::fb::Attachment db = pv::fb::Attachment::attach(path, credentials());
        pv::fb::UnitOfWork unit(db);
        pv::fb::execute(unit.main(), statement, params);
        unit.commit();
    }
};

} // namespace pvtest
