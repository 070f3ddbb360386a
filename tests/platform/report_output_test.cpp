// Prepared reports on paper and screen: PDF files with their text, page count and metadata,
// printing with copies, the preview window and the designer.

#include "platform/report/pdfinfo.h"
#include "platform/report/report.h"
#include "platform/report/templatexml.h"
#include "platform/report/tfdesigner.h"
#include "platform/report/tfpreview.h"
#include "reportfixture.h"
#include "support/scriptedui.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

using namespace pv::report;
using pvtest::band;
using pvtest::oneRecipe;
using pvtest::textObject;

namespace {

// SetUp installs the scripted UI so message boxes and file dialogs are answered by the tests, and
// prepares a 90-row listing once. On A4 with 10 mm margins, the 10 mm header and the 8 mm footer
// leave 259 mm, room for 32 rows of 8 mm, so 32 + 32 + 26 rows make 3 pages.
class ReportOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui = &pvtest::ScriptedUi::install();
        rows = std::make_unique<MemoryTable>(QStringList{"N", "NOMBRE"});
        for (int i = 1; i <= 90; ++i) {
            const int r = rows->append();
            rows->setValue(r, QStringLiteral("N"), i);
            rows->setValue(r, QStringLiteral("NOMBRE"), QStringLiteral("Núñez Peña, José %1").arg(i));
        }
        report.setTemplate(oneRecipe(
            {band(BandType::PageHeader, 10, {textObject(QStringLiteral("Listado de [nomreg]"))}),
             band(BandType::MasterData, 8, {textObject(QStringLiteral("[Filas.\"N\"] [Filas.\"NOMBRE\"]"))},
                  QStringLiteral("Filas")),
             band(BandType::PageFooter, 8, {textObject(QStringLiteral("Pag. [Page] / [TotalPages]"))})}));
        report.setVariable(QStringLiteral("nomreg"), QStringLiteral("Clínica Sur"));
        report.setDataSet(QStringLiteral("Filas"), rows.get());
        report.prepare();
    }
    // The printer chooser is static; resetting it keeps a lambda that captured a test's locals
    // from running after that test.
    void TearDown() override { Report::setPrinterChooser(nullptr); }

    pvtest::ScriptedUi* ui = nullptr;
    // rows is declared before report, so it is destroyed after the report that holds a raw pointer
    // to it.
    std::unique_ptr<MemoryTable> rows;
    Report report;
    QTemporaryDir folder;
};

// The four metadata texts are, in order, what the checks below read back as Title, Author, Subject
// and Creator; 595 x 842 points is 210 × 297 mm at 72 points per inch.
TEST_F(ReportOutputTest, APdfWithItsTextPagesAndMetadata) {
    if (!pvtest::popplerPresent())
        GTEST_SKIP() << "poppler-utils are not installed";
    const QString pdf = folder.filePath(QStringLiteral("Visita-12.pdf"));
    ASSERT_TRUE(
        report.exportPdf(pdf, {QStringLiteral("Visita 12"), QStringLiteral("Clínica Sur"),
                               QStringLiteral("Visita-12"), QStringLiteral("Pulvana www.pulvana.example")}));
    const QStringList pages = pvtest::pdfPages(pdf);
    ASSERT_EQ(pages.size(), report.prepared().pageCount());
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Listado de Clínica Sur")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("1 Núñez Peña, José 1")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("90 Núñez Peña, José 90")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Pag. 3 / 3")));
    const QMap<QString, QString> info = pvtest::pdfInfo(pdf);
    EXPECT_EQ(info.value(QStringLiteral("Title")), QStringLiteral("Visita 12"));
    EXPECT_EQ(info.value(QStringLiteral("Author")), QStringLiteral("Clínica Sur"));
    EXPECT_EQ(info.value(QStringLiteral("Subject")), QStringLiteral("Visita-12"));
    EXPECT_EQ(info.value(QStringLiteral("Creator")), QStringLiteral("Pulvana www.pulvana.example"));
    EXPECT_EQ(info.value(QStringLiteral("Pages")), QStringLiteral("3"));
    EXPECT_TRUE(info.value(QStringLiteral("Page size")).startsWith(QStringLiteral("595 x 842")))
        << info.value(QStringLiteral("Page size")).toStdString();
    EXPECT_EQ(info.value(QStringLiteral("Encrypted")), QStringLiteral("no"))
        << "printing and copying allowed";
}

