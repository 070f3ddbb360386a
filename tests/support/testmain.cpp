#include "support/fbserver.h"

#include "platform/ui/application.h"
#include <gtest/gtest.h>

// The main of every test executable: the program's own application object (offscreen unless the caller chose
// a platform), GoogleTest, and the shared Firebird server stopped at the end if a test started it.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    pv::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    pvtest::FirebirdServer::stopShared();
    return result;
}
