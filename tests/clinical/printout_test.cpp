// The visit printout on a real database: which entries print through a printout layout, its page
// groups, its refusals, the single-entry printout, the PDF as a reader sees it, and the protected
// ZIP opened with its password and refused without it.

#include "clinicalfixture.h"
#include "support/pdftools.h"

#include "clinical/tfvisitas.h"
#include "clinical/visitprintout.h"
#include "clinical/visitreporttab.h"
#include "log/logactions.h"
#include "platform/report/render.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace pv;

namespace {

// Wraps plain text in a minimal RTF document ending in one paragraph mark.
QByteArray rtfOf(const char* text) {
    return QByteArray("{\\rtf1\\ansi ") + text + "\\par}";
}

// 7z's answer to a command, its report kept out of the test's output.
int sevenZipExit(const QString& program, const QStringList& arguments) {
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(program, arguments);
    run.waitForFinished(60000);
    // The merged output is read and dropped so 7z's report never reaches the test output.
    run.readAll();
    // An abnormal end gives -1, so a crash never reads as 7z's success code 0.
    return run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
}

// One visit with four entries for paragraphs 1, 2 and 3, and three printout layouts over them.
class PrintoutTest : public pvtest::ClinicalTest {
protected:
    // Paragraph ids added beside the fixture's paragraph 1.
    static constexpr int kExploracion = 2, kPlan = 3;
    void SetUp() override {
        ClinicalTest::SetUp();
        sql(QStringLiteral("insert into parrafos (id, nombre) values (2, 'EXPLORACION')"));
        sql(QStringLiteral("insert into parrafos (id, nombre) values (3, 'PLAN')"));
        visit = addVisit(kAna, kNow);
        // Entries 1 and 2 are active with text; entry 3 shares paragraph 2 but is switched off;
        // entry 4 is active but holds only spaces and a line break.
        entry(1, 1, rtfOf("Dolor lumbar"), "S");
        entry(2, kExploracion, rtfOf("Contractura paravertebral"), "S");
        entry(3, kExploracion, rtfOf("Apagado"), "N");
        entry(4, kPlan, QByteArray("  \r\n  "), "S");
        // Layout 1 uses all three paragraphs, layout 2 has no lines, layout 3 uses only the plan.
        sql(QStringLiteral("insert into impresoscab (id, nombre) values (1, 'COMPLETO')"));
        sql(QStringLiteral("insert into impresoscab (id, nombre) values (2, 'VACIO')"));
        sql(QStringLiteral("insert into impresoscab (id, nombre) values (3, 'SOLO PLAN')"));
        line(1, 1, 1, 0, "S"); // a new page on the first line gives no empty page
        // Layout 1 starts new pages at its first two lines and not at the third, so its entries
        // fall into two groups: paragraph 1, then paragraphs 2 and 3.
        line(2, 1, kExploracion, 1, "S");
        line(3, 1, kPlan, 2, "N");
        line(4, 3, kPlan, 0, "N");
        // The hidden paragraph -1 holds the template named LOPD, whose text ends up on the
        // printout.
        sql(QStringLiteral("insert into parrafos (id, nombre, recupera) values (-1, 'Parrafo oculto', '.')"));
        sql(QStringLiteral("insert into plantillas (id, idparrafo, nombre, texto) values (9, -1, 'LOPD', ?)"),
            {rtfOf("Sus datos se tratan conforme a la ley")});
    }
    void entry(int id, int paragraph, const QByteArray& memo, const char* activo) {
        sql(QStringLiteral("insert into resultados (id, visita, medico, parrafo, fecha, activo, memo) values "
                           "(?, ?, 1, ?, ?, ?, ?)"),
            {id, visit, paragraph, kNow, QString::fromLatin1(activo), memo});
    }
    void line(int id, int header, int paragraph, int orden, const char* npage) {
        sql(QStringLiteral(
                "insert into impresoslin (id, idcab, parrafo, orden, npage) values (?, ?, ?, ?, ?)"),
            {id, header, paragraph, orden, QString::fromLatin1(npage)});
    }
    // Every printout is built for the user from perez(), with a clinic name and two fonts.
    PrintoutBuilder builder() {
        return PrintoutBuilder(*dm, perez(),
                               {QStringLiteral("CLINICA SOL"), QFont(QStringLiteral("Arial"), 10),
                                QFont(QStringLiteral("Arial"), 11, QFont::Bold)});
    }

