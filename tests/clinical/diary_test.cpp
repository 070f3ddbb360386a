// The visit diary: its rules, its store on a real database (filters, the columns it shows, the
// seen and pending marks) and the tab on the visit screen driven through its widgets.

#include "clinicalfixture.h"
#include "support/widgets.h"

#include "agenda/tfagendatabs.h"
#include "clinical/diaryrules.h"
#include "clinical/tfvisitas.h"
#include "clinical/visitdiary.h"
#include "clinical/visitdiarytab.h"
#include "db/agendarows.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "platform/ini/inifile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace pv;
using pvtest::child;

namespace {

// --- Rules -------------------------------------------------------------------------------------

TEST(DiaryRulesTest, WaitingTimes) {
    // Same instant as the fixture's kNow, but this test needs no database.
    const QDateTime now(QDate(2026, 12, 14), QTime(10, 0));
    struct Case {
        QDateTime visit;
        const char* visto;
        const char* shown;
    } cases[] = {
        {now.addSecs(-65 * 60), "N", "1:05"},
        {now.addSecs(-7 * 60), "N", "07"},
        {now.addSecs(-60 * 60), "", "1:00"}, // no mark is not seen
        {now.addSecs(-30), "N", ""},         // under a minute
        {now.addSecs(-65 * 60), "S", ""},    // seen
        {now.addSecs(15 * 60), "N", ""},     // later today
        {now.addDays(-1), "N", ""},          // not today
        {now.addSecs(-(9 * 60 + 59) * 60), "N", "9:59"},
    };
    // Each case calls waitingTime with now. A visit 65 minutes back that is not seen shows 1:05.
    // One 7 minutes back shows only the two-digit minutes, 07. A visit 9 h 59 min back shows 9:59.
    // Seen, future and other-day visits show nothing.
    for (const Case& c : cases)
        EXPECT_EQ(waitingTime(c.visit, QString::fromLatin1(c.visto), now), QString::fromUtf8(c.shown))
            << c.visit.toString().toStdString() << " " << c.visto;
}

TEST(DiaryRulesTest, DoubleClickTargets) {
    using T = VisitTab;
    struct Case {
        DiaryCell cell;
        int setting;
        std::vector<T> hidden;
        std::optional<T> opened;
        const char* refused;
    } cases[] = {
        {DiaryCell::Other, 0, {}, T::Visita, ""},
        {DiaryCell::Other, 1, {}, T::Informe, ""},
        {DiaryCell::Other, 9, {}, T::Visita, ""}, // out of range counts as the first
        {DiaryCell::Invoices, 6, {T::HistoriaClinica}, T::Servicios, ""},
        {DiaryCell::PatientNotes, 0, {}, T::Observaciones, ""},
        {DiaryCell::VisitNotes, 0, {}, T::Observaciones, ""},
        {DiaryCell::Documents, 1, {T::Documentos}, T::Informe, ""}, // falls back on the default
        {DiaryCell::Invoices, 6, {T::Servicios, T::HistoriaClinica}, std::nullopt, "Historia Clínica"},
        {DiaryCell::Other, 0, {T::Visita}, std::nullopt, "Visita"},
    };
    // hidden lists the tabs the visible predicate denies. In these cases target.tab is empty
    // whenever refused names a tab.
    for (const Case& c : cases) {
        const auto visible = [&](VisitTab t) {
            return std::find(c.hidden.begin(), c.hidden.end(), t) == c.hidden.end();
        };
        // For example, the invoices cell with setting 6 opens Servicios even with Historia Clínica
        // hidden. Once Servicios is hidden as well, nothing opens and the refusal names Historia
        // Clínica.
        const DiaryTarget target = diaryDoubleClickTarget(c.cell, c.setting, visible);
        EXPECT_EQ(target.tab, c.opened) << int(c.cell) << " " << c.setting;
        EXPECT_EQ(target.refused, QString::fromUtf8(c.refused)) << int(c.cell) << " " << c.setting;
    }
    // The message is compared in full, including its line breaks.
    EXPECT_EQ(
        noDiaryTabMessage(QStringLiteral("Visita")),
        QStringLiteral("No tiene acceso a la pestaña Visita\n\nPuede cambiar la pestaña predeterminada a la "
                       "que se accede cuando se\nhace un doble clic en una visita del diario en el menú\n\n"
                       "Configuración -> Configuración -> Local -> Diario de Visitas\n\nSi no tiene acceso a "
                       "esa opción del menú consulte con el Administrador"));
}

// --- Store -------------------------------------------------------------------------------------

class DiaryStoreTest : public pvtest::ClinicalTest {
protected:
    // The diary is built on the same data module, after the base SetUp has seeded the rows.
    void SetUp() override {
        ClinicalTest::SetUp();
        diary = std::make_unique<VisitDiary>(*dm);
    }
    // The diary is released before the fixture releases the store and the data module.
    void TearDown() override {
        diary.reset();
        ClinicalTest::TearDown();
    }
    // Loads with the filter and fetches every row so that recordCount covers the whole result. It
    // returns the ID column in dataset order.
    std::vector<int> ids(const DiaryFilter& filter) {
        diary->load(filter);
        fb::DataSet& rows = diary->IbqDiario();
        rows.fetchAll();
        std::vector<int> out;
        for (int r = 0; r < rows.recordCount(); ++r)
            out.push_back(rows.record(r).asInt("ID"));
        return out;
    }
    // If the visit is missing, the expectation records a failure but the method still returns the
    // current row.
    fb::RecordView row(int visit) {
        fb::DataSet& rows = diary->IbqDiario();
        EXPECT_TRUE(rows.locate(QStringLiteral("ID"), visit));
        return rows.record(rows.currentRow());
    }
    void setVisto(int visit, const QVariant& visto) {
        sql(QStringLiteral("update visitas set visto=? where id=?"), {visto, visit});
    }
    // Read through committed, so this is the mark the database holds, not the one the diary shows.
    QVariant visto(int visit) {
        return committed(QStringLiteral("select visto from visitas where id=?"), {visit});
    }

