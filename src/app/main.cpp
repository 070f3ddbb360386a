#include "app/screens.h"
#include "app/startup.h"
#include "app/tfmenu.h"
#include "app/tfsplash.h"
#include "config/tpvconfig.h"
#include "platform/runtime/programend.h"
#include "platform/runtime/uiservice.h"
#include "platform/ui/application.h"
#include "platform/ui/widgetuiservice.h"

#include <QLocale>

// PULVANA_STOP_AT_SIGNIN=1 ends the run cleanly when the sign-in step is reached, which is how
// the start-up time is measured.
int main(int argc, char** argv) {
    pv::Application::blockTerminationSignals();
    pv::Application app(argc, argv);
    pv::setUi(std::make_unique<pv::WidgetUiService>());
    try {
        pv::StartupSequence startup({QCoreApplication::applicationDirPath(),
                                     QLocale::system().dateFormat(QLocale::ShortFormat), true});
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
