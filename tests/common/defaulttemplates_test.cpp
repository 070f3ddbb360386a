// The templates a new installation starts with: written only when missing, and printing labels
// and the appointment sheet the way the practice sees them on paper.

#include "common/defaulttemplates.h"
#include "common/labels.h"
#include "common/templatedesign.h"
#include "config/runstate.h"
#include "db/labeltables.h"
#include "platform/report/report.h"
#include "platform/report/templatexml.h"
#include "platform/report/tfdesigner.h"
#include "support/pdftools.h"
#include "support/qtprinters.h"
#include "support/scriptedui.h"

#include <QApplication>
#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using pv::report::Report;

namespace {

class DefaultTemplatesTest : public ::testing::Test {
protected:
    // Each test gets its own fr3 folder inside a temporary directory that goes away with the
    // fixture; the trailing slash matters because file names are appended straight to this path.
    void SetUp() override {
        ui = &pvtest::ScriptedUi::install();
        fr3 = folder.path() + QStringLiteral("/fr3/");
        QDir().mkpath(fr3);
    }
    // The chooser holds the address of a test's local counter, so it is cleared before that
    // counter goes out of scope.
    void TearDown() override { Report::setPrinterChooser(nullptr); }

    // Sends what is printed to a PDF file; counts how often the user would have been asked.
    QString printToPdf(int* asked) {
        const QString out = folder.filePath(QStringLiteral("impreso.pdf"));
        // Returning true lets printing go ahead into the PDF. The file name is captured by value,
        // but asked is a pointer the test must keep alive until TearDown. A later call replaces
        // the chooser, so only the newest counter is counted.
        Report::setPrinterChooser([out, asked](QPrinter& printer, QWidget*) {
            ++*asked;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            return true;
        });
        return out;
    }

    // A 300 × 150 white JPEG with a blue block, built in memory so the appointment sheet has an
    // image to draw for its logo variable.
    static QByteArray jpegLogo() {
        QImage logo(300, 150, QImage::Format_RGB32);
        logo.fill(Qt::white);
        QPainter painter(&logo);
        painter.fillRect(20, 20, 260, 110, QColor(0, 90, 160));
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "JPG");
        return bytes;
    }

    pvtest::ScriptedUi* ui = nullptr;
    QTemporaryDir folder;
    QString fr3;
};

// A file already sitting under the appointment name must come through untouched. The two label
// templates are written with a 100 × 70 page and a first band bound to the Etiquetas data set.
TEST_F(DefaultTemplatesTest, MissingTemplatesAreWrittenAndExistingOnesKept) {
    QFile mine(fr3 + pv::kAppointmentFile);
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("la plantilla de la consulta");
    mine.close();

    pv::writeMissingDefaultTemplates(fr3);

    // No recorded text means writing the missing templates raised no error.
    EXPECT_TRUE(ui->texts().isEmpty());
    for (const QString& file : {pv::kVisitLabelFile, pv::kPatientLabelFile}) {
        pv::report::TemplateError error;
        const auto loaded = pv::report::readTemplateFile(fr3 + file, error);
        ASSERT_TRUE(loaded) << error.text().toStdString();
        EXPECT_EQ(loaded->pages[0].setup.width, 100);
        EXPECT_EQ(loaded->pages[0].setup.height, 70);
        EXPECT_EQ(loaded->pages[0].bands[0].dataSet, QStringLiteral("Etiquetas"));
    }
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), QByteArray("la plantilla de la consulta"));
}

TEST_F(DefaultTemplatesTest, AFolderThatCannotBeWrittenIsReportedForEachTemplate) {
    // A plain file used as the folder makes every write fail, so one message per template is
    // expected: the visit label first and the appointment sheet third.
    QFile blocker(folder.filePath(QStringLiteral("no-es-carpeta")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString unwritable = blocker.fileName() + QStringLiteral("/");

    pv::writeMissingDefaultTemplates(unwritable);

    const QStringList texts = ui->texts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].startsWith(
        QStringLiteral("Se ha producido un error al crear la plantilla de etiquetas en")));
    EXPECT_TRUE(texts[0].contains(unwritable + pv::kVisitLabelFile));
    EXPECT_TRUE(
        texts[2].startsWith(QStringLiteral("Se ha producido un error al crear la plantilla de citas en")));
    EXPECT_TRUE(texts[2].endsWith(QStringLiteral("Compruebe que tiene permisos.")));
}

