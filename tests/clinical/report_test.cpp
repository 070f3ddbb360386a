// The report of a visit on a real database: entries added with their starting text (carried over
// from the previous visit by date, or the paragraph's default), report templates, recovery from
// another visit, deletion and writing under the paragraph security period, texts as older
// installations stored them, the allergy panel, and the "Informe" tab of the visit screen driven
// through its widgets.

#include "clinicalfixture.h"
#include "support/widgets.h"

#include "clinical/paragraphstore.h"
#include "clinical/reportentries.h"
#include "clinical/tfvisitas.h"
#include "clinical/tfwinplan.h"
#include "clinical/visitprintout.h"
#include "clinical/visitreporttab.h"
#include "common/tfpveditor.h"
#include "common/tpvrichedit.h"
#include "common/writeproblem.h"
#include "log/logactions.h"
#include "platform/rtf/rtf.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QListWidget>
#include <QMimeData>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace pv;
using pvtest::child;

namespace {

// Exercises the clinical report code (ReportEntries, ParagraphStore, PrintoutBuilder and the visit
// screen's report tab) against the fixture's database, and checks rows, messages and log lines.
// ReportTest's SetUp adds three paragraphs whose flags and default texts differ, and each test
// then adds visits and resultados rows before driving the code. rtfOf wraps plain text in a
// minimal RTF document, and textOf reads an entry back as plain text, so expectations compare
// words, not markup. Screen tests build a TfVisitas whose dialog runner accepts every dialog.
// TearDown destroys that screen before the fixture's own teardown runs.
QByteArray rtfOf(const char* text) {
    return QByteArray("{\\rtf1\\ansi ") + text + "\\par}";
}

// Fixture owning the optional visit screen; tests that never open the screen leave it null.
class ReportTest : public pvtest::ClinicalTest {
protected:
    // ANTECEDENTES has a default text and recupera 'S'; ALERGIAS has aler 'S' and a NULL default;
    // PLAN's default is only spaces and a line break, which addEntry treats as no text.
    static constexpr int kAntecedentes = 2, kAlergias = 3, kPlan = 4;
    void SetUp() override {
        ClinicalTest::SetUp();
        const QString add =
            QStringLiteral("insert into parrafos (id, nombre, recupera, aler, memo) values (?, ?, ?, ?, ?)");
        sql(add, {kAntecedentes, QStringLiteral("ANTECEDENTES"), QStringLiteral("S"), QStringLiteral("."),
                  rtfOf("Sin antecedentes")});
        sql(add,
            {kAlergias, QStringLiteral("ALERGIAS"), QStringLiteral("S"), QStringLiteral("S"), QVariant()});
        sql(add,
            {kPlan, QStringLiteral("PLAN"), QStringLiteral("."), QStringLiteral("."), QByteArray("  \r\n ")});
    }
    void TearDown() override {
        screen.reset();
        ClinicalTest::TearDown();
    }
    // Inserts an active entry by practitioner 1; an empty memo is stored as NULL, not as an empty
    // blob, so tests that need an empty blob set it afterwards by hand.
    void addEntryRow(int id, int visit, int paragraph, const QByteArray& memo, const QDateTime& fecha) {
        sql(QStringLiteral("insert into resultados (id, visita, medico, parrafo, fecha, activo, memo) values "
                           "(?, ?, 1, ?, ?, 'S', ?)"),
            {id, visit, paragraph, fecha, memo.isEmpty() ? QVariant() : QVariant(memo)});
        // Moves the generator to 100, so ids the code under test draws from it come after the
        // explicit small ids the tests choose.
        sql(QStringLiteral("set generator IDRESULTADOS to 100"));
    }
    // Takes the stored blob through committed(), turns it into bytes and then plain text; tests
    // expect QString() for an entry with no text.
    QString textOf(int entry) {
        return rtf::toPlainText(pv::fb::value::toBytes(
            committed(QStringLiteral("select memo from resultados where id=?"), {entry})));
    }

