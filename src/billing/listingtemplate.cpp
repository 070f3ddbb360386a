/*
 * Builds a one-page report template for the billing listings from a column table. The page header
 * holds the practice name, the title, an optional subtitle, the column captions and a rule. A data
 * band repeats one line per row of the data set, preceded by a group band when a group field is
 * given. A footer holds the page count. Positions are in millimetres from the left margin.
 */
#include "billing/listingtemplate.h"

namespace pv {

report::ReportTemplate columnListingTemplate(const QString& name, const QString& dataSet,
                                             const std::vector<ListingColumn>& columns,
                                             const ListingHeading& heading) {
    using report::Band;
    using report::BandType;
    using report::HAlign;
    using report::makeObject;
    using report::ObjectType;
    using report::ReportObject;
    using report::textLine;

    report::TemplatePage page;
    // The printable width between the margins; a column of width 0 runs from its x to this edge.
    const double width = page.setup.width - page.setup.left - page.setup.right;
    // Yields the report expression [<dataSet>."<field>"], which is filled from each row of that
    // data set.
    const auto field = [&dataSet](const QString& f) { return QStringLiteral("[%1.\"%2\"]").arg(dataSet, f); };
    const auto columnWidth = [width](const ListingColumn& c) { return c.width > 0 ? c.width : width - c.x; };

    Band header;
    header.type = BandType::PageHeader;
    header.name = QStringLiteral("Cabecera");
    header.objects.push_back(
        textLine(QStringLiteral("Consulta"), QRectF(0, 0, width, 6), QStringLiteral("[nomreg]"), 10));
    header.objects.push_back(
        textLine(QStringLiteral("Titulo"), QRectF(0, 7, width, 8), heading.title, 13, true));
    // Captions start at 17 mm, or at 23 mm under a subtitle. The rule sits 6 mm below them and the
    // band ends 1 mm after it, so with a subtitle the header is 30 mm high.
    double y = 17;
    if (!heading.subtitle.isEmpty()) {
        header.objects.push_back(
            textLine(QStringLiteral("Subtitulo"), QRectF(0, 16, width, 6), heading.subtitle, 10));
        y = 23;
    }
    for (const ListingColumn& c : columns) {
        ReportObject title =
            textLine(QStringLiteral("T") + QLatin1String(c.field), QRectF(c.x, y, columnWidth(c) - 1, 5),
                     QString::fromUtf8(c.caption), 9, true);
        if (c.alignRight)
            title.halign = HAlign::Right;
        header.objects.push_back(title);
    }
    header.objects.push_back(
        makeObject(ObjectType::Line, QStringLiteral("Raya"), QRectF(0, y + 6, width, 0)));
    header.height = y + 7;

    Band rows;
    rows.type = BandType::MasterData;
    rows.name = dataSet;
    rows.dataSet = dataSet;
    rows.height = 5.5;
    for (const ListingColumn& c : columns) {
        // Each cell is 1 mm narrower than its column, leaving a gap before the next one, and does
        // not wrap, so a long value cannot grow the 5.5 mm row.
        ReportObject cell = textLine(QLatin1String(c.field), QRectF(c.x, 0.5, columnWidth(c) - 1, 4.5),
                                     field(QLatin1String(c.field)), 9);
        cell.wordWrap = false;
        if (c.alignRight)
            cell.halign = HAlign::Right;
        rows.objects.push_back(cell);
    }

    Band footer;
    footer.type = BandType::PageFooter;
    footer.name = QStringLiteral("Pie");
    footer.height = 8;
    footer.objects.push_back(makeObject(ObjectType::Line, QStringLiteral("RayaPie"), QRectF(0, 1, width, 0)));
    // The page count takes the left half of the footer, under the footer's rule.
    footer.objects.push_back(textLine(QStringLiteral("Paginas"), QRectF(0, 2, width / 2, 5),
                                      QStringLiteral("[Page] / [TotalPages]"), 8));

    if (heading.groupField.isEmpty()) {
        page.bands = {header, rows, footer};
    } else {
        Band group;
        group.type = BandType::GroupHeader;
        group.name = QStringLiteral("Grupo");
        group.condition = field(heading.groupField);
        group.height = 8;
        group.objects.push_back(
            textLine(QStringLiteral("Grupo"), QRectF(0, 2, width, 5), field(heading.groupField), 10, true));
        // The group band sits between the page header and the rows, so each group's heading comes
        // before its rows.
        page.bands = {header, group, rows, footer};
    }
    report::ReportTemplate tpl;
    tpl.name = name;
    tpl.pages.push_back(page);
    return tpl;
}

} // namespace pv
