#include "common/labels.h"

#include "config/runstate.h"
#include "platform/report/report.h"

namespace pv {

bool printLabels(const QString& templateFile, const report::MemoryTable& rows, int copies, int printerIndex) {
    report::Report labels;
    if (!labels.load(runState().PathFr3 + templateFile))
        return false;
    labels.setDataSet(QStringLiteral("Etiquetas"), &rows);
    labels.prepare();
    return labels.print({copies, printerIndex});
}

} // namespace pv
