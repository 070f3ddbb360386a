/*
 * Holds the run-wide RunState as a function-local static, next to the default report fonts and the
 * message pieces other files join into their texts.
 */
#include "config/runstate.h"

namespace pv {

RunState& runState() {
    static RunState state;
    return state;
}

void resetRunState() {
    // Assigns a freshly constructed RunState, so every field, fonts included, returns to its
    // declared default.
    runState() = RunState();
}

QFont defaultParagraphFont() {
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(10);
    return f;
}

QFont defaultTitleFont() {
    QFont f = defaultParagraphFont();
    f.setBold(true);
    f.setUnderline(true);
    return f;
}

QString lineBreak() {
    return QStringLiteral("\n");
}

QString blankLine() {
    return QStringLiteral("\n\n");
}

QString cannotGoOn() {
    return QStringLiteral("El programa no puede continuar.") + lineBreak() +
           QStringLiteral("Consulte con el administrador del sistema.") + lineBreak();
}

} // namespace pv