    // The visit screen of a user, on the "Informe" tab of the last visit.
    VisitReportTab& openReport(const ClinicalUser& user) {
        // Built like the context of TheInformeTabWritesTheReportWithItsAids, except that
        // templatesAtCaret keeps its default.
        VisitScreenContext context;
        context.user = user;
        context.lopdAvisar = false;
        screen = std::make_unique<TfVisitas>(*dm, context);
        // Any TfWinplan picker makes its choice and every dialog reports Accepted, so no modal
        // dialog waits for a user.
        screen->setDialogRunner([](QDialog& dialog) {
            if (auto* picker = dynamic_cast<TfWinplan*>(&dialog))
                picker->choose();
            return int(QDialog::Accepted);
        });
        screen->start();
        // Switching to the Informe tab loads the last visit's report into the tab that openReport
        // returns.
        screen->tabs().setCurrentIndex(static_cast<int>(VisitTab::Informe));
        return screen->report();
    }

    std::unique_ptr<TfVisitas> screen;
};

TEST_F(ReportTest, ANewEntryStartsFromThePreviousVisitByDateOrTheDefaultText) {
    ReportEntries report(*dm, perez());
    // No earlier visit exists, so the paragraph's default text is the only source.
    const int first = addVisit(kAna, kNow.addDays(-30));
    // The patient's first visit: the default text.
    EXPECT_EQ(textOf(report.addEntry(first, kAntecedentes)), QStringLiteral("Sin antecedentes"));
    // A blank default text gives nothing.
    EXPECT_EQ(textOf(report.addEntry(first, kPlan)), QString());

    const int later = addVisit(kAna, kNow.addDays(-2));
    // Entry 50 has a NULL memo; being on the visit just before today, it is what today's entry
    // carries over.
    addEntryRow(50, later, kAntecedentes, {}, kNow.addDays(-2)); // written, but left empty
    const int today = addVisit(kAna, kNow);
    const int todays = report.addEntry(today, kAntecedentes);
    EXPECT_EQ(textOf(todays), QString()) << "an empty carried text stays empty";

    // Completing the older visit: its "previous" visit is the latest other one, today's, later by date.
    sql(QStringLiteral("update resultados set memo=? where id=?"), {rtfOf("Asma"), todays});
    // Ordered by date, the latest visit other than the first is today's, so its "Asma" carries
    // over even though today is later than the first visit.
    EXPECT_EQ(textOf(report.addEntry(first, kAntecedentes)), QStringLiteral("Asma"));
    EXPECT_EQ(report.previousVisit(kAna, first), today);

    // 999 is no paragraph in parrafos, so addEntry returns 0 and creates no entry.
    EXPECT_EQ(report.addEntry(today, 999), 0);
    EXPECT_EQ(report.addEntry(today, -1), 0); // the reserved paragraph is never added
}

TEST_F(ReportTest, ATemplateAddsItsParagraphsInOrderAndTwiceDoublesThem) {
    ReportEntries report(*dm, perez());
    const int v = addVisit(kAna, kNow);
    sql(QStringLiteral("insert into informescab (id, nombre) values (1, 'BASICO')"));
    sql(QStringLiteral("insert into informescab (id, nombre) values (2, 'VACIO')"));
    for (auto [id, paragraph, orden] : {std::tuple{1, kPlan, 1}, std::tuple{2, 1, 0}, std::tuple{3, -1, 2}})
        sql(QStringLiteral("insert into informeslin (id, idcab, parrafo, orden) values (?, 1, ?, ?)"),
            {id, paragraph, orden});
    // Paragraph 77 does not exist, so each application reports exactly one missing line.
    sql(QStringLiteral("insert into informeslin (id, idcab, parrafo, orden) values (4, 1, 77, 3)"));
    // The template adds the same two entries again on its second pass, so the visit ends with 4
    // entries, not 2.
    for (int twice = 0; twice < 2; ++twice) {
        const AppliedTemplate applied = report.applyTemplate(v, 1);
        EXPECT_EQ(applied.entries.size(), 2u);
        EXPECT_EQ(applied.missing, 1) << "a line of a paragraph deleted since is told about";
    }
    // Template 2 has no lines: nothing added and nothing missing.
    const AppliedTemplate none = report.applyTemplate(v, 2);
    EXPECT_TRUE(none.entries.empty());
    EXPECT_EQ(none.missing, 0);
    const auto entries = report.entries(v);
    ASSERT_EQ(entries.size(), 4u);
    // The first entries follow the template's orden: paragraph 1 first, then kPlan.
    EXPECT_EQ(entries[0].parrafo, 1);
    EXPECT_EQ(entries[1].parrafo, kPlan);
}

TEST_F(ReportTest, RecoveringCopiesEveryEntryAsTheVisitsPractitionersNow) {
    ReportEntries report(*dm, perez());
    const int old = addVisit(kAna, kNow.addDays(-10));
    const int v = addVisit(kAna, kNow, kRuiz);
    addEntryRow(1, old, kAntecedentes, rtfOf("Uno"), kNow.addDays(-10));
    addEntryRow(2, old, kPlan, rtfOf("Dos"), kNow.addDays(-10));
    // Entry 2 is made inactive, to show that recovery copies inactive entries too and keeps them
    // inactive.
    sql(QStringLiteral("update resultados set activo='N' where id=2"));
    report.recover(old, v, kRuiz);
    const auto copied = report.entries(v);
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[0].parrafo, kAntecedentes);
    // Each copy takes the practitioner passed to recover and the current time, not the values of
    // the old entry.
    EXPECT_EQ(copied[0].medico, kRuiz);
    EXPECT_EQ(copied[0].fecha, kNow);
    EXPECT_FALSE(copied[1].activo);
    EXPECT_EQ(rtf::toPlainText(copied[1].memo), QStringLiteral("Dos"));
}

