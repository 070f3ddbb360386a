// Report templates in their XML form: what is written reads back the same, and a file that is
// not a good template says where it is wrong.

#include "platform/report/templatexml.h"
#include "reportfixture.h"

#include <QFile>

using namespace pv::report;
using pvtest::band;
using pvtest::textObject;

namespace {

ReportTemplate everything() {
    // The content holds <, &, >, double quotes and an apostrophe, the characters XML must escape;
    // the round-trip test checks the escaped "&lt;&amp;&gt;" in the output.
    ReportObject text =
        textObject(QStringLiteral("Historia nº [Etiquetas.\"HISTORIA\"] <&> \"D'ANGELO\""), 2, 6, 80);
    // A fractional point size and all three style flags set, so a writer that rounds sizes or
    // drops a flag fails the equality check.
    text.font = {QStringLiteral("Liberation Serif"), 11.5, true, true, true};
    text.halign = HAlign::Right;
    text.valign = VAlign::Bottom;
    text.stretch = true;
    text.suppressRepeated = true;
    text.visibleIf = QStringLiteral("not [swPie]");
    text.color = QColor(0x11, 0x22, 0x33);
    text.fill = QColor(0xF0, 0xF0, 0xF0);
    text.frame = true;
    text.numberFormat = QStringLiteral("#,##0.00");
    text.dateFormat = QStringLiteral("dddd d MMMM yyyy");
    ReportObject rich = makeObject(ObjectType::RichText, QStringLiteral("Memo"), QRectF(0, 10, 190, 20),
                                   QStringLiteral("[Cds.\"MEMO\"]"));
    ReportObject picture = makeObject(ObjectType::Picture, QStringLiteral("Logo"), QRectF(150, 0, 40, 20),
                                      QStringLiteral("[logo]"));
    // Set to false so the value written differs from whatever the default is.
    picture.keepAspect = false;
    ReportObject line;
    line.type = ObjectType::Line;
    line.name = QStringLiteral("Raya");
    // A zero-height rectangle, as a horizontal line has, must survive the round trip without being
    // rejected or widened.
    line.rect = QRectF(0, 30, 190, 0);
    line.lineWidth = 0.5;
    ReportObject box;
    box.type = ObjectType::CheckBox;
    box.name = QStringLiteral("Primera");
    box.rect = QRectF(0, 0, 4, 4);
    box.text = QStringLiteral("[Dia.\"PRIMERA\"]");

    // The master band carries all five object kinds, so one band exercises every object element
    // the writer produces here.
    Band master = band(BandType::MasterData, 32, {text, rich, picture, line, box}, QStringLiteral("Dia"));
    master.columns = 2;
    master.alternateFill = QColor(0xF0, 0xF0, 0xF0);
    Band child = band(BandType::Child, 5, {textObject(QStringLiteral("[Dia.\"OBS\"]"))});
    child.condition = QStringLiteral("[Dia.\"OBS\"]");
    // A band with no objects and no data set, to check that empty lists and empty strings are
    // written and read back rather than lost.
    Band group = band(BandType::GroupHeader, 6, {}, {});
    group.condition = QStringLiteral("[Dia.\"MEDICO\"]");
    group.startNewPage = true;
    ReportTemplate tpl = pvtest::oneRecipe(
        {band(BandType::PageHeader, 10, {textObject(QStringLiteral("[Page]"))}), group, master, child});
    // Overrides the setup that oneRecipe gives the first page, so the first page does not keep the
    // builder's default size.
    tpl.pages[0].setup = {297, 210, 7.94, 7.94, 7.94, 7.94, false};
    // A second page, default apart from resetPageNumbers, checks that templates with more than one
    // page keep their page order and per-page setup.
    TemplatePage second;
    second.setup.resetPageNumbers = true;
    second.bands.push_back(
        band(BandType::Summary, 5, {textObject(QStringLiteral("Total [SUM(Dia.\"IMPORTE\")]"))}));
    tpl.pages.push_back(second);
    tpl.name = QStringLiteral("Todo");
    return tpl;
}

// Three properties: the read-back template equals the one written, writing it again gives the same
// bytes (so the first write is already a fixed point), and markup characters in text are escaped.
TEST(TemplateXml, WhatIsWrittenReadsBackTheSame) {
    const ReportTemplate tpl = everything();
    const QByteArray xml = writeTemplate(tpl);
    TemplateError error;
    // The name passed here is only what errors would report; the XML comes from memory.
    const std::optional<ReportTemplate> back = readTemplate(xml, QStringLiteral("a.fr3"), error);
    ASSERT_TRUE(back) << error.text().toStdString();
    EXPECT_TRUE(*back == tpl);
    EXPECT_EQ(writeTemplate(*back), xml) << "stable from the first write";
    EXPECT_TRUE(xml.contains("&lt;&amp;&gt;")) << "text is escaped, not pasted";
}

// An empty message means only the file and line are checked, for errors whose wording is not
// pinned down by the test.
struct BrokenCase {
    const char* name;
    QByteArray xml;
    qint64 line;
    QString message;
};

TEST(TemplateXml, ABrokenFileSaysWhereItIsWrong) {
    const QByteArray head = "<?xml version=\"1.0\"?>\n<report format=\"pulvana-report\">\n<page>\n";
    const std::vector<BrokenCase> cases = {
        {"not closed", head + "<band type=\"masterData\">\n<text>abc\n</band>", 6, {}},
        {"unknown object", head + "<band type=\"masterData\">\n<chart/>\n</band></page></report>", 5,
         QStringLiteral("elemento desconocido <chart>")},
        {"unknown band", head + "<band type=\"columnHeader\"/></page></report>", 4,
         QStringLiteral("tipo de banda desconocido: columnHeader")},
        {"bad number", head + "<band type=\"masterData\" height=\"diez\"/></page></report>", 4,
         QStringLiteral("el valor de \"height\" no es una medida: diez")},
        {"another program's file", "<?xml version=\"1.0\"?>\n<TfrxReport Version=\"4\"/>", 2, {}},
        {"no pages", "<report format=\"pulvana-report\"></report>", 1,
         QStringLiteral("la plantilla no tiene ninguna página")},
        {"margins eat the page",
         "<report format=\"pulvana-report\">\n<page width=\"20\" left=\"10\" right=\"10\"/></report>", 2,
         QStringLiteral("los márgenes no dejan sitio en la página")},
        {"binary noise", QByteArray("\x00\x01\xff\xfe garbage", 14), 1, {}},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateError error;
        // Whatever the failure, the error must name the file passed in, not a path found in the
        // data.
        EXPECT_FALSE(readTemplate(c.xml, QStringLiteral("Cita.fr3"), error));
        EXPECT_EQ(error.file, QStringLiteral("Cita.fr3"));
        EXPECT_EQ(error.line, c.line);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(error.message, c.message);
        }
        // The text shown to the user starts with the file and then the line, in this fixed
        // wording.
        EXPECT_TRUE(error.text().startsWith(QStringLiteral("Error en la plantilla Cita.fr3 (línea ")))
            << error.text().toStdString();
    }
}

// Writing into a folder that does not exist must fail rather than leave part of a file, and
// reading a missing file must fail with an error of its own.
TEST(TemplateXml, FilesAreWrittenWholeOrNotAtAll) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Cita.fr3"));
    ASSERT_TRUE(writeTemplateFile(everything(), path));
    TemplateError error;
    EXPECT_TRUE(readTemplateFile(path, error));
    EXPECT_FALSE(writeTemplateFile(everything(), folder.filePath(QStringLiteral("no/such/folder/x.fr3"))));
    EXPECT_FALSE(readTemplateFile(folder.filePath(QStringLiteral("none.fr3")), error));
    EXPECT_EQ(error.line, 0);
    EXPECT_EQ(error.message, QStringLiteral("no se puede leer el archivo"));
}

} // namespace
