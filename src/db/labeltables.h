#pragma once

#include "platform/report/reportdata.h"

#include <memory>

namespace pv {

// The rows the label templates print, known to them as the data set "Etiquetas": the patient
// label's (CdsEtiPac) and the visit label's (CdsEtiVis), which adds the visit, its date and its
// practitioner.
std::unique_ptr<report::MemoryTable> patientLabelTable();
std::unique_ptr<report::MemoryTable> visitLabelTable();

} // namespace pv
