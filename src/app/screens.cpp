#include "app/screens.h"

#include "app/startup.h"
#include "app/tfmenu.h"
#include "config/runstate.h"
#include "log/tfverlogs.h"

namespace pv {

void registerScreens(TfMenu& menu, StartupSequence& startup) {
    menu.setScreen(QStringLiteral("miVerLog"), [&menu, &startup] {
        Tfverlogs viewer(&menu);
        if (viewer.open(runState().PathDbLog, startup.credentials()))
            viewer.exec();
    });
}

} // namespace pv