    int visit = 0;
};

TEST_F(PrintoutTest, ALayoutPrintsTheActiveWrittenEntriesInPageGroups) {
    // The result holds either a printout or a refusal.
    auto built = builder().visitPrintout(visit, 1);
    ASSERT_TRUE(std::holds_alternative<VisitPrintout>(built));
    const VisitPrintout& printout = std::get<VisitPrintout>(built);
    // Two groups, two pages, following layout 1's page breaks.
    ASSERT_EQ(printout.groups.size(), 2u);
    const report::PreparedReport pages = printout.prepare();
    ASSERT_EQ(pages.pageCount(), 2);
    const QString first = pages.pageText(0);
    const QString second = pages.pageText(1);
    EXPECT_TRUE(first.contains(QStringLiteral("Visita nº %1").arg(visit))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Paciente : GARCIA, ANA")));
    EXPECT_TRUE(first.contains(QStringLiteral("Edad visita : 46 años")));
    EXPECT_TRUE(first.contains(QStringLiteral("Pag. 1/2")));
    EXPECT_TRUE(second.contains(QStringLiteral("Pag. 2/2")));
    EXPECT_EQ(printout.variables.at(QStringLiteral("vnommedico")).toString(), QStringLiteral("DRA. PEREZ"));
    // A variable with no value is still present, holding an empty string.
    EXPECT_EQ(printout.variables.at(QStringLiteral("vsexo")).toString(), QString());

    // The bodies: the heading and the text of each qualifying entry, never the switched-off one.
    QTemporaryDir dir;
    // The body text is only checked in the PDF, read back by pdftotext; the file is written and
    // kept before the check is skipped for lack of that tool.
    const QString pdf = dir.filePath(QStringLiteral("visita.pdf"));
    ASSERT_TRUE(
        report::writePdf(pages, pdf, {QStringLiteral("Visita"), QStringLiteral("CLINICA SOL"), {}, {}}));
    pvtest::keepForLooking(pdf);
    if (!pvtest::popplerPresent())
        GTEST_SKIP() << "pdftotext is missing";
    const QStringList text = pvtest::pdfPages(pdf);
    ASSERT_EQ(text.size(), 2);
    EXPECT_TRUE(text[0].contains(QStringLiteral("ANAMNESIS")));
    EXPECT_TRUE(text[0].contains(QStringLiteral("Dolor lumbar")));
    EXPECT_TRUE(text[1].contains(QStringLiteral("EXPLORACION")));
    EXPECT_TRUE(text[1].contains(QStringLiteral("Contractura paravertebral")));
    // Entry 3 is switched off and the plan's entry holds only blanks, so neither prints, nor does
    // the heading PLAN.
    EXPECT_FALSE(text[1].contains(QStringLiteral("Apagado")));
    EXPECT_FALSE(text[1].contains(QStringLiteral("PLAN")));
    // The LOPD template's text is printed with the entries.
    EXPECT_TRUE(text[1].contains(QStringLiteral("Sus datos se tratan conforme a la ley")));
}

TEST_F(PrintoutTest, RefusalsProduceNothing) {
    struct Case {
        int layout;
        std::function<void()> arrange;
        PrintoutRefusal refusal;
        const char* text;
    };
    // Layout 2 has no lines; layout 3's only paragraph has nothing but blanks; the third case
    // points the visit at practitioner 77, which the refusal shows does not exist. It comes last
    // because it changes the visit for the rest of the test.
    const Case cases[] = {
        {2, [] {}, PrintoutRefusal::NoLines, "El impreso VACIO no tiene definido ningún párrafo"},
        {3, [] {}, PrintoutRefusal::NothingToPrint, "No hay ningún párrafo para imprimir con este impreso."},
        {1, [this] { sql(QStringLiteral("update visitas set medico=77 where id=?"), {visit}); },
         PrintoutRefusal::NoPractitioner, "El médico de la visita no existe."},
    };
    for (const Case& c : cases) {
        c.arrange();
        auto built = builder().visitPrintout(visit, c.layout);
        ASSERT_TRUE(std::holds_alternative<PrintoutRefusal>(built)) << c.layout;
        EXPECT_EQ(std::get<PrintoutRefusal>(built), c.refusal);
        // Only the NoLines text names the layout, so only that case is given the name.
        EXPECT_EQ(printoutRefusalText(c.refusal, c.layout == 2 ? QStringLiteral("VACIO") : QString()),
                  QString::fromUtf8(c.text));
    }
}

TEST_F(PrintoutTest, OneEntryPrintsAloneEvenSwitchedOff) {
    // Entry 3, switched off, still prints alone on one page.
    const report::PreparedReport pages = builder().entryPrintout(visit, 3).prepare();
    ASSERT_EQ(pages.pageCount(), 1);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("parrafo.pdf"));
    ASSERT_TRUE(report::writePdf(pages, pdf, {}));
    if (!pvtest::popplerPresent())
        GTEST_SKIP() << "pdftotext is missing";
    const QString text = pvtest::pdfPages(pdf).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("Apagado")));
    EXPECT_FALSE(text.contains(QStringLiteral("Dolor lumbar")));
}