TEST_F(ReportTest, DeletingAllLeavesExactlyTheLockedEntries) {
    const int v = addVisit(kAna, kNow.addDays(-20));
    addEntryRow(1, v, kAntecedentes, rtfOf("viejo"), kNow.addDays(-20));
    addEntryRow(2, v, kPlan, rtfOf("nuevo"), kNow);
    addEntryRow(3, v, kPlan, {}, kNow.addDays(-1));
    // Passing 10 as the second argument locks entry 1, dated 20 days back, while entries 2 (today)
    // and 3 (one day back, no text) stay open.
    ReportEntries report(*dm, perez({}, 10));
    EXPECT_FALSE(report.deleteEntry(1, kAna, v));
    // The result counts the entries kept because locked, not those deleted: entries 2 and 3 go and
    // entry 1 stays, so it is 1.
    EXPECT_EQ(report.deleteAll(v, kAna), 1);
    const auto left = report.entries(v);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, 1);
    // One log line for each deleted entry; both were PLAN entries, so the two lines are identical.
    EXPECT_EQ(logged(),
              QStringList({QStringLiteral("1|%1|HIST=1 VISITA=%2 PAR=PLAN").arg(LogParrafoBorrar).arg(v),
                           QStringLiteral("1|%1|HIST=1 VISITA=%2 PAR=PLAN").arg(LogParrafoBorrar).arg(v)}));
    // The administrator is exempt from the period, so nothing is kept back and deleteAll returns
    // 0.
    ReportEntries administrator(*dm, ClinicalTest::administrator());
    EXPECT_EQ(administrator.deleteAll(v, kAna), 0);
}