TEST_F(ReportOutputTest, LandscapeAndLabelPaper) {
    if (!pvtest::popplerPresent())
        GTEST_SKIP() << "poppler-utils are not installed";
    ReportTemplate label =
        oneRecipe({band(BandType::MasterData, 20, {textObject(QStringLiteral("Etiqueta"))})});
    // 100 × 70 mm give 283 × 198 points and 297 × 210 mm give 842 × 595; both passes write the
    // same file name, so each pass reads only its own output.
    label.pages[0].setup = {100, 70, 4, 4, 4, 4, false};
    ReportTemplate wide =
        oneRecipe({band(BandType::MasterData, 20, {textObject(QStringLiteral("Apaisado"))})});
    wide.pages[0].setup.width = 297;
    wide.pages[0].setup.height = 210;
    for (const auto& [tpl, size] :
         {std::pair{label, QStringLiteral("283 x 198")}, std::pair{wide, QStringLiteral("842 x 595")}}) {
        Report r;
        r.setTemplate(tpl);
        r.prepare();
        const QString pdf = folder.filePath(QStringLiteral("p.pdf"));
        ASSERT_TRUE(r.exportPdf(pdf, {}));
        EXPECT_TRUE(pvtest::pdfInfo(pdf).value(QStringLiteral("Page size")).startsWith(size))
            << pvtest::pdfInfo(pdf).value(QStringLiteral("Page size")).toStdString();
    }
}

// withPdfInfo returns an empty result for data that is not a PDF or has no trailer, and an export
// into missing folders returns false instead of throwing.
TEST_F(ReportOutputTest, AnInfoUpdateNeedsAPdf) {
    EXPECT_TRUE(withPdfInfo("no es un pdf", {}).isEmpty());
    EXPECT_TRUE(withPdfInfo("%PDF-1.4\nsin trailer", {}).isEmpty());
    EXPECT_FALSE(report.exportPdf(folder.filePath(QStringLiteral("no/such/folder/a.pdf")), {}));
}

TEST_F(ReportOutputTest, PrintingCopiesOnTheChosenPrinter) {
    if (!pvtest::popplerPresent())
        GTEST_SKIP() << "poppler-utils are not installed";
    const QString out = folder.filePath(QStringLiteral("impreso.pdf"));
    int asked = 0;
    // The chooser sends the job to a PDF file so the printed pages can be read back as text.
    Report::setPrinterChooser([&](QPrinter& printer, QWidget*) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        return true;
    });
    // Two copies and printer index -1: with no printer fixed the chooser is asked once, and the
    // six pages repeat the three, so index 3 is page 1 of the second copy.
    EXPECT_TRUE(report.print({2, -1}));
    EXPECT_EQ(asked, 1) << "no printer fixed: the user chooses";
    const QStringList pages = pvtest::pdfPages(out);
    ASSERT_EQ(pages.size(), 6) << "two copies of three pages";
    EXPECT_TRUE(pages[3].contains(QStringLiteral("1 Núñez Peña, José 1")));

    // Index 999 names no printer, so the chooser is asked; its false makes print return false.
    Report::setPrinterChooser([](QPrinter&, QWidget*) { return false; });
    EXPECT_FALSE(report.print({1, 999}))
        << "a printer index that does not exist asks; cancelling prints nothing";
}

