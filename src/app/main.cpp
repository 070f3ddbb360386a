#include "app/newspage.h"
#include "app/screens.h"
#include "app/startup.h"
#include "app/tfmenu.h"
#include "app/tfsplash.h"
#include "common/programuiservice.h"
#include "config/runstate.h"
#include "config/tpvconfig.h"
#include "db/connectionloss.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/programend.h"
#include "platform/runtime/uiservice.h"
#include "platform/ui/application.h"

// PULVANA_STOP_AT_SIGNIN=1 ends the run cleanly when the sign-in step is reached, which is how
// the start-up time is measured.
int main(int argc, char** argv) {
    pv::Application::blockTerminationSignals();
    pv::Application app(argc, argv);
    pv::setUi(std::make_unique<pv::ProgramUiService>());
    pv::Application::setDatabaseErrorHandler(pv::showDatabaseError);
    pv::applyCommandLine(QCoreApplication::arguments(), pv::runState());
    try {
        // Dates are shown, typed and stored in the program's own format, whatever the
        // workstation's locale says; that is the format the start-up check looks at.
        pv::StartupSequence startup({QCoreApplication::applicationDirPath(), pv::programDateFormat(), true});
        startup.run();
        pv::TfMenu menu(startup.config());
        menu.setSplash(startup.takeSplash());
        pv::registerScreens(menu, startup);
        menu.setStopAtSignIn(qEnvironmentVariableIntValue("PULVANA_STOP_AT_SIGNIN") == 1);
        app.handleTerminationSignals([&menu] { menu.close(); });
        menu.show();
        return app.run();
    } catch (const pv::ProgramEnd& end) {
        return end.exitCode;
    } catch (const std::exception& e) {
        pv::Application::showUncaught(QString::fromUtf8(e.what()));
        return 1;
    }
}
