#pragma once

#include "platform/report/reportdata.h"

namespace pv {

// Prints the labels of `rows` (the data set "Etiquetas") with the template file of the template folder:
// `copies` of each, on the installed printer at `printerIndex` or, when there is none, the one the print
// dialog gives. A missing template is reported ("No se ha encontrado la plantilla …"); false when nothing was
// printed.
bool printLabels(const QString& templateFile, const report::MemoryTable& rows, int copies, int printerIndex);

} // namespace pv