TEST_F(PrintoutTest, TheZipOpensWithItsPasswordOnlyAndLeavesNoPdfInTheClear) {
    const QString sevenZip = QStandardPaths::findExecutable(QStringLiteral("7z"));
    if (sevenZip.isEmpty())
        GTEST_SKIP() << "7z is missing";
    QTemporaryDir desktop;
    VisitScreenContext context;
    context.user = perez();
    context.lopdAvisar = false;
    context.printoutStyle = {QStringLiteral("CLINICA SOL"), QFont(QStringLiteral("Arial"), 10),
                             QFont(QStringLiteral("Arial"), 11, QFont::Bold)};
    context.zipFolder = desktop.path() + QLatin1Char('/');
    {
        // No password: the advice, and nothing written.
        TfVisitas screen(*dm, context);
        screen.start();
        ui->clear();
        screen.report().showVisit({visit, kAna, kPerez});
        screen.report().printVisit(u'P', 1);
        // Without a password, printing as P shows a single advice message and writes nothing.
        ASSERT_EQ(ui->shown().size(), 1u);
        EXPECT_TRUE(ui->shown()[0].text.startsWith(QStringLiteral("No tiene definida una contraseña para los "
                                                                  "ficheros zip.")));
        EXPECT_TRUE(QDir(desktop.path()).isEmpty());
    }
    context.zipPassword = QStringLiteral("s3creta ñ");
    TfVisitas screen(*dm, context);
    screen.start();
    screen.report().showVisit({visit, kAna, kPerez});
    ui->clear();
    // Layout 3 is refused before any archive is made.
    screen.report().printVisit(u'P', 3); // nothing to print: no archive at all
    EXPECT_EQ(ui->texts(),
              QStringList{QStringLiteral("No hay ningún párrafo para imprimir con este impreso.")});
    EXPECT_TRUE(QDir(desktop.path()).isEmpty());
    screen.report().printVisit(u'P', 1);
    EXPECT_EQ(ui->texts().last(),
              QStringLiteral("Se ha creado el fichero Visita-%1.zip en su escritorio.").arg(visit));
    const QString archive = desktop.filePath(QStringLiteral("Visita-%1.zip").arg(visit));
    // Only the archive is in the folder, so no plain PDF was left beside it.
    EXPECT_EQ(QDir(desktop.path()).entryList(QDir::Files), QStringList{QFileInfo(archive).fileName()});
    // 7z's test command succeeds with the right password and fails with another.
    EXPECT_EQ(sevenZipExit(sevenZip, {QStringLiteral("t"), QStringLiteral("-ps3creta ñ"), archive}), 0);
    EXPECT_NE(sevenZipExit(sevenZip, {QStringLiteral("t"), QStringLiteral("-potra"), archive}), 0);
    // The zip is logged with the user, the zip action, the patient's history number, the visit and
    // the layout name.
    EXPECT_TRUE(logged().last().startsWith(
        QStringLiteral("1|%1|HIST=1 VISITA=%2 INF=COMPLETO").arg(LogInformeZip).arg(visit)));
}

TEST_F(PrintoutTest, PreviewAndPrintAreLoggedWithTheLayout) {
    VisitScreenContext context;
    context.user = perez();
    TfVisitas screen(*dm, context);
    screen.start();
    std::vector<std::pair<QChar, int>> sent;
    // The output callback receives each prepared report and its mode instead of it being shown or
    // printed, so the test records the mode and page count.
    screen.report().setOutput([&sent](const report::PreparedReport& pages, QChar mode) {
        sent.emplace_back(mode, pages.pageCount());
    });
    screen.report().showVisit({visit, kAna, kPerez});
    screen.report().printVisit(u'V', 1);
    screen.report().printVisit(u'I', 1);
    screen.report().entriesGrid().selectRow(0);
    screen.report().printEntry(u'V');
    // Both visit printouts have layout 1's two pages; the single entry has one.
    EXPECT_EQ(sent, (std::vector<std::pair<QChar, int>>{{u'V', 2}, {u'I', 2}, {u'V', 1}}));
    const QStringList entries = logged();
    ASSERT_GE(entries.size(), 3);
    // The last three log lines are viewing, printing and viewing one entry, which names the
    // paragraph instead of the layout.
    EXPECT_EQ(
        entries.mid(entries.size() - 3),
        QStringList({QStringLiteral("1|%1|HIST=1 VISITA=%2 INF=COMPLETO").arg(LogInformeVer).arg(visit),
                     QStringLiteral("1|%1|HIST=1 VISITA=%2 INF=COMPLETO").arg(LogInformeImprimir).arg(visit),
                     QStringLiteral("1|%1|HIST=1 VISITA=%2 PAR=ANAMNESIS").arg(LogParrafoVer).arg(visit)}));
}

} // namespace