    std::unique_ptr<VisitDiary> diary;
};

// addVisit numbers rise in creation order, so yesterday < ruiz < luis < early < tomorrow, while
// their times run differently.
TEST_F(DiaryStoreTest, FiltersAndOrderChooseTheRows) {
    const QDate today = kNow.date();
    const int yesterday = addVisit(kAna, QDateTime(today.addDays(-1), QTime(9, 0)));
    const int ruiz = addVisit(kAna, QDateTime(today, QTime(8, 0)), kRuiz);
    const int luis = addVisit(kLuis, QDateTime(today, QTime(9, 30)));
    const int early = addVisit(kAna, QDateTime(today, QTime(7, 0)));
    const int tomorrow = addVisit(kEva, QDateTime(today.addDays(1), QTime(0, 0)));
    // The filter fields are onlyToday, practitioner, historia and byTime. The default order is by
    // descending visit number. byTime orders by date and time descending: tomorrow 00:00, luis
    // 09:30, ruiz 08:00, early 07:00, yesterday. Practitioner 0 or history 0 means all. kOffice
    // has no visits, so it yields nothing.
    struct Case {
        DiaryFilter filter;
        std::vector<int> rows;
    } cases[] = {
        {{}, {tomorrow, early, luis, ruiz, yesterday}},
        {{false, 0, 0, true}, {tomorrow, luis, ruiz, early, yesterday}},
        {{true, 0, 0, false}, {early, luis, ruiz}},
        {{true, 0, 0, true}, {luis, ruiz, early}},
        {{false, kPerez, 0, false}, {tomorrow, early, luis, yesterday}},
        {{false, 0, kAna, false}, {early, ruiz, yesterday}},
        {{true, kPerez, kAna, false}, {early}},
        {{false, kOffice, 0, false}, {}},
    };
    // The message prints the four filter fields, so a failure identifies its case.
    for (const Case& c : cases) {
        const DiaryFilter& f = c.filter;
        EXPECT_EQ(ids(f), c.rows) << f.onlyToday << " " << f.practitioner << " " << f.historia << " "
                                  << f.byTime;
    }
}

TEST_F(DiaryStoreTest, TheColumnsShowNamesInvoicesNotesDocumentsAndTheWait) {
    // Written 65 minutes before kNow (08:55) under ASISA, so both the date and insurer columns and
    // the wait have known values.
    const int visit = addVisit(kAna, kNow.addSecs(-65 * 60), kPerez, kAsisa);
    const int other = addVisit(kLuis, kNow.addDays(-1), kRuiz);
    // addVisit writes 'S'; resetting the mark to 'N' makes the wait column show a value.
    setVisto(visit, QStringLiteral("N"));
    // Observations made only of spaces, tabs and line breaks, which the VACIO check below expects
    // to count as empty.
    sql(QStringLiteral("update visitas set obs=? where id=?"), {QByteArray(" \r\n\t \r\n"), visit});
    sql(QStringLiteral("update visitas set obs=? where id=?"), {QByteArray("\r\nLlamar"), other});
    sql(QStringLiteral("update pacientes set obs=? where historia=?"), {QByteArray("Alergia"), kAna});
    // One ordinary invoice for the visit.
    sql(QStringLiteral(
            "insert into fracab (id, idempresa, idseguro, idvisita, rect) values (1, 1, 1, ?, 'N')"),
        {visit});
    // A second invoice for the visit with rect 'S'; NUMFRA below still reads 1.
    sql(QStringLiteral(
            "insert into fracab (id, idempresa, idseguro, idvisita, rect) values (2, 1, 1, ?, 'S')"),
        {visit});
    // An invoice on the other visit with rect 'S'; that visit's NUMFRA reads 0.
    sql(QStringLiteral(
            "insert into fracab (id, idempresa, idseguro, idvisita, rect) values (3, 1, 1, ?, 'S')"),
        {other});
    // A document of the visit, and one with the other visit's number under another history.
    sqlDocuments(
        QStringLiteral("insert into documentos (id, tipo, idtipo1, idtipo2) values (1, 'VIS', ?, ?)"),
        {kAna, visit});
    sqlDocuments(
        QStringLiteral("insert into documentos (id, tipo, idtipo1, idtipo2) values (2, 'VIS', ?, ?)"),
        {kAna, other});
    // Loads the unfiltered diary so that row() can locate both visits.
    ids({});

    const fb::RecordView a = row(visit);
    EXPECT_EQ(a.asString("CALCFECHA"), QStringLiteral("14/12/2026 08:55"));
    EXPECT_EQ(a.asString("CALCMEDICO"), QStringLiteral("DRA. PEREZ"));
    EXPECT_EQ(a.asString("CALCSEGURO"), QStringLiteral("ASISA"));
    EXPECT_EQ(a.asString("CALCAPPNOM"), QStringLiteral("GARCIA, ANA"));
    // Only the invoice with rect 'N' is counted.
    EXPECT_EQ(a.asInt("NUMFRA"), 1);
    // VACIO is true for the visit whose observations are all whitespace, and false for the other
    // visit, whose text starts with a line break.
    EXPECT_TRUE(a.value("VACIO").toBool());
    // VACIOP is false because Ana's patient record holds Alergia.
    EXPECT_FALSE(a.value("VACIOP").toBool());
    // Document 1 matches both the history and the visit number.
    EXPECT_TRUE(a.value("CALCDOC").toBool());
    EXPECT_EQ(a.asString("CALCTIEMPO"), QStringLiteral("1:05"));

    const fb::RecordView l = row(other);
    // Luis has lopdno 'S', so the name column is masked.
    EXPECT_EQ(l.asString("CALCAPPNOM"), QStringLiteral("CANCELACION LOPD SOLICITADA"));
    EXPECT_EQ(l.asInt("NUMFRA"), 0);
    EXPECT_FALSE(l.value("VACIO").toBool());
    EXPECT_TRUE(l.value("VACIOP").toBool());
    // Document 2 carries this visit's number under Ana's history, so it does not count for Luis's
    // visit.
    EXPECT_FALSE(l.value("CALCDOC").toBool());
    // Yesterday's visit, and also marked seen, so no wait is shown.
    EXPECT_EQ(l.asString("CALCTIEMPO"), QString());
}

TEST_F(DiaryStoreTest, MarkingSeenOrPending) {
    using Kind = fb::RowChangedElsewhere::Kind;
    // A null value of type QString, used for a visit with no mark.
    const QVariant none(QMetaType::fromType<QString>());
    const QVariant s = QStringLiteral("S"), n = QStringLiteral("N");
    struct Case {
        QVariant stored, shown;
        bool seen;
        QVariant after;
        std::optional<Kind> refused;
    } cases[] = {
        {n, n, true, s, {}},
        {s, s, false, n, {}},
        {none, none, false, n, {}},         // "Pendiente" on a visit without a mark
        {s, n, true, s, {}},                // marked so elsewhere meanwhile: nothing to do
        {s, none, false, s, Kind::Changed}, // marked seen elsewhere: not undone unseen
        {n, s, true, n, Kind::Changed},
    };
    const int visit = addVisit(kAna, kNow);
    // Every case reuses the same visit and first writes its stored mark. shown is the mark the
    // caller last read, and seen is the requested mark.
    for (const Case& c : cases) {
        setVisto(visit, c.stored);
        std::optional<Kind> refused;
        try {
            diary->setSeen(visit, c.shown, c.seen);
        } catch (const fb::RowChangedElsewhere& e) {
            refused = e.kind();
        }
        // A stored mark that already equals the request passes silently even when shown differs. A
        // stored mark that differs from shown and from the request throws Changed and is left
        // alone.
        EXPECT_EQ(refused, c.refused)
            << c.stored.toString().toStdString() << c.shown.toString().toStdString();
        EXPECT_EQ(visto(visit).toString().trimmed(), c.after.toString());
    }
    // Once the row is gone, setSeen reports Deleted instead of marking nothing.
    sql(QStringLiteral("delete from visitas where id=?"), {visit});
    try {
        diary->setSeen(visit, n, true);
        ADD_FAILURE() << "a deleted visit was marked";
    } catch (const fb::RowChangedElsewhere& e) {
        EXPECT_EQ(e.kind(), Kind::Deleted);
    }
}

TEST_F(DiaryStoreTest, AFailureAtTheLastStepLeavesTheMarkAsItWas) {
    const int visit = addVisit(kAna, kNow);
    setVisto(visit, QStringLiteral("N"));
    // The trigger rejects any update that sets visto to 'S', so the write inside setSeen fails.
    sql(QStringLiteral("create exception no_mark 'refused'"));
    sql(QStringLiteral("create trigger refuse_mark for visitas before update as begin "
                       "if (new.visto='S') then exception no_mark; end"));
    // The database error reaches the caller, and the committed mark is still 'N'.
    EXPECT_THROW(diary->setSeen(visit, QStringLiteral("N"), true), fb::Error);
    EXPECT_EQ(visto(visit).toString(), QStringLiteral("N"));
}

// --- The tab on the visit screen ---------------------------------------------------------------

class DiaryScreenTest : public pvtest::ClinicalTest {
protected:
    // The screen is destroyed before the base fixture releases the store and the data module.
    void TearDown() override {
        screen.reset();
        ClinicalTest::TearDown();
    }
    // Warnings for masked patients are turned off. The double-click setting defaults to the first
    // tab, and the ini path is empty unless a test passes one. The screen is started before it is
    // returned.
    TfVisitas& open(const ClinicalUser& user, int doubleClick = 0, const QString& ini = {}) {
        VisitScreenContext context;
        context.user = user;
        context.lopdAvisar = false;
        context.doubleClickTab = doubleClick;
        context.iniPath = ini;
        screen = std::make_unique<TfVisitas>(*dm, context);
        screen->start();
        return *screen;
    }
    VisitDiaryTab& diary() { return screen->diary(); }
    void click(const char* button) { child<QPushButton>(*screen, button)->click(); }
    std::vector<int> rows() {
        // Reads the store behind the tab after fetchAll, so the IDs follow the order on screen.
        fb::DataSet& d = diary().store().IbqDiario();
        d.fetchAll();
        std::vector<int> out;
        for (int r = 0; r < d.recordCount(); ++r)
            out.push_back(d.record(r).asInt("ID"));
        return out;
    }
    int rowOf(int visit) {
        const std::vector<int> all = rows();
        // Yields rows().size() when the visit is absent, because std::find then returns the end.
        return static_cast<int>(std::find(all.begin(), all.end(), visit) - all.begin());
    }
    // Looks up a diary column by its header text and returns -1 when no header matches.
    int column(const char* title) {
        QAbstractItemModel* m = child<QTableView>(*screen, "DbgDiario")->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == QString::fromUtf8(title))
                return c;
        return -1;
    }
    // Selects the current text first so that typing replaces it. For empty input, Delete clears
    // the selection before Return applies the filter.
    void typeHistory(const QString& text) {
        auto* e = child<QLineEdit>(*screen, "EdDiarioHistoria");
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    QString patientLabel() { return child<QLabel>(*screen, "LbDiarioPaciente")->text(); }

    std::unique_ptr<TfVisitas> screen;
};

// A practitioner starts on the diary filtered to her own name, so Ruiz's visit is missing until
// every practitioner is chosen. With all shown, ruiz comes first as the higher number. The
// administrator starts on every practitioner and never sees the button that returns to his own.
TEST_F(DiaryScreenTest, APractitionerOpensOnHisOwnVisitsAndMayShowEveryones) {
    const int mine = addVisit(kAna, kNow.addDays(-1));
    const int ruiz = addVisit(kAna, kNow, kRuiz);
    open(perez());
    EXPECT_EQ(screen->tabs().currentIndex(), static_cast<int>(VisitTab::Diario));
    auto* practitioner = child<QComboBox>(*screen, "CbDiarioMedico");
    EXPECT_EQ(practitioner->currentText(), QStringLiteral("DRA. PEREZ"));
    EXPECT_TRUE(child<QPushButton>(*screen, "BbDiarioYo")->isHidden());
    EXPECT_EQ(rows(), std::vector<int>{mine});
    click("BbDiarioTodos");
    EXPECT_EQ(practitioner->currentText(), QStringLiteral("TODOS"));
    EXPECT_FALSE(child<QPushButton>(*screen, "BbDiarioYo")->isHidden());
    EXPECT_EQ(rows(), (std::vector<int>{ruiz, mine}));
    click("BbDiarioYo");
    EXPECT_EQ(rows(), std::vector<int>{mine});

    screen.reset();
    open(administrator());
    EXPECT_EQ(child<QComboBox>(*screen, "CbDiarioMedico")->currentText(), QStringLiteral("TODOS"));
    EXPECT_TRUE(child<QPushButton>(*screen, "BbDiarioYo")->isHidden());
    EXPECT_EQ(rows(), (std::vector<int>{ruiz, mine}));
}

TEST_F(DiaryScreenTest, TheOptionsAreTheWorkstationsOwn) {
    // The options file lives in the test folder, so each run starts without saved options.
    const QString ini = folder.file(QStringLiteral("pulvana.ini"));
    addVisit(kAna, kNow.addDays(-1));
    const int today = addVisit(kAna, kNow.addSecs(-3600));
    open(perez(), 0, ini);
    child<QCheckBox>(*screen, "CbSoloHoy")->setChecked(true);
    EXPECT_EQ(rows(), std::vector<int>{today});
    child<QCheckBox>(*screen, "CbOrdenarHora")->setChecked(true);
    // Closing the screen writes both check boxes into the Visitas section of the ini file.
    screen->reject();
    const IniFile file(ini);
    EXPECT_TRUE(file.readBool(QStringLiteral("Visitas"), QStringLiteral("SoloHoy"), false));
    EXPECT_TRUE(file.readBool(QStringLiteral("Visitas"), QStringLiteral("OrdenarHora"), false));
    screen.reset();
    // Reopening with the same file restores the only-today filter, so only the visit from an hour
    // ago is listed.
    open(perez(), 0, ini);
    EXPECT_TRUE(child<QCheckBox>(*screen, "CbSoloHoy")->isChecked());
    EXPECT_EQ(rows(), std::vector<int>{today});
}

TEST_F(DiaryScreenTest, SeenAndPendingStayOnTheRow) {
    const int first = addVisit(kAna, kNow.addDays(-1));
    const int second = addVisit(kAna, kNow.addSecs(-600));
    // The first visit has no mark at all, which the diary treats as not seen.
    sql(QStringLiteral("update visitas set visto=null where id=?"), {first});
    open(perez());
    ASSERT_TRUE(diary().selectVisit(first));
    // The mark is committed, and the selection stays on the same visit after the diary reloads.
    click("BbVisto");
    EXPECT_EQ(committed(QStringLiteral("select visto from visitas where id=?"), {first}).toString(),
              QStringLiteral("S"));
    EXPECT_EQ(diary().currentVisit(), first);
    diary().selectVisit(second);
    click("BbPendiente");
    EXPECT_EQ(committed(QStringLiteral("select visto from visitas where id=?"), {second}).toString(),
              QStringLiteral("N"));
    EXPECT_EQ(diary().currentVisit(), second);
    // The second visit was 10 minutes before kNow and is now pending, so its wait column reads 10.
    // No message is shown in the whole sequence.
    EXPECT_EQ(diary().store().IbqDiario().record(rowOf(second)).asString("CALCTIEMPO"), QStringLiteral("10"));
    EXPECT_TRUE(ui->shown().empty());
}

TEST_F(DiaryScreenTest, FindingAVisitByItsNumber) {
    const int shown = addVisit(kAna, kNow.addDays(-2));
    const int other = addVisit(kAna, kNow.addDays(-1), kRuiz); // not in the practitioner's diary
    addVisit(kAna, kNow.addSecs(-60));
    open(perez());
    ui->clear();
    // Four answers for four clicks. abc is not a number. other is Ruiz's visit, so it is filtered
    // out of Perez's diary. nullopt cancels without any message. shown is found and selected.
    ui->thenInput(QStringLiteral("abc"))
        .thenInput(QString::number(other))
        .thenInput(std::nullopt)
        .thenInput(QString::number(shown));
    for (int i = 0; i < 4; ++i)
        click("BbBuscarVisita");
    QStringList told;
    // Only information messages are compared, so only the two refusals count.
    for (const auto& message : ui->shown())
        if (message.kind == MessageKind::Information)
            told << message.text;
    EXPECT_EQ(told, (QStringList{QStringLiteral("abc no es un nº de visita válido."),
                                 QStringLiteral("No se ha encontrado la visita nº %1\n\nCompruebe que no sea "
                                                "debido a los filtros.")
                                     .arg(other)}));
    EXPECT_EQ(diary().currentVisit(), shown);
    // Each scripted input was consumed.
    EXPECT_TRUE(ui->scriptFinished());
}

TEST_F(DiaryScreenTest, ADoubleClickOpensTheVisitOnTheTabOfItsCell) {
    const int older = addVisit(kAna, kNow.addDays(-3));
    const int luis = addVisit(kLuis, kNow.addDays(-2));
    addVisit(kAna, kNow.addDays(-1));
    // Setting 1 makes Informe the default, as in the rules test, so the date cell opens Informe
    // while the invoice and visit-notes cells open their own tabs.
    open(perez(), 1);
    struct Case {
        const char* column;
        VisitTab tab;
    } cases[] = {{"Fac", VisitTab::Servicios}, {"OV", VisitTab::Observaciones}, {"Fecha", VisitTab::Informe}};
    for (const Case& c : cases) {
        // Each case starts from the diary tab, because opening a row switches to another tab.
        screen->tabs().setCurrentIndex(static_cast<int>(VisitTab::Diario));
        diary().openRow(rowOf(older), column(c.column));
        EXPECT_EQ(screen->store().visitId(), older) << c.column;
        EXPECT_EQ(screen->tabs().currentIndex(), static_cast<int>(c.tab)) << c.column;
    }
    // A patient who cancelled his data: the administrator alone opens his visits from here.
    screen->tabs().setCurrentIndex(static_cast<int>(VisitTab::Diario));
    ui->clear();
    // Luis's visit is refused with an LOPD message, and the visit loaded earlier stays on screen.
    diary().openRow(rowOf(luis), column("Visita"));
    EXPECT_EQ(screen->store().visitId(), older);
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("LOPD"));
    EXPECT_EQ(ui->shown()[0].text,
              QStringLiteral("Opción no disponible para pacientes que han cancelado sus datos."));
}