TEST_F(ReportTest, ALockedEntrysTextIsNeverWrittenWhoeverCalls) {
    const int v = addVisit(kAna, kNow.addDays(-40));
    addEntryRow(1, v, kPlan, rtfOf("Viejo"), kNow.addDays(-40));
    // Under a period of 30, entry 1 at 40 days is locked and entry 2 at 29 days is still open.
    addEntryRow(2, v, kPlan, rtfOf("Reciente"), kNow.addDays(-29));
    ReportEntries user(*dm, perez({}, 30));
    try {
        // saveText takes the text as read and the new text; the refusal arrives as a WriteRefused
        // carrying the message the user sees.
        user.saveText(1, rtfOf("Viejo"), rtfOf("Cambiado"));
        ADD_FAILURE() << "a locked entry was written";
    } catch (const WriteRefused& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Debido a la configuración de seguridad este párrafo no se puede editar."));
    }
    EXPECT_EQ(textOf(1), QStringLiteral("Viejo"));
    user.saveText(2, rtfOf("Reciente"), rtfOf("Al dia"));
    EXPECT_EQ(textOf(2), QStringLiteral("Al dia"));
    // The administrator is exempt from the security periods.
    ReportEntries(*dm, administrator()).saveText(1, rtfOf("Viejo"), rtfOf("Corregido"));
    EXPECT_EQ(textOf(1), QStringLiteral("Corregido"));
}

