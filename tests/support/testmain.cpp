#include "support/fbserver.h"

#include "platform/ui/application.h"
#include <gtest/gtest.h>

// The main of every test executable: the program's own application object (offscreen unless the caller chose
// a platform), GoogleTest, and the shared Firebird server stopped at the end if a test started it.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Password hashes at a test's work factor: the stored form names its own, and the tests
    // check the program's default separately.
    if (!qEnvironmentVariableIsSet("PV_PASSWORD_ITERATIONS"))
        qputenv("PV_PASSWORD_ITERATIONS", "1000");
    pv::Application app(argc, argv);
    // Death tests re-run the executable for the one test: no forking of a process whose
    // database engine and toolkit already run threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    pvtest::FirebirdServer::stopShared();
    return result;
}