TEST_F(ReportOutputTest, PreviewNavigationZoomAndItsButtons) {
    // These options leave the print button shown and the PDF button hidden; currentPage counts
    // from 0 while the label counts from 1.
    TfPreview preview(report.prepared(), {true, false, QStringLiteral("Listado")});
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Listado"));
    auto* position = preview.findChild<QLabel*>(QStringLiteral("LbPagina"));
    EXPECT_EQ(position->text(), QStringLiteral("Página 1 de 3"));
    preview.findChild<QToolButton*>(QStringLiteral("SbUltima"))->click();
    EXPECT_EQ(preview.currentPage(), 2);
    preview.findChild<QToolButton*>(QStringLiteral("SbSiguiente"))->click();
    EXPECT_EQ(preview.currentPage(), 2) << "no page past the last";
    preview.findChild<QToolButton*>(QStringLiteral("SbAnterior"))->click();
    EXPECT_EQ(position->text(), QStringLiteral("Página 2 de 3"));
    EXPECT_FALSE(preview.findChild<QToolButton*>(QStringLiteral("SbImprimir"))->isHidden());
    EXPECT_TRUE(preview.findChild<QToolButton*>(QStringLiteral("SbPdf"))->isHidden());
    // At zoom 100 an A4 page is 210 / 25.4 × 96 ≈ 794 pixels wide, and zoom 200 doubles it.
    preview.setZoom(100);
    const QSize atHundred = preview.pageView()->pixmap().size();
    EXPECT_NEAR(atHundred.width(), 794, 2) << "A4 at 96 dots per inch";
    preview.setZoom(200);
    EXPECT_NEAR(preview.pageView()->pixmap().width(), 2 * atHundred.width(), 2);

    // Exporting from the preview asks where.
    if (pvtest::popplerPresent()) {
        // Default options; the picked path has no extension, and the file is written with ".pdf"
        // added.
        TfPreview withExport(report.prepared(), {});
        ui->thenPick(folder.filePath(QStringLiteral("desde-vista")));
        EXPECT_TRUE(withExport.exportReport());
        EXPECT_EQ(pvtest::pdfPages(folder.filePath(QStringLiteral("desde-vista.pdf"))).size(), 3);
    }
}

// Once shown, the page is scaled to the viewport width less 24 pixels and scaled again on each
// resize; processEvents delivers the show and resize events first.
TEST_F(ReportOutputTest, ThePageWidthFitsTheWindowOnceShown) {
    TfPreview preview(report.prepared(), {});
    preview.resize(640, 480);
    preview.show();
    QCoreApplication::processEvents();
    const int room = preview.findChild<QScrollArea*>()->viewport()->width();
    EXPECT_NEAR(preview.pageView()->pixmap().width(), room - 24, 2);
    preview.resize(900, 480);
    QCoreApplication::processEvents();
    EXPECT_GT(preview.findChild<QScrollArea*>()->viewport()->width(), room);
    EXPECT_NEAR(preview.pageView()->pixmap().width(),
                preview.findChild<QScrollArea*>()->viewport()->width() - 24, 2);
}

TEST_F(ReportOutputTest, TheDesignerChangesALabelAndTheNextPrintShowsIt) {
    ReportTemplate label =
        oneRecipe({band(BandType::MasterData, 20, {textObject(QStringLiteral("Historia nº [H]"))})});
    label.pages[0].bands[0].objects[0].name = QStringLiteral("Historia");
    label.pages[0].bands[0].name = QStringLiteral("MasterData1");
    const QString file = folder.filePath(QStringLiteral("EtiquetaPaciente.fr3"));
    ASSERT_TRUE(writeTemplateFile(label, file));

    // The designer finds objects and bands by name; geometryEditor(1) edits the top, since the
    // saved rectangle's y comes back as 7.5.
    TfDesigner designer(label, file);
    ASSERT_TRUE(designer.select(QStringLiteral("Historia")));
    EXPECT_EQ(designer.textEditor()->toPlainText(), QStringLiteral("Historia nº [H]"));
    designer.textEditor()->setPlainText(QStringLiteral("Nº de historia: [H]"));
    designer.geometryEditor(1)->setValue(7.5);
    EXPECT_TRUE(designer.modified());
    ASSERT_TRUE(designer.select(QStringLiteral("MasterData1")));
    EXPECT_FALSE(designer.textEditor()->isEnabled()) << "a band has no text";
    // Saving clears the modified flag, so the reject below closes without a question.
    designer.findChild<QPushButton*>(QStringLiteral("BbGuardar"))->click();
    EXPECT_FALSE(designer.modified());
    designer.reject();
    EXPECT_TRUE(ui->texts().isEmpty()) << "nothing left unsaved to ask about";

    Report next;
    ASSERT_TRUE(next.load(file));
    next.setVariable(QStringLiteral("H"), 4321);
    next.prepare();
    EXPECT_EQ(next.prepared().pageText(0), QStringLiteral("Nº de historia: 4321"));
    EXPECT_EQ(next.reportTemplate().pages[0].bands[0].objects[0].rect.y(), 7.5);
}

