/*
 * Builds the printout template for the patient listing: a page header band holding the title, the
 * page line, one caption per chosen field and a closing rule, and a master-data band bound to the
 * "Pacientes" data set with one cell per field. Captions and cells are placed in the same loop
 * with the same x and width, so each caption sits over its column. Widths are the printable width
 * shared out in proportion to each field's weight().
 */
#include "patients/listpacreport.h"

#include "patients/listpacfilter.h"

#include <algorithm>
#include <utility>

namespace pv {

namespace {

// How wide a column is against the others.
double weight(const QString& field) {
    // Checked first, so these fields get 0.7 whatever the later tests say.
    static const QStringList narrow = {"SEXO", "GS1", "GS2", "LOPD", "LOPDNO", "DESACTIVADO"};
    static const QStringList wide = {"APPNOM", "DIRECCION", "DIRECCION2", "EMAIL", "APELLIDOS", "POBLACION"};
    if (narrow.contains(field))
        return 0.7;
    // APPNOM is also in `wide`; this test comes before that one, so it gets 4 and not 3.
    if (field == QLatin1String("APPNOM"))
        return 4;
    if (wide.contains(field))
        return 3;
    if (field == QLatin1String("HISTORIA") || field == QLatin1String("CP"))
        return 1.2;
    return 2;
}

} // namespace

report::ReportTemplate listpacTemplate(const QStringList& fields, bool landscape, double fontSize) {
    using namespace report;
    TemplatePage page;
    // Only width and height trade places; the margins stay as they are.
    if (landscape)
        std::swap(page.setup.width, page.setup.height);
    const double printable = page.setup.width - page.setup.left - page.setup.right;
    // 0.3528 converts points to millimetres and 1.3 adds leading, with 3.5 as the floor: 10 pt
    // gives 4.59, while 7 pt (3.21) is raised to 3.5.
    const double line = std::max(3.5, fontSize * 0.3528 * 1.3);

    Band header;
    header.type = BandType::PageHeader;
    header.name = QStringLiteral("PageHeader1");
    // Room for the title and page line above y = 10, where the captions go, plus one line of
    // captions and 1 of space for the rule placed at height - 0.5.
    header.height = 12 + line + 1;
    header.objects.push_back(textLine(QStringLiteral("Titulo"), QRectF(0, 0, printable * 0.6, 7),
                                      QStringLiteral("[titulo]"), 12, true));
    ReportObject pageNumber =
        textLine(QStringLiteral("Pagina"), QRectF(printable * 0.6, 0, printable * 0.4, 6),
                 QStringLiteral("[Now]   Pag. [Page] / [TotalPages]"), 9);
    pageNumber.halign = HAlign::Right;
    header.objects.push_back(pageNumber);

    Band rows;
    rows.type = BandType::MasterData;
    rows.name = QStringLiteral("MasterData1");
    rows.dataSet = QStringLiteral("Pacientes");
    rows.height = line;

    double total = 0;
    for (const QString& field : fields)
        total += weight(field);
    double x = 0;
    for (const QString& field : fields) {
        // With weights HISTORIA 1.2, APPNOM 4 and SEXO 0.7 the total is 5.9, so with 190 printable
        // they get about 38.6, 128.8 and 22.5; the total > 0 test avoids a division by zero.
        const double width = total > 0 ? printable * weight(field) / total : 0;
        header.objects.push_back(textLine(QStringLiteral("T") + field, QRectF(x, 10, width, line),
                                          listpacCaption(field), fontSize, true));
        // Each cell is 0.5 narrower than its share, which leaves a gap before the next column.
        ReportObject cell = textLine(field, QRectF(x, 0, width - 0.5, line),
                                     QStringLiteral("[Pacientes.\"%1\"]").arg(field), fontSize);
        cell.dateFormat = QStringLiteral("dd/MM/yyyy");
        rows.objects.push_back(cell);
        x += width;
    }
    header.objects.push_back(
        makeObject(ObjectType::Line, QStringLiteral("Linea"), QRectF(0, header.height - 0.5, printable, 0)));
    page.bands = {header, rows};
    ReportTemplate tpl;
    tpl.name = QStringLiteral("Listado de pacientes");
    tpl.pages.push_back(page);
    return tpl;
}

} // namespace pv