TEST_F(DefaultTemplatesTest, PatientLabelsPrintEachCopyOnLabelPaper) {
    if (!pvtest::popplerPresent())
        GTEST_SKIP() << "poppler-utils are not installed";
    pv::writeMissingDefaultTemplates(fr3);
    // Label printing finds its templates through the run state's PathFr3, so it must point at the
    // folder just filled.
    pv::runState().PathFr3 = fr3;
    auto rows = pv::patientLabelTable();
    const int r = rows->append();
    rows->setValue(r, QStringLiteral("HISTORIA"), 1043);
    rows->setValue(r, QStringLiteral("NOMBRE"), QStringLiteral("María [José]"));
    rows->setValue(r, QStringLiteral("APELLIDOS"), QStringLiteral("D'ANGELO NÚÑEZ"));
    int asked = 0;
    const QString out = printToPdf(&asked);

    // Two copies of the single row give two pages.
    ASSERT_TRUE(pv::printLabels(pv::kPatientLabelFile, *rows, 2, -1));

    EXPECT_EQ(asked, 1) << "no printer set for labels: the print dialog chooses";
    const QStringList pages = pvtest::pdfPages(out);
    ASSERT_EQ(pages.size(), 2) << "two copies of one label";
    for (const QString& page : pages) {
        EXPECT_TRUE(page.contains(QStringLiteral("Etiqueta de pacientes")));
        EXPECT_TRUE(page.contains(QStringLiteral("D'ANGELO NÚÑEZ")));
        EXPECT_TRUE(page.contains(QStringLiteral("María [José]"))) << "values print as typed";
        EXPECT_TRUE(page.contains(QStringLiteral("Historia nº 1043")));
    }
    // A 100 × 70 mm label is about 283.46 × 198.43 points at 72 points per inch, so the PDF's page
    // size starts with 283 x 198.
    EXPECT_TRUE(
        pvtest::pdfInfo(out).value(QStringLiteral("Page size")).startsWith(QStringLiteral("283 x 198")));
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(u'|').toStdString();
    pvtest::keepForLooking(out);
}

TEST_F(DefaultTemplatesTest, TheNumberOfLabelsIsAskedFirst) {
    if (!pvtest::popplerPresent())
        GTEST_SKIP() << "poppler-utils are not installed";
    pv::writeMissingDefaultTemplates(fr3);
    pv::runState().PathFr3 = fr3;
    auto rows = pv::patientLabelTable();
    // One row is enough. The number of pages follows the count typed in the prompt: 3 pages for "
    // 3 ", even though 2 is passed.
    rows->setValue(rows->append(), QStringLiteral("HISTORIA"), 7);
    const struct {
        std::optional<QString> typed;
        int printed; // pages, 0: nothing printed
    } cases[] = {{std::nullopt, 0},
                 {QStringLiteral("dos"), 0},
                 {QStringLiteral("0"), 0},
                 {QStringLiteral("-2"), 0},
                 {QStringLiteral(" 3 "), 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.value_or(QStringLiteral("(cancelled)")).toStdString());
        int asked = 0;
        const QString out = printToPdf(&asked);
        // The output is removed before each case, so pages left over from an earlier case cannot
        // be counted and a count of 0 means this case printed nothing.
        QFile::remove(out);
        // A missing answer cancels the prompt. Text that is no number, zero and a negative count
        // all print nothing and never reach the printer chooser. Blanks around a number are
        // ignored.
        ui->thenInput(c.typed);
        EXPECT_EQ(pv::askAndPrintLabels(pv::kPatientLabelFile, *rows, 2, -1), c.printed > 0);
        EXPECT_EQ(asked, c.printed > 0 ? 1 : 0);
        EXPECT_EQ(pvtest::pdfPages(out).size(), c.printed);
    }
}

// Templates are never written here, so printLabels must stop before choosing a printer and show a
// single warning with the full path it looked for.
TEST_F(DefaultTemplatesTest, AMissingLabelTemplateIsReportedAndNothingPrints) {
    pv::runState().PathFr3 = fr3;
    int asked = 0;
    printToPdf(&asked);
    auto rows = pv::patientLabelTable();
    rows->append();

    EXPECT_FALSE(pv::printLabels(pv::kPatientLabelFile, *rows, 1, -1));

    EXPECT_EQ(asked, 0);
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("¡ Atención !"));
    EXPECT_EQ(ui->shown()[0].text,
              QStringLiteral("No se ha encontrado la plantilla ") + fr3 + pv::kPatientLabelFile);
}