// design() runs the designer modally, so the zero-delay timer fires inside its event loop, where
// activeModalWidget is the designer. The nested timer fires once the preview's own modal loop runs
// inside VistaPrevia. The preview shows 3 pages, so it used the listing's 90 rows rather than
// sample data, and the later prepare uses the text saved by Guardar.
TEST_F(ReportOutputTest, DesigningAReportPreviewsItsDataAndPrintsWhatWasSaved) {
    const QString file = folder.filePath(QStringLiteral("Listado.fr3"));
    ASSERT_TRUE(writeTemplateFile(report.reportTemplate(), file));
    Report listing;
    ASSERT_TRUE(listing.load(file));
    listing.setVariable(QStringLiteral("nomreg"), QStringLiteral("Clínica Sur"));
    listing.setDataSet(QStringLiteral("Filas"), rows.get());
    const QString header = listing.reportTemplate().pages[0].bands[0].objects[0].name;
    QString previewed;
    QTimer::singleShot(0, [&] {
        auto* designer = qobject_cast<TfDesigner*>(QApplication::activeModalWidget());
        // A failed ASSERT here returns only from the lambda, not from the test.
        ASSERT_NE(designer, nullptr);
        ASSERT_TRUE(designer->select(header));
        designer->textEditor()->setPlainText(QStringLiteral("Pacientes de [nomreg]"));
        QTimer::singleShot(0, [&] {
            auto* preview = qobject_cast<TfPreview*>(QApplication::activeModalWidget());
            ASSERT_NE(preview, nullptr);
            previewed = preview->findChild<QLabel*>(QStringLiteral("LbPagina"))->text();
            preview->reject();
        });
        designer->VistaPrevia();
        designer->Guardar();
        designer->reject();
    });
    listing.design(nullptr);

    EXPECT_EQ(previewed, QStringLiteral("Página 1 de 3")) << "the preview runs over the report's own rows";
    listing.prepare();
    EXPECT_TRUE(
        listing.prepared().pageText(0).startsWith(QStringLiteral("Pacientes de Clínica Sur\n1 Núñez")));
}

// Changing a geometry value marks the design modified; rejecting asks the save question, and
// answering No leaves no file written.
TEST_F(ReportOutputTest, TheDesignerAsksBeforeLosingChanges) {
    const QString file = folder.filePath(QStringLiteral("Cita.fr3"));
    TfDesigner designer(report.reportTemplate(), file);
    ASSERT_TRUE(designer.select(report.reportTemplate().pages[0].bands[1].objects[0].name));
    designer.geometryEditor(2)->setValue(50);
    ui->thenAnswer(pv::Answer::No);
    designer.reject();
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("¿ Desea guardar los cambios ?")});
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(ReportOutputTest, SampleDataShowsEveryFieldAndVariableByName) {
    ReportTemplate withLogo = report.reportTemplate();
    ReportObject logo;
    logo.type = ObjectType::Picture;
    logo.name = QStringLiteral("Logo");
    logo.text = QStringLiteral("[logo]");
    logo.rect = QRectF(150, 0, 40, 8);
    withLogo.pages[0].bands[0].objects.push_back(logo);
    Report sample;
    sample.setTemplate(withLogo);
    // Sample data fills each variable and field with its own name, so the header shows "nomreg"
    // and the single row "N NOMBRE" on one page; the picture that uses [logo] raises no problem
    // either.
    fillWithSampleData(sample);
    sample.prepare();
    EXPECT_TRUE(sample.problems().isEmpty());
    EXPECT_EQ(sample.prepared().pageText(0), QStringLiteral("Listado de nomreg\nN NOMBRE\nPag. 1 / 1"));
}

} // namespace
