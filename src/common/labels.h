#pragma once

#include "platform/report/reportdata.h"

namespace pv {

// Prints the labels of `rows` (the data set "Etiquetas") with the template file of the template
// folder: `copies` of each, on the installed printer at `printerIndex` or, when there is none,
// the one the print dialog gives. A missing template is reported ("No se ha encontrado la
// plantilla …"); false when nothing was printed.
bool printLabels(const QString& templateFile, const report::MemoryTable& rows, int copies, int printerIndex);

// "Impresión de Etiquetas": asks how many labels to print, proposing `proposedCopies`; a
// cancel, a text that is not a whole number, or 0 prints nothing. Then prints them as above.
bool askAndPrintLabels(const QString& templateFile, const report::MemoryTable& rows, int proposedCopies,
                       int printerIndex);

} // namespace pv