TEST_F(DefaultTemplatesTest, TheVisitLabelShowsTheVisitItsDateAndTheHistory) {
    if (!pvtest::popplerPresent())
        GTEST_SKIP() << "poppler-utils are not installed";
    pv::writeMissingDefaultTemplates(fr3);
    auto rows = pv::visitLabelTable();
    const int r = rows->append();
    rows->setValue(r, QStringLiteral("VISITA"), 77);
    rows->setValue(r, QStringLiteral("FECHA"), QDate(2026, 12, 14));
    rows->setValue(r, QStringLiteral("HISTORIA"), 1043);
    rows->setValue(r, QStringLiteral("APELLIDOS"), QStringLiteral("PEÑA RUIZ"));
    rows->setValue(r, QStringLiteral("NOMBRE"), QStringLiteral("Ana"));
    // The visit label is printed directly through Report, so no printer chooser is involved. The
    // rows are handed over under the band's data-set name Etiquetas before prepare builds the
    // pages.
    Report label;
    ASSERT_TRUE(label.load(fr3 + pv::kVisitLabelFile));
    label.setDataSet(QStringLiteral("Etiquetas"), rows.get());
    label.prepare();
    const QString pdf = folder.filePath(QStringLiteral("EtiquetaVisita.pdf"));
    ASSERT_TRUE(label.exportPdf(pdf, {}));

    const QStringList pages = pvtest::pdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    // The date prints as day/month/year.
    for (const char* expected : {"PEÑA RUIZ", "Ana", "Visita nº 77", "Fecha 14/12/2026", "Historia nº 1043"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                    << pages[0].toStdString();
    pvtest::keepForLooking(pdf);
}

TEST_F(DefaultTemplatesTest, TheAppointmentSheetHasTwoIdenticalHalvesWithTheLogo) {
    if (!pvtest::popplerPresent())
        GTEST_SKIP() << "poppler-utils are not installed";
    pv::writeMissingDefaultTemplates(fr3);
    Report sheet;
    ASSERT_TRUE(sheet.load(fr3 + pv::kAppointmentFile));
    sheet.setVariable(QStringLiteral("paciente"), QStringLiteral("GARCÍA LÓPEZ, ANA"));
    sheet.setVariable(QStringLiteral("dia"), QStringLiteral("lunes 14 diciembre 2026"));
    sheet.setVariable(QStringLiteral("hora"), QStringLiteral("9:30"));
    sheet.setVariable(QStringLiteral("agenda"), QStringLiteral("DRA. RUIZ"));
    sheet.setVariable(QStringLiteral("logo"), jpegLogo());
    sheet.prepare();
    const QString pdf = folder.filePath(QStringLiteral("Cita.pdf"));
    ASSERT_TRUE(sheet.exportPdf(pdf, {}));

    const QStringList pages = pvtest::pdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    // Each sentence must appear exactly twice on the single page, once in each half of the sheet.
    for (const char* expected :
         {"Estimado/a GARCÍA LÓPEZ, ANA", "Le recordamos que el lunes 14 diciembre 2026 a las 9:30",
          "tiene cita con el Dr. DRA. RUIZ"})
        EXPECT_EQ(pages[0].count(QString::fromUtf8(expected)), 2) << expected << "\n"
                                                                  << pages[0].toStdString();
    // 595 x 842 points is the A4 page size.
    EXPECT_TRUE(
        pvtest::pdfInfo(pdf).value(QStringLiteral("Page size")).startsWith(QStringLiteral("595 x 842")));
    EXPECT_EQ(pvtest::pdfImageCount(pdf), 2) << "the logo in each half";
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(u'|').toStdString();
    pvtest::keepForLooking(pdf);
}

TEST_F(DefaultTemplatesTest, TheDesignerOpensOnATemplateAfterSayingWhereItLives) {
    pv::runState().PathFr3 = fr3;
    // With no template written yet, designTemplate fails, and its last message names the path it
    // looked for.
    EXPECT_FALSE(pv::designTemplate(pv::kPatientLabelFile, nullptr));
    EXPECT_EQ(ui->texts().last(),
              QStringLiteral("No se ha encontrado la plantilla ") + fr3 + pv::kPatientLabelFile);

    pv::writeMissingDefaultTemplates(fr3);
    ui->clear();
    // Answering Cancel to the notice about where templates live makes designTemplate return false.
    ui->thenAnswer(pv::Answer::Cancel);
    EXPECT_FALSE(pv::designTemplate(pv::kPatientLabelFile, nullptr));
    EXPECT_EQ(ui->texts(),
              QStringList{QStringLiteral("Si modifica esta plantilla debe guardarla en la\n"
                                         "carpeta donde estan las plantillas, en este caso:\n\n") +
                          fr3 + QStringLiteral("\n\ny reemplazar el archivo EtiquetaPaciente.fr3")});

    // On OK the designer opens on the file; a changed caption is saved back to it.
    QTimer::singleShot(0, [] {
        // This runs from the designer's modal event loop, so the active modal widget is the
        // designer itself; a failing ASSERT here returns only from this lambda.
        auto* designer = qobject_cast<pv::report::TfDesigner*>(QApplication::activeModalWidget());
        ASSERT_NE(designer, nullptr);
        ASSERT_TRUE(designer->select(QStringLiteral("Titulo")));
        designer->textEditor()->setPlainText(QStringLiteral("Etiqueta de la consulta"));
        designer->Guardar();
        // The file was saved before the designer is closed with reject, and it is read back below.
        designer->reject();
    });
    ui->thenAnswer(pv::Answer::Ok);
    EXPECT_TRUE(pv::designTemplate(pv::kPatientLabelFile, nullptr));
    pv::report::TemplateError error;
    const auto saved = pv::report::readTemplateFile(fr3 + pv::kPatientLabelFile, error);
    ASSERT_TRUE(saved);
    // The first object of the first band is the Titulo caption that was changed in the designer.
    EXPECT_EQ(saved->pages[0].bands[0].objects[0].text, QStringLiteral("Etiqueta de la consulta"));
}

} // namespace
