// Laying reports out on pages: bands in order, rows, headers and footers on every page, groups
// with their sums, conditional child bands, columns, stretching text, rich text running on to
// the next pages, and the page numbers of appended reports.

#include "platform/money/money.h"
#include "platform/report/engine.h"
#include "platform/report/report.h"
#include "reportfixture.h"
#include "support/scriptedui.h"

using namespace pv::report;
using pvtest::band;
using pvtest::oneRecipe;
using pvtest::textObject;

namespace {

// Fixture whose inputs keep the data sets and variables across prepare calls in one test; the
// table stays owned here because inputs holds only a raw pointer to it.
class ReportEngineTest : public ::testing::Test {
protected:
    // Clearing problems first means each check sees only the messages of this preparation.
    PreparedReport prepare(const ReportTemplate& tpl) {
        problems.clear();
        return prepareReport(tpl, inputs, problems);
    }
    // A data set "Lineas" of n rows: N (1..n), GRUPO (A for the first half), IMPORTE (N euros).
    void lines(int n) {
        table = std::make_unique<MemoryTable>(QStringList{"N", "GRUPO", "IMPORTE", "OBS"});
        for (int i = 1; i <= n; ++i) {
            const int row = table->append();
            table->setValue(row, QStringLiteral("N"), i);
            // (n + 1) / 2 puts the middle row of an odd count into group A: for 5 rows, rows 1 to
            // 3 are A.
            table->setValue(row, QStringLiteral("GRUPO"),
                            i <= (n + 1) / 2 ? QStringLiteral("A") : QStringLiteral("B"));
            // The amount is i × 100 + 50 cents, so row 1 holds 1.50 and the group sums below are
            // 1.50 + 2.50 + 3.50 = 7.50 for A and 16.50 for B.
            table->setValue(row, QStringLiteral("IMPORTE"),
                            QVariant::fromValue(pv::Money::fromCents(i * 100 + 50)));
            // Only every third row has an observation, so conditional bands over OBS print for
            // rows 3 and 6 alone.
            table->setValue(row, QStringLiteral("OBS"),
                            i % 3 == 0 ? QStringLiteral("obs %1").arg(i) : QString());
        }
        // The pointer must stay valid until prepare has run; replacing table destroys the previous
        // data set.
        inputs.dataSets[QStringLiteral("Lineas")] = table.get();
    }