// Every way the "Informe" tab has of changing an entry's text, tried on a locked one: the full
// editor, F9, Alt+letter, F4, typing, drag and drop, the menu's paste and cut, and "Recuperar"
// onto its visit. The entry keeps its text, on screen and in the database.
TEST_F(ReportTest, ALockedEntryCannotBeChangedFromTheTabInAnyWay) {
    const int old = addVisit(kAna, kNow.addDays(-50));
    const int v = addVisit(kAna, kNow.addDays(-40));
    addEntryRow(1, old, kPlan, rtfOf("Anterior"), kNow.addDays(-50));
    addEntryRow(2, v, kPlan, rtfOf("Reposo"), kNow.addDays(-40));
    // A text key 'A' for practitioner 1 and a PLAN template give Alt+A and F9 something to insert
    // if the lock did not hold.
    sql(QStringLiteral("insert into teclastxt2 (id, idmedico, tecla, txt) values (1, 1, 'A', 'Alergia')"));
    sql(QStringLiteral(
            "insert into plantillas (id, idparrafo, nombre, orden, texto) values (1, ?, 'NORMAL', 0, ?)"),
        {kPlan, rtfOf("Normal")});
    // With a period of 30, visit v's only entry (40 days old) opens read-only.
    VisitReportTab& tab = openReport(perez({}, 30));
    TpvRichEdit& editor = tab.editor();
    ASSERT_EQ(tab.currentEntry(), 2);
    EXPECT_TRUE(editor.isReadOnly());
    // Clears the recorded messages, so the final check sees only those raised by the attempts
    // below.
    ui->clear();

    // The full editor from the right button's menu: it would take a new text and save it.
    bool opened = false;
    ui->thenAnswer(Answer::Yes);
    // Runs once the modal loop, if any, has started: it would rewrite and close an opened editor
    // window, and record that it opened.
    QTimer::singleShot(0, [&opened] {
        if (auto* window = qobject_cast<TfpvEditor*>(QApplication::activeModalWidget())) {
            opened = true;
            QTextCursor all(window->Editor()->document());
            all.select(QTextCursor::Document);
            all.insertText(QStringLiteral("Reescrito"));
            window->close();
        }
    });
    editor.miEditar->trigger();
    QCoreApplication::processEvents(); // the window's turn passes whether it opened or not
    EXPECT_FALSE(opened);

    // Each of these key presses, the drop and the menu actions would otherwise insert, paste or
    // cut text in the entry.
    QTest::keyClick(&editor, Qt::Key_F9);
    QTest::keyClick(&editor, Qt::Key_A, Qt::AltModifier);
    QTest::keyClick(&editor, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(&editor, QStringLiteral("tecleado"));
    QMimeData dragged;
    dragged.setText(QStringLiteral("soltado"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &drop);
    QApplication::clipboard()->setText(QStringLiteral("pegado"));
    editor.miPegar->trigger();
    editor.miSelectAll->trigger();
    editor.miCortar->trigger();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("Reposo"));
    EXPECT_FALSE(editor.document()->isModified());

    // Confirms the recovery question; recovering from the old visit adds its entry beside entry 2
    // rather than writing over it.
    ui->thenAnswer(Answer::Yes);
    tab.recoverFrom(old);
    // flush succeeds because nothing was pending, and entry 2 keeps its stored text.
    EXPECT_TRUE(tab.flush());
    EXPECT_EQ(textOf(2), QStringLiteral("Reposo"));
    // Entry 2 plus the one copied from the old visit.
    EXPECT_EQ(count(QStringLiteral("select count(*) from resultados where visita=?"), {v}), 2);
    // All the attempts together raise only these three messages, in this order.
    EXPECT_EQ(ui->texts(),
              (QStringList{QStringLiteral("Este documento no se puede editar."),
                           QStringLiteral("Debido a la configuración de seguridad este párrafo no se puede "
                                          "editar."),
                           QStringLiteral("¿ Seguro que quiere recuperar los párrafos de la visita nº %1 del "
                                          "%2 ?")
                               .arg(old)
                               .arg(kNow.addDays(-50).toString(QStringLiteral("dd/MM/yyyy")))}));
}

// The tab showed the entry open, and its period ended before the text was written (midnight
// passed): the store refuses, the user is told, and the tab shows what is stored.
TEST_F(ReportTest, AnEntryLockedSinceItWasShownIsRefusedAndShownAsStored) {
    // At 29 days under a period of 30 the entry is still open when the tab shows it.
    const int v = addVisit(kAna, kNow.addDays(-29));
    addEntryRow(1, v, kPlan, rtfOf("Reposo"), kNow.addDays(-29));
    VisitReportTab& tab = openReport(perez({}, 30));
    ASSERT_FALSE(tab.editor().isReadOnly());
    QTest::keyClicks(&tab.editor(), QStringLiteral(" relativo"));
    // A day later the entry is 30 days old, which under a period of 30 already counts as locked.
    clockNow->set(kNow.addDays(1));
    ui->clear();
    // flush still reports true: the refusal is shown to the user and the typed text is dropped.
    EXPECT_TRUE(tab.flush());
    EXPECT_EQ(ui->texts(),
              QStringList{QStringLiteral("Debido a la configuración de seguridad este párrafo no se puede "
                                         "editar.\n\nNo se ha hecho nada.")});
    EXPECT_EQ(textOf(1), QStringLiteral("Reposo"));
    QCoreApplication::processEvents(); // the tab reads the entry again
    EXPECT_EQ(tab.editor().toPlainText(), QStringLiteral("Reposo"));
    EXPECT_TRUE(tab.editor().isReadOnly());
}

TEST_F(ReportTest, ATemplateLineOfADeletedParagraphIsToldAbout) {
    // The visit is needed only so that the tab has a report to apply the template to.
    addVisit(kAna, kNow);
    sql(QStringLiteral("insert into informescab (id, nombre) values (1, 'BASICO')"));
    sql(QStringLiteral("insert into informeslin (id, idcab, parrafo, orden) values (1, 1, ?, 0)"), {kPlan});
    sql(QStringLiteral("insert into informeslin (id, idcab, parrafo, orden) values (2, 1, 77, 1)"));
    VisitReportTab& tab = openReport(perez());
    ui->clear();
    // The dialog runner's picker chooses template 1: its PLAN line is added and its line for
    // paragraph 77 raises the warning.
    tab.CrearParrafosInforme();
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].text, QStringLiteral("Esta añadiendo un párrafo que no existe"));
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("Atención"));
    EXPECT_EQ(ui->shown()[0].kind, MessageKind::Warning);
    EXPECT_EQ(tab.entriesGrid().rowCount(), 1);
}

