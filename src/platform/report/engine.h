#pragma once

#include "platform/report/prepared.h"
#include "platform/report/reportdata.h"
#include "platform/report/reporttemplate.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <map>

namespace pv::report {

// What a report is prepared from besides its template.
struct PrepareInputs {
    std::map<QString, QVariant> variables;         // by name; looked up case-insensitively
    std::map<QString, const DataSource*> dataSets; // by name; looked up case-insensitively
    QDateTime now;
    QString pictureFolder; // where a picture named by file is looked for
};

// Lays a template out on pages: bands in the order of the template, master data once per row,
// groups, child bands under their conditions, page headers and footers on every page, text that
// stretches, rich text that flows on to the next pages. Problems that do not stop the report (a
// missing field, variable or picture) are listed once each in `problems`.
PreparedReport prepareReport(const ReportTemplate& tpl, const PrepareInputs& inputs, QStringList& problems);

} // namespace pv::report