    PrepareInputs inputs;
    QStringList problems;
    std::unique_ptr<MemoryTable> table;
};

// 148 mm less two 10 mm margins and the 10 mm header and footer leave 108 mm, room for ten 10 mm
// rows. The title takes one row's place on page 1, so 9 + 8 × 10 + 2 = 91 rows, with the summary
// after the last two rows on page 10.
TEST_F(ReportEngineTest, RowsFillPagesUnderTheirHeadersAndAboveTheirFooters) {
    lines(91);
    inputs.variables[QStringLiteral("nomreg")] = QStringLiteral("Clínica Sur");
    // A5-high pages: 148 mm, 10 mm margins, 10 mm header and footer: 108 mm for 10 mm rows.
    const PreparedReport report = prepare(oneRecipe(
        {band(BandType::PageHeader, 10, {textObject(QStringLiteral("[nomreg]"))}),
         band(BandType::ReportTitle, 10, {textObject(QStringLiteral("Listado"))}),
         band(BandType::MasterData, 10, {textObject(QStringLiteral("Fila [Lineas.\"N\"]"))},
              QStringLiteral("Lineas")),
         band(BandType::Summary, 10, {textObject(QStringLiteral("Fin"))}),
         band(BandType::PageFooter, 10, {textObject(QStringLiteral("Pag. [Page] / [TotalPages]"))})},
        148));
    ASSERT_EQ(report.pageCount(), 10); // 9 rows under the title, then 10 a page, 2 and the summary
    // Page 1 already shows the final total of 10, and every page starts with the header and ends
    // with its own footer.
    for (int p = 0; p < report.pageCount(); ++p) {
        SCOPED_TRACE(p);
        const QString text = report.pageText(p);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Clínica Sur"))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("Pag. %1 / 10").arg(p + 1))) << text.toStdString();
        // 148 - 10 is the bottom margin; 0.01 mm absorbs floating point error.
        for (const PreparedItem& item : report.page(p).items)
            EXPECT_LE(item.rect.bottom(), 148 - 10 + 0.01) << "nothing below the bottom margin";
    }
    // pageText joins the texts of a page's items with newlines in layout order, which the contains
    // checks rely on.
    EXPECT_TRUE(report.pageText(0).contains(QStringLiteral("Listado\nFila 1\n")));
    EXPECT_TRUE(report.pageText(0).contains(QStringLiteral("Fila 9\nPag.")));
    EXPECT_TRUE(report.pageText(1).contains(QStringLiteral("Clínica Sur\nFila 10\n")));
    EXPECT_TRUE(report.pageText(9).contains(QStringLiteral("Fila 91\nFin\n")));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// The group header's condition names GRUPO, and a new group starts each time that value changes.
// Footer SUM and COUNT cover only the rows of the group being closed, while the summary SUM covers
// all six: 7.50 + 16.50 = 24.00. The summary has no number format and still shows two decimals
// with a comma.
TEST_F(ReportEngineTest, GroupsWithTheirSumsAndConditionalChildBands) {
    lines(6);
    Band header = band(BandType::GroupHeader, 5, {textObject(QStringLiteral("Grupo [Lineas.\"GRUPO\"]"))});
    header.condition = QStringLiteral("[Lineas.\"GRUPO\"]");
    ReportObject sum =
        textObject(QStringLiteral("Total [Lineas.\"GRUPO\"]: [SUM(Lineas.\"IMPORTE\")]"), 0, 5, 50);
    sum.numberFormat = QStringLiteral("#,##0.00");
    ReportObject count = textObject(QStringLiteral("en [COUNT(Lineas)]"), 0, 5, 30);
    // Moving the count to x = 60 places it beside the sum in the same footer band; its text
    // follows the sum's in pageText.
    count.rect.moveLeft(60);
    Band child = band(BandType::Child, 5, {textObject(QStringLiteral("  [Lineas.\"OBS\"]"))});
    // An empty OBS makes the condition false, so the child band prints only after rows 3 and 6.
    child.condition = QStringLiteral("[Lineas.\"OBS\"]");
    const PreparedReport report = prepare(oneRecipe(
        {header,
         band(BandType::MasterData, 5, {textObject(QStringLiteral("[Lineas.\"N\"]"))},
              QStringLiteral("Lineas")),
         child, band(BandType::GroupFooter, 5, {sum, count}),
         band(BandType::Summary, 5, {textObject(QStringLiteral("Total: [SUM(Lineas.\"IMPORTE\")]"))})}));
    ASSERT_EQ(report.pageCount(), 1);
    EXPECT_EQ(report.pageText(0),
              QStringLiteral("Grupo A\n1\n2\n3\n  obs 3\nTotal A: 7,50\nen 3\n"
                             "Grupo B\n4\n5\n6\n  obs 6\nTotal B: 16,50\nen 3\nTotal: 24,00"));
}

// Four rows E1/S1, E1/S1, E1/S2, E2/S2. Footers close in the reverse order of the headers, inner
// first, and a change of the outer value also closes and reopens the inner group even though SEG
// stays S2, so the sums restart: 2, 1, 3, then 1 and 1.
TEST_F(ReportEngineTest, NestedGroupsCloseFromTheInside) {
    table = std::make_unique<MemoryTable>(QStringList{"ENT", "SEG", "X"});
    for (const auto& [ent, seg] : std::vector<std::pair<const char*, const char*>>{
             {"E1", "S1"}, {"E1", "S1"}, {"E1", "S2"}, {"E2", "S2"}}) {
        const int row = table->append();
        table->setValue(row, QStringLiteral("ENT"), QLatin1String(ent));
        table->setValue(row, QStringLiteral("SEG"), QLatin1String(seg));
        table->setValue(row, QStringLiteral("X"), 1);
    }
    inputs.dataSets[QStringLiteral("D")] = table.get();
    Band outer = band(BandType::GroupHeader, 5, {textObject(QStringLiteral("<[D.\"ENT\"]"))});
    outer.condition = QStringLiteral("[D.\"ENT\"]");
    Band inner = band(BandType::GroupHeader, 5, {textObject(QStringLiteral("<<[D.\"SEG\"]"))});
    inner.condition = QStringLiteral("[D.\"SEG\"]");
    const PreparedReport report = prepare(oneRecipe(
        {outer, inner, band(BandType::MasterData, 5, {textObject(QStringLiteral("x"))}, QStringLiteral("D")),
         band(BandType::GroupFooter, 5, {textObject(QStringLiteral("[D.\"SEG\"]>> [SUM(D.\"X\")]"))}),
         band(BandType::GroupFooter, 5, {textObject(QStringLiteral("[D.\"ENT\"]> [SUM(D.\"X\")]"))})}));
    EXPECT_EQ(report.pageText(0).split(u'\n'),
              (QStringList{"<E1", "<<S1", "x", "x", "S1>> 2", "<<S2", "x", "S2>> 1", "E1> 3", "<E2", "<<S2",
                           "x", "S2>> 1", "E2> 1"}));
}

// With 4 rows, rows 1 and 2 are A and rows 3 and 4 are B; the page break comes only before the
// second group, not before the first header.
TEST_F(ReportEngineTest, AGroupThatStartsANewPage) {
    lines(4);
    Band header = band(BandType::GroupHeader, 5, {textObject(QStringLiteral("Grupo [Lineas.\"GRUPO\"]"))});
    header.condition = QStringLiteral("[Lineas.\"GRUPO\"]");
    header.startNewPage = true;
    const PreparedReport report = prepare(
        oneRecipe({header, band(BandType::MasterData, 5, {textObject(QStringLiteral("[Lineas.\"N\"]"))},
                                QStringLiteral("Lineas"))}));
    ASSERT_EQ(report.pageCount(), 2) << "no empty first page";
    EXPECT_EQ(report.pageText(0), QStringLiteral("Grupo A\n1\n2"));
    EXPECT_EQ(report.pageText(1), QStringLiteral("Grupo B\n3\n4"));
}

// With suppressRepeated a text equal to the one in the row above prints empty, while the hidden
// number prints nothing at all. So five rows A, A, A, B, B give the lines "A", "", "", "B", "",
// and the alternate fill draws a frame behind rows 2 and 4 only.
TEST_F(ReportEngineTest, ColumnsAlternatingFillsHiddenObjectsAndRepeatedValues) {
    lines(5);
    Band master = band(BandType::MasterData, 5,
                       {textObject(QStringLiteral("[Lineas.\"GRUPO\"]"), 0, 5, 20),
                        textObject(QStringLiteral("[Lineas.\"N\"]"), 0, 5, 20)},
                       QStringLiteral("Lineas"));
    master.objects[0].suppressRepeated = true;
    master.objects[0].name = QStringLiteral("Grupo");
    master.objects[1].visibleIf = QStringLiteral("[swNumeros]");
    master.alternateFill = QColor(0xF0, 0xF0, 0xF0);
    inputs.variables[QStringLiteral("swNumeros")] = false;
    PreparedReport report = prepare(oneRecipe({master}));
    EXPECT_EQ(report.pageText(0), QStringLiteral("A\n\n\nB\n"));
    int fills = 0;
    for (const PreparedItem& item : report.page(0).items)
        fills += item.kind == PreparedItem::Frame && item.fill == QColor(0xF0, 0xF0, 0xF0);
    EXPECT_EQ(fills, 2) << "rows 2 and 4";

    // The second pass reuses the same band with two columns, repeats off and numbers shown; rows
    // fill across and then down, and 95 mm is half of the 190 mm between the margins.
    master.columns = 2;
    master.alternateFill = QColor();
    master.objects[0].suppressRepeated = false;
    inputs.variables[QStringLiteral("swNumeros")] = true;
    report = prepare(oneRecipe({master}));
    std::vector<QPointF> corners;
    // Only the number objects have a positive integer text, since group letters convert to 0;
    // joinPieces resolves the pieces as page 1 of 1.
    for (const PreparedItem& item : report.page(0).items)
        if (item.rect.width() == 20 && joinPieces(item.text, 1, 1).toInt() > 0)
            corners.push_back(item.rect.topLeft());
    ASSERT_EQ(corners.size(), 5u);
    EXPECT_EQ(corners[0], QPointF(10, 10));
    EXPECT_EQ(corners[1], QPointF(10 + 95, 10)) << "the second row beside the first";
    EXPECT_EQ(corners[2], QPointF(10, 15));
    EXPECT_EQ(corners[4], QPointF(10, 20));
}

// Twelve repetitions of 40 letters plus a word need many lines in a 50 mm wrapping object, so the
// 5 mm band grows beyond 20 mm and the summary starts exactly where the stretched text ends.
TEST_F(ReportEngineTest, StretchingTextMakesItsBandTaller) {
    inputs.variables[QStringLiteral("largo")] =
        QString(40, u'x').append(QStringLiteral(" palabras")).repeated(12);
    ReportObject text = textObject(QStringLiteral("[largo]"), 0, 5, 50);
    text.wordWrap = true;
    text.stretch = true;
    const PreparedReport report =
        prepare(oneRecipe({band(BandType::MasterData, 5, {text}),
                           band(BandType::Summary, 5, {textObject(QStringLiteral("debajo"))})}));
    const PreparedItem& stretched = report.page(0).items[0];
    EXPECT_GT(stretched.rect.height(), 20);
    const PreparedItem& below = report.page(0).items[1];
    EXPECT_NEAR(below.rect.top(), stretched.rect.bottom(), 0.01) << "what follows moves down";
}

// 120 RTF paragraphs are far more than one A4 page holds, so the stretched memo is cut into slices
// across pages. Each slice's documentTop must equal where the one before it ended, with its height
// converted from millimetres to document units at 1200 per inch. Every slice must end above 297 -
// 10 - 8, the bottom margin plus the 8 mm footer.
TEST_F(ReportEngineTest, RichTextLongerThanAPageContinuesOnTheNext) {
    QStringList paragraphs;
    for (int i = 1; i <= 120; ++i)
        paragraphs << QStringLiteral("Párrafo %1 del informe\\par").arg(i);
    inputs.variables[QStringLiteral("memo")] =
        QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ") + paragraphs.join(u' ') + u'}';
    ReportObject memo = makeObject(ObjectType::RichText, QStringLiteral("Memo"), QRectF(0, 10, 190, 10),
                                   QStringLiteral("[memo]"));
    memo.stretch = true;
    const PreparedReport report = prepare(oneRecipe(
        {band(BandType::PageHeader, 10, {textObject(QStringLiteral("Cabecera"))}),
         band(BandType::MasterData, 25,
              {textObject(QStringLiteral("Encima")), memo, textObject(QStringLiteral("Debajo"), 21)}),
         band(BandType::PageFooter, 8, {textObject(QStringLiteral("Pag. [Page]/[TotalPages]"))})}));
    ASSERT_GE(report.pageCount(), 3);
    double sliced = 0;
    double lastEnd = 0;
    for (int p = 0; p < report.pageCount(); ++p) {
        for (const PreparedItem& item : report.page(p).items) {
            if (item.kind != PreparedItem::RichText)
                continue;
            EXPECT_NEAR(item.documentTop, lastEnd, 0.01) << "each page goes on where the last one stopped";
            lastEnd = item.documentTop + item.rect.height() * 1200 / 25.4;
            sliced += item.rect.height();
            EXPECT_LE(item.rect.bottom(), 297 - 10 - 8 + 0.01) << "above the page footer";
        }
        EXPECT_TRUE(report.pageText(p).startsWith(QStringLiteral("Cabecera"))) << p;
    }
    // The object at y = 21 lies below the memo, so it moves down after the memo's last slice,
    // while the object above stays on the first page.
    EXPECT_TRUE(report.pageText(0).contains(QStringLiteral("Encima")));
    EXPECT_TRUE(report.pageText(report.pageCount() - 1).contains(QStringLiteral("Debajo")))
        << "what stands under the text follows its last part";
    EXPECT_FALSE(report.pageText(0).contains(QStringLiteral("Debajo")));
}

// 148 mm less the margins and the 10 mm footer leave 118 mm, room for 11 rows of 10 mm; 30 rows
// take 11 + 11 + 8, so 3 pages.
TEST_F(ReportEngineTest, PageNumbersOfAppendedReportsAndOfPartsThatRestart) {
    lines(30);
    const ReportTemplate list =
        oneRecipe({band(BandType::MasterData, 10, {textObject(QStringLiteral("[Lineas.\"N\"]"))},
                        QStringLiteral("Lineas")),
                   band(BandType::PageFooter, 10, {textObject(QStringLiteral("[Page]/[TotalPages]"))})},
                  148);
    PreparedReport all = prepare(list); // 30 rows, 11 a page: 3 pages
    // After appending, numbering runs on through both reports and the total counts all six pages;
    // pageNumber takes a zero-based index, so index 4 is page 5.
    all.append(prepare(list));
    ASSERT_EQ(all.pageCount(), 6);
    EXPECT_EQ(all.pageNumber(4), 5);
    EXPECT_EQ(all.totalPages(0), 6);
    EXPECT_TRUE(all.pageText(5).endsWith(QStringLiteral("6/6")));

    ReportTemplate twoParts = list;
    // The copied page runs the same data again; resetPageNumbers makes the second part restart at
    // 1 and count only its own 3 pages.
    twoParts.pages.push_back(twoParts.pages[0]);
    twoParts.pages[1].setup.resetPageNumbers = true;
    const PreparedReport parts = prepare(twoParts);
    ASSERT_EQ(parts.pageCount(), 6);
    EXPECT_TRUE(parts.pageText(2).endsWith(QStringLiteral("3/3")));
    EXPECT_TRUE(parts.pageText(3).endsWith(QStringLiteral("1/3")));
}

// The missing field and the missing variable print empty around the literal "|" in each of the
// three rows, and the band over the missing data set prints no row. Each problem is reported once
// in the order first met, although the first band runs three times.
TEST_F(ReportEngineTest, WhatIsMissingPrintsEmptyAndIsReportedOnce) {
    lines(3);
    const PreparedReport report = prepare(
        oneRecipe({band(BandType::MasterData, 5, {textObject(QStringLiteral("[Lineas.\"NOHAY\"][nadie]|"))},
                        QStringLiteral("Lineas")),
                   band(BandType::MasterData, 5, {textObject(QStringLiteral("[Otro.\"X\"]"))},
                        QStringLiteral("Otro"))}));
    EXPECT_EQ(report.pageText(0), QStringLiteral("|\n|\n|"));
    EXPECT_EQ(problems, (QStringList{QStringLiteral("El campo Lineas.\"NOHAY\" no existe."),
                                     QStringLiteral("La variable nadie no existe."),
                                     QStringLiteral("El conjunto de datos Otro no existe.")}));
}

TEST(ReportFacade, AMissingOrBrokenTemplateIsShownToTheUser) {
    pvtest::ScriptedUi& ui = pvtest::ScriptedUi::install();
    QTemporaryDir folder;
    Report report;
    EXPECT_FALSE(report.load(folder.filePath(QStringLiteral("Cita.fr3"))));
    QFile broken(folder.filePath(QStringLiteral("Mala.fr3")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<report format=\"pulvana-report\">\n<page>\n<band type=\"masterData\"><grafico/></band>");
    broken.close();
    EXPECT_FALSE(report.load(broken.fileName()));
    ASSERT_EQ(ui.shown().size(), 2u);
    EXPECT_EQ(ui.shown()[0].text,
              QStringLiteral("No se ha encontrado la plantilla ") + folder.filePath("Cita.fr3"));
    EXPECT_EQ(ui.shown()[0].caption, QStringLiteral("¡ Atención !"));
    EXPECT_EQ(ui.shown()[1].text,
              QStringLiteral("Error en la plantilla %1 (línea 3): elemento desconocido <grafico>")
                  .arg(broken.fileName()));
}

} // namespace
