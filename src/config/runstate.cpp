#include "config/runstate.h"

namespace pv {

namespace {

RunState makeInitialState() {
    RunState s;
    s.ParagraphFont = defaultParagraphFont();
    s.TitleFont = defaultTitleFont();
    return s;
}

} // namespace

RunState& runState() {
    static RunState state = makeInitialState();
    return state;
}

void resetRunState() { runState() = makeInitialState(); }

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

QString lineBreak() { return QStringLiteral("\n"); }

QString blankLine() { return QStringLiteral("\n\n"); }

} // namespace pv
