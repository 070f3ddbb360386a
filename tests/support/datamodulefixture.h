/*
 * Gives each database test a temporary program folder with copied databases, a scripted UI and a
 * data module connected to those files. SetUp installs the UI before the module is built and
 * points the run state at the folder's three databases. The helpers write test data through the
 * module's own databases. They read results back through a separate attachment, so a test sees
 * only what was committed.
 */
#pragma once

#include "config/runstate.h"
#include "db/datamod.h"
#include "platform/fb/query.h"
#include "platform/fb/unitofwork.h"
#include "support/programfolder.h"
#include "support/scriptedui.h"

#include <gtest/gtest.h>

namespace pvtest {

// A program folder with fresh databases and the data module connected to them.
class DataModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui = &ScriptedUi::install();
        run.PathDb = folder.mainDatabase();
        run.PathDbDoc = folder.documentsDatabase();
        run.PathDbLog = folder.logDatabase();
        // The module is built from the run state, so all three paths must be set before this line;
        // ASSERT_TRUE ends the test when it cannot connect.
        dm = std::make_unique<pv::Tdm>(run, pv::fb::Credentials::configured());
        ASSERT_TRUE(dm->isConnected());
    }
    void TearDown() override { dm.reset(); }

    // Test data, written and committed at once as another workstation would.
    void sql(const QString& statement, const std::vector<QVariant>& params = {}) {
        pv::fb::UnitOfWork unit(dm->mainDatabase());
        pv::fb::execute(unit.main(), statement, params);
        unit.commit();
    }
    void sqlDocuments(const QString& statement, const std::vector<QVariant>& params = {}) {
        pv::fb::UnitOfWork unit(dm->documentsDatabase());
        pv::fb::execute(unit.main(), statement, params);
        unit.commit();
    }

    // What another workstation sees, committed.
    QVariant committed(const QString& sql, const std::vector<QVariant>& params = {}) {
        pv::fb::Attachment other = pv::fb::Attachment::attach(run.PathDb);
        pv::fb::Transaction tr(other);
        pv::fb::Statement s(tr, sql);
        s.bindAll(params);
        // Only the first column of the first row is returned; a query with no rows gives an
        // invalid QVariant.
        return s.executeAndFetch() ? s.value(0) : QVariant();
    }

    ProgramFolder folder;
    pv::RunState run;
    ScriptedUi* ui = nullptr;
    std::unique_ptr<pv::Tdm> dm;
};

} // namespace pvtest