TEST_F(DiaryScreenTest, ADefaultTabTheUserCannotSeeIsExplained) {
    sql(QStringLiteral("update medicos set permisos='SNSNNNNNN' where id=?"), {kPerez}); // diary and report
    addVisit(kAna, kNow.addDays(-1));
    open(perez(), 0);
    ui->clear();
    // The invoice cell asks for Servicios, which this user may not see. Setting 0 makes the
    // fallback Visita, which is hidden too, so the message names Visita and the diary stays
    // current.
    diary().openRow(0, column("Fac"));
    EXPECT_EQ(ui->texts(), QStringList{noDiaryTabMessage(QStringLiteral("Visita"))});
    EXPECT_EQ(screen->tabs().currentIndex(), static_cast<int>(VisitTab::Diario));
}

TEST_F(DiaryScreenTest, TheHistoryFilter) {
    const int ana = addVisit(kAna, kNow.addDays(-2));
    const int luis = addVisit(kLuis, kNow.addDays(-1));
    open(perez());
    ui->clear();
    typeHistory(QStringLiteral("99"));
    // A history that does not exist is reported and the filter is not applied.
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("La historia nº 99 no existe")});
    typeHistory(QString::number(kAna));
    EXPECT_EQ(patientLabel(), QStringLiteral("GARCIA, ANA"));
    EXPECT_EQ(rows(), std::vector<int>{ana});
    // Ana becomes the first of the recent patients.
    EXPECT_EQ(screen->recentPatients().value(0), kAna);
    typeHistory(QString::number(kLuis));
    // Luis's visits are listed while his name stays masked.
    EXPECT_EQ(patientLabel(), QStringLiteral("CANCELACION LOPD SOLICITADA"));
    EXPECT_EQ(rows(), std::vector<int>{luis});
    EXPECT_EQ(screen->recentPatients(), QList<int>{kAna}); // a masked patient is not remembered
    // The button drops the history filter and restores both visits, newest number first.
    click("BbDiarioTodas");
    EXPECT_EQ(patientLabel(), QStringLiteral("Todas las historias"));
    EXPECT_EQ(rows(), (std::vector<int>{luis, ana}));
    // Cleared by hand, it is every history again.
    typeHistory(QString::number(kAna));
    ASSERT_EQ(rows(), std::vector<int>{ana});
    // An empty field acts like the all-histories button.
    typeHistory(QString());
    EXPECT_EQ(patientLabel(), QStringLiteral("Todas las historias"));
    EXPECT_EQ(rows(), (std::vector<int>{luis, ana}));
}