// An older installation wrote "nothing" as an empty blob rather than NULL: such a text is what
// was read, and saving over it is no change made elsewhere.
TEST_F(ReportTest, TextsStoredAsEmptyBlobsCanBeSaved) {
    const int v = addVisit(kAna, kNow);
    // Inserted as NULL first, since addEntryRow never writes an empty blob, then set to an empty
    // blob below.
    addEntryRow(1, v, kPlan, {}, kNow);
    sql(QStringLiteral("insert into plantillas (id, idparrafo, nombre, orden) values (1, 1, 'NORMAL', 0)"));
    sql(QStringLiteral("update resultados set memo='' where id=1"));
    sql(QStringLiteral("update plantillas set texto='' where id=1"));
    sql(QStringLiteral("update parrafos set memo='' where id=1"));
    // Confirms the entry really holds an empty blob and not NULL before saving over it.
    ASSERT_EQ(count(QStringLiteral("select count(*) from resultados where memo is not null and "
                                   "octet_length(memo)=0")),
              1);
    ReportEntries report(*dm, perez());
    // The text passed as read is the empty blob read from the row; the save must accept it as
    // unchanged.
    report.saveText(1, report.entries(v).front().memo, rtfOf("Escrito"));
    EXPECT_EQ(textOf(1), QStringLiteral("Escrito"));
    ParagraphStore aids(*dm);
    aids.saveTemplateText(1, aids.templateText(1), rtfOf("Plantilla"));
    EXPECT_EQ(rtf::toPlainText(aids.templateText(1)), QStringLiteral("Plantilla"));
    // saveParagraph takes the paragraph as read and as edited, with the same empty-blob comparison
    // on its memo.
    const Paragraph read = *aids.paragraph(1);
    Paragraph edited = read;
    edited.memo = rtfOf("Por defecto");
    aids.saveParagraph(read, edited);
    EXPECT_EQ(rtf::toPlainText(aids.paragraph(1)->memo), QStringLiteral("Por defecto"));
}

// An older database may declare the entries' text column as text of no character set; an older
// editor wrote accents as raw bytes of its code page. The tab, the carried-over text and the
// printouts take the bytes as they are stored.
TEST_F(ReportTest, EntryTextsAreReadAsStored) {
    // Rebuilds the column with character set none; the rows are inserted after this, so they are
    // stored in the new column.
    sql(QStringLiteral("alter table resultados drop memo"));
    sql(QStringLiteral("alter table resultados add memo blob sub_type text character set none"));
    // A single byte outside ASCII stands for the accented letter, under the code page named in the
    // RTF header.
    const QByteArray raw("{\\rtf1\\ansi\\ansicpg1252 Dolor en la regi\xf3n sacra\\par}");
    const int old = addVisit(kAna, kNow.addDays(-3));
    const int v = addVisit(kAna, kNow);
    addEntryRow(1, old, kAntecedentes, raw, kNow.addDays(-3));
    addEntryRow(2, v, kPlan, raw, kNow);
    ReportEntries report(*dm, perez());
    EXPECT_EQ(report.entries(v).front().memo, raw);
    // Today's visit has no ANTECEDENTES yet, so the new entry carries the old visit's text over.
    const int carried = report.addEntry(v, kAntecedentes);
    EXPECT_EQ(report.entries(v).back().id, carried);
    EXPECT_EQ(report.entries(v).back().memo, raw) << "carried over byte for byte";

    VisitReportTab& tab = openReport(perez());
    EXPECT_EQ(tab.editor().toPlainText(), QStringLiteral("Dolor en la región sacra"));
    // Column 6 of the entries grid shows the entry's plain text.
    EXPECT_EQ(tab.entriesGrid().item(0, 6)->text(), QStringLiteral("Dolor en la región sacra"));

    sql(QStringLiteral("insert into impresoscab (id, nombre) values (1, 'COMPLETO')"));
    // A printout named COMPLETO with one line for PLAN, so visit v's entry 2 appears in its first
    // group.
    sql(QStringLiteral("insert into impresoslin (id, idcab, parrafo, orden, npage) values (1, 1, ?, 0, 'N')"),
        {kPlan});
    // visitPrintout returns a variant, and the check below requires the VisitPrintout alternative.
    PrintoutBuilder builder(*dm, perez(), {QStringLiteral("CLINICA SOL"), QFont(), QFont()});
    const auto printout = builder.visitPrintout(v, 1);
    ASSERT_TRUE(std::holds_alternative<VisitPrintout>(printout));
    EXPECT_TRUE(rtf::toPlainText(std::get<VisitPrintout>(printout).groups.at(0))
                    .contains(QStringLiteral("Dolor en la región sacra")));
    EXPECT_TRUE(rtf::toPlainText(builder.entryPrintout(v, 2).groups.at(0))
                    .contains(QStringLiteral("Dolor en la región sacra")));
}

