#include "platform/runtime/programend.h"
#include "platform/runtime/uiservice.h"
#include "platform/ui/application.h"
#include "platform/ui/widgetuiservice.h"

#include <QMainWindow>

int main(int argc, char** argv) {
    pv::Application app(argc, argv);
    pv::setUi(std::make_unique<pv::WidgetUiService>());
    try {
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Pulvana"));
        window.resize(1024, 700);
        window.show();
        return app.exec();
    } catch (const pv::ProgramEnd& end) {
        return end.exitCode;
    }
}