TEST_F(DiaryScreenTest, DeletingFromTheDiaryTakesTheRowsVisitAndKeepsTheOneOnScreen) {
    const int older = addVisit(kAna, kNow.addDays(-2));
    const int latest = addVisit(kAna, kNow.addDays(-1));
    open(perez());
    // On opening, the screen loads the newest visit in the practitioner's diary.
    ASSERT_EQ(screen->store().visitId(), latest);
    diary().selectVisit(older);
    // Queues a Yes for the deletion confirmation.
    ui->thenAnswer(Answer::Yes);
    click("BbBorrar");
    // The row's visit is deleted, while the visit on screen and the diary order are kept.
    EXPECT_EQ(count(QStringLiteral("select count(*) from visitas where id=?"), {older}), 0);
    EXPECT_EQ(screen->store().visitId(), latest);
    EXPECT_EQ(rows(), std::vector<int>{latest});

    ui->thenAnswer(Answer::Yes);
    click("BbBorrar"); // the visit on screen: the screen goes to the last one left, none
    EXPECT_EQ(screen->store().visitId(), 0);
    EXPECT_TRUE(rows().empty());
    // The deletion was written to the activity log with the visit's number.
    EXPECT_TRUE(logged().join(u'\n').contains(QStringLiteral("VISITA=%1").arg(older)));
}