TEST_F(ReportTest, TheAllergyPanelTakesThisVisitOrTheLatestOther) {
    ReportEntries report(*dm, perez());
    const int old = addVisit(kAna, kNow.addDays(-10));
    const int v = addVisit(kAna, kNow);
    addEntryRow(1, old, kAlergias, rtfOf("Penicilina"), kNow.addDays(-10));
    // Visit v has no allergy entry yet, so the panel takes the one from the older visit.
    auto notes = report.allergies(kAna, v);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].paragraph, QStringLiteral("ALERGIAS"));
    EXPECT_EQ(rtf::toPlainText(notes[0].memo), QStringLiteral("Penicilina"));
    addEntryRow(2, v, kAlergias, rtfOf("Ninguna conocida"), kNow);
    // Once visit v has its own allergy entry, the panel shows it instead of the older one.
    notes = report.allergies(kAna, v);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(rtf::toPlainText(notes[0].memo), QStringLiteral("Ninguna conocida"));
}

TEST_F(ReportTest, TextKeysNeverAnswerAltX) {
    sql(QStringLiteral("insert into teclastxt2 (id, idmedico, tecla, txt) values (1, 1, 'A', 'Alergia')"));
    sql(QStringLiteral("insert into teclastxt2 (id, idmedico, tecla, txt) values (2, 1, 'X', 'Nunca')"));
    ReportEntries report(*dm, perez());
    // Keys match regardless of case, 'X' never answers even though it is defined, and an undefined
    // key gives an empty string.
    EXPECT_EQ(report.textKey(u'a'), QStringLiteral("Alergia"));
    EXPECT_EQ(report.textKey(u'X'), QString());
    EXPECT_EQ(report.textKey(u'B'), QString());
}

TEST_F(ReportTest, TheInformeTabWritesTheReportWithItsAids) {
    const int v = addVisit(kAna, kNow);
    sql(QStringLiteral("insert into teclastxt2 (id, idmedico, tecla, txt) values (1, 1, 'A', 'Alergia')"));
    sql(QStringLiteral(
            "insert into plantillas (id, idparrafo, nombre, orden, texto) values (1, 1, 'NORMAL', 0, ?)"),
        {rtfOf("Normal")});
    VisitScreenContext context;
    context.user = perez();
    context.lopdAvisar = false;
    // With this set to false, the template is appended at the end of the text rather than at the
    // caret.
    context.templatesAtCaret = false;
    screen = std::make_unique<TfVisitas>(*dm, context);
    screen->setDialogRunner([](QDialog& dialog) {
        if (auto* picker = dynamic_cast<TfWinplan*>(&dialog))
            picker->choose();
        return int(QDialog::Accepted);
    });
    screen->start();
    ASSERT_EQ(screen->store().visitId(), v);
    screen->tabs().setCurrentIndex(static_cast<int>(VisitTab::Informe));
    // Switching to the Informe tab writes exactly one log line for the visit.
    EXPECT_EQ(logged(), QStringList{QStringLiteral("1|%1|HIST=1 VISITA=%2").arg(LogInformePestana).arg(v)});
    VisitReportTab& tab = screen->report();
    EXPECT_TRUE(tab.allergyPanel().title().isEmpty()); // no allergy written for this patient yet

    // ANAMNESIS from the list, typed into, with a text key and a template at the end.
    QListWidget& list = tab.paragraphList();
    ASSERT_EQ(list.count(), 4);
    tab.addParagraph(list.item(1)->data(Qt::UserRole).toInt()); // ANAMNESIS
    ASSERT_EQ(tab.entriesGrid().rowCount(), 1);
    TpvRichEdit& editor = tab.editor();
    QTest::keyClicks(&editor, QStringLiteral("Refiere "));
    // Alt+A inserts the key's text, Alt+X inserts nothing, and F9 inserts the template the picker
    // chooses.
    QTest::keyClick(&editor, Qt::Key_A, Qt::AltModifier);
    QTest::keyClick(&editor, Qt::Key_X, Qt::AltModifier);
    QTest::keyClick(&editor, Qt::Key_F9);
    ASSERT_TRUE(tab.flush());
    EXPECT_EQ(textOf(tab.currentEntry()), QStringLiteral("Refiere Alergia Normal"));
    EXPECT_EQ(tab.entriesGrid().item(0, 6)->text(), QStringLiteral("Refiere Alergia Normal"));

    // Another visit: the text of the current entry is written before the move.
    QTest::keyClicks(&editor, QStringLiteral(" y tos"));
    const int entry = tab.currentEntry();
    // Moving to the previous visit writes the pending text of the current entry first.
    screen->Anterior();
    EXPECT_EQ(textOf(entry), QStringLiteral("Refiere Alergia Normal y tos"));

    // Deleting asks and logs.
    screen->Siguiente();
    ui->clear();
    // Confirms the delete question; the entry goes and a deletion log line is written.
    ui->thenAnswer(Answer::Yes);
    tab.Eliminar();
    EXPECT_EQ(tab.entriesGrid().rowCount(), 0);
    EXPECT_TRUE(logged().last().startsWith(QStringLiteral("1|%1|").arg(LogParrafoBorrar)));
}

