#pragma once

#include "platform/report/reporttemplate.h"

#include <QStringList>

namespace pv {

// The patient listing's printout: a page header with the practice's name and the title ([titulo]), the page
// number and the captions of the chosen columns, then one line per patient ("Pacientes") with
// those columns, their widths shared out over the page. Portrait A4, or landscape.
report::ReportTemplate listpacTemplate(const QStringList& fields, bool landscape, double fontSize);

} // namespace pv