TEST_F(DiaryScreenTest, ASavedVisitShowsWhenTheDiaryIsEnteredAgain) {
    const int visit = addVisit(kAna, kNow.addDays(-1));
    open(perez());
    screen->tabs().setCurrentIndex(static_cast<int>(VisitTab::Visita));
    // Added after the diary was read, so it only appears after a reload.
    const int elsewhere = addVisit(kAna, kNow.addDays(-3)); // another workstation's: seen at the next reading
    auto* motive = child<QLineEdit>(*screen, "EdMotivo");
    QTest::keyClicks(motive, QStringLiteral("Control"));
    click("BbGuardar");
    // Saving from the Visita tab only marks the diary stale. Entering the diary tab reloads it,
    // which lists elsewhere first as the higher number even though it is the older date.
    EXPECT_TRUE(diary().stale());
    screen->tabs().setCurrentIndex(static_cast<int>(VisitTab::Diario));
    EXPECT_FALSE(diary().stale());
    EXPECT_EQ(rows(), (std::vector<int>{elsewhere, visit}));
    EXPECT_EQ(diary().currentVisit(), elsewhere); // the first row, the newest number
}

TEST_F(DiaryScreenTest, TheAppointmentLookUpOpensTheBookOnThePractitionersAgenda) {
    {
        // Creates Perez's agenda in its own unit of work and commits it before access to it is
        // granted.
        fb::UnitOfWork unit(dm->mainDatabase());
        SqlNuevaAgenda(unit.main(), kPerez);
        unit.commit();
    }
    sql(QStringLiteral("insert into accesos (idagenda, idusuario) values (?, ?)"), {kPerez, kPerez});
    const int luis = addVisit(kLuis, kNow.addDays(-2));
    const int ana = addVisit(kAna, kNow.addDays(-1));
    open(perez());
    int agenda = -1, opened = 0;
    // Replaces the dialog run with a callback that records the agenda of the first book tab and
    // accepts at once.
    screen->setDialogRunner([&](QDialog& dialog) {
        auto& book = dynamic_cast<TfAgendaTabs&>(dialog);
        agenda = book.tab(0)->book().agenda();
        ++opened;
        return int(QDialog::Accepted);
    });
    // Ana's visit opens the book once on Perez's agenda.
    diary().selectVisit(ana);
    click("BbBuscarCita");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(agenda, kPerez);
    ui->clear();
    diary().selectVisit(luis);
    click("BbBuscarCita");
    // Luis is masked, so no book opens and only the LOPD refusal is shown.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral(
                               "Opción no disponible para pacientes que han cancelado sus datos.")});
}

} // namespace
