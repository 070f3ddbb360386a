#pragma once

#include "platform/report/reporttemplate.h"

#include <QString>
#include <vector>

namespace pv {

// One column of a billing listing: the field of its data set, its caption (a report variable such
// as "[otronom]" works too), where it starts and how wide it is, in millimetres.
struct ListingColumn {
    const char* field;
    const char* caption;
    double x;
    double width; // 0: up to the right margin
    bool alignRight = false;
};

// What a listing shows above its columns.
struct ListingHeading {
    QString title = QStringLiteral("[texto]"); // the big line under the practice name "[nomreg]"
    QString subtitle;                          // an optional line under the title
    // A group band over the rows, on this field's changes; empty for none.
    QString groupField;
};

// The billing listings' layout: the practice name, a title, the column captions under a rule, one
// line per row of `dataSet`, and the page number at the foot of each page.
report::ReportTemplate columnListingTemplate(const QString& name, const QString& dataSet,
                                             const std::vector<ListingColumn>& columns,
                                             const ListingHeading& heading = {});

} // namespace pv