TEST_F(ReportTest, AnEntryDeletedElsewhereIsNeverWrittenAndItsTextCanBeLetGo) {
    const int old = addVisit(kAna, kNow.addDays(-1));
    const int v = addVisit(kAna, kNow);
    addEntryRow(7, v, kPlan, rtfOf("Reposo"), kNow);
    VisitScreenContext context;
    context.user = perez();
    screen = std::make_unique<TfVisitas>(*dm, context);
    screen->start();
    screen->tabs().setCurrentIndex(static_cast<int>(VisitTab::Informe));
    // The typed text is pending when entry 7 is deleted behind the screen.
    QTest::keyClicks(&screen->report().editor(), QStringLiteral(" relativo"));
    sql(QStringLiteral("delete from resultados where id=7")); // another workstation
    ui->clear();
    ui->thenAnswer(Answer::No); // keep it: the visit stays
    // The failed write is reported, then the user is asked whether to discard the change; "No"
    // keeps the screen on visit v.
    screen->Anterior();
    EXPECT_EQ(screen->store().visitId(), v);
    ASSERT_EQ(ui->shown().size(), 2u);
    EXPECT_EQ(ui->shown()[1].text, QStringLiteral("¿ Desea descartar los cambios de este párrafo ?"));
    ui->thenAnswer(Answer::Yes); // let it go: the move goes on
    // "Yes" discards the text and the move proceeds, without writing the deleted entry again.
    screen->Anterior();
    EXPECT_EQ(screen->store().visitId(), old);
    EXPECT_EQ(count(QStringLiteral("select count(*) from resultados")), 0);
}

TEST_F(ReportTest, WithoutAVisitNothingIsWritten) {
    VisitScreenContext context;
    context.user = perez();
    screen = std::make_unique<TfVisitas>(*dm, context);
    screen->start();
    ui->clear();
    // With no visit loaded, adding a paragraph shows only this message and adds no entry.
    screen->report().addParagraph(1);
    EXPECT_EQ(ui->texts(),
              QStringList{QStringLiteral("Debe crear una visita para poder insertar párrafos.\nPara crear "
                                         "una visita clique el botón \"Nueva visita\" situado en la "
                                         "esquina inferior izquierda.")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from resultados")), 0);
}

} // namespace
