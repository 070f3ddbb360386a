/*
 * Prints label rows through a report template from the folder in runState().PathFr3: it loads the
 * template, binds the rows as the "Etiquetas" data set, prepares, then prints. askAndPrintLabels
 * first asks the user for the copy count.
 */
#include "common/labels.h"

#include "config/runstate.h"
#include "platform/report/report.h"
#include "platform/runtime/uiservice.h"

namespace pv {

bool printLabels(const QString& templateFile, const report::MemoryTable& rows, int copies, int printerIndex) {
    report::Report labels;
    if (!labels.load(runState().PathFr3 + templateFile))
        return false;
    labels.setDataSet(QStringLiteral("Etiquetas"), &rows);
    labels.prepare();
    return labels.print({copies, printerIndex});
}

bool askAndPrintLabels(const QString& templateFile, const report::MemoryTable& rows, int proposedCopies,
                       int printerIndex) {
    const std::optional<QString> typed =
        ui().inputText(QStringLiteral("Impresión de Etiquetas"),
                       QStringLiteral("Introduzca el número de etiquetas que desea imprimir"),
                       QString::number(proposedCopies), {4});
    if (!typed)
        return false;
    bool whole = false;
    // The answer is trimmed before converting: " 12 " gives 12, while "3,5", "-2" or "0" print
    // nothing.
    const int copies = typed->trimmed().toInt(&whole);
    if (!whole || copies <= 0)
        return false;
    return printLabels(templateFile, rows, copies, printerIndex);
}

} // namespace pv
