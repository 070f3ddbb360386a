#pragma once

#include "platform/report/reportdata.h"

#include <memory>

namespace pv::fb {
class RecordView;
}

namespace pv {

// The rows the label templates print, known to them as the data set "Etiquetas": the patient
// label's (CdsEtiPac) and the visit label's (CdsEtiVis), which adds the visit, its date and its
// practitioner.
std::unique_ptr<report::MemoryTable> patientLabelTable();
std::unique_ptr<report::MemoryTable> visitLabelTable();

// Empties the patient-label rows and adds the patient's: every field from the patient row but
// the policy, the insurer and the province, which stay empty.
void fillPatientLabel(report::MemoryTable& labels, const fb::RecordView& patient);

} // namespace pv
