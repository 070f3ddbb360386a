// The paragraph search: its words and matching as tables, the search over a real database (date,
// practitioner, paragraph and patient criteria, masking of cancelled patients, cancelling), and
// its window loading a hit into the visit screen.

#include "clinicalfixture.h"
#include "support/widgets.h"

#include "clinical/paragraphsearch.h"
#include "clinical/tfbuscador.h"
#include "clinical/tfvisitas.h"
#include "clinical/visitreporttab.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>

using namespace pv;

namespace {

// Tests the paragraph search at two levels: first its word splitting and matching as pure
// functions, then ParagraphSearch and its TfBuscador window against the fixture's database.
// SearchTest adds three visits and four entries, all of paragraph 1, and lumbar() gives criteria
// for this year's entries holding both words, which each case then changes in one way. Hits come
// back as ParagraphHit rows, reduced to their entry ids for comparison. rtfOf wraps plain text in
// a minimal RTF document so that entries can be stored as rich text.
QByteArray rtfOf(const char* text) {
    return QByteArray("{\\rtf1\\ansi ") + text + "\\par}";
}

// searchWords uppercases and splits on runs of whitespace for All and Any, and keeps the whole
// phrase for Phrase; blank text gives no words.
TEST(ParagraphSearchWords, WordsAndMatching) {
    EXPECT_EQ(searchWords(QStringLiteral("  dolor   lumbar "), WordMode::All),
              QStringList({QStringLiteral("DOLOR"), QStringLiteral("LUMBAR")}));
    EXPECT_EQ(searchWords(QStringLiteral("dolor lumbar"), WordMode::Phrase),
              QStringList{QStringLiteral("DOLOR LUMBAR")});
    EXPECT_TRUE(searchWords(QStringLiteral("   "), WordMode::Any).isEmpty());
    struct Case {
        const char* text;
        WordMode mode;
        bool matches;
    };
    const QString entry = QStringLiteral("DOLOR EN ZONA LUMBAR DESDE AYER");
    // Phrase needs adjacent words: "zona lumbar" appears side by side in the entry, while "dolor
    // lumbar" does not.
    const Case cases[] = {
        {"dolor lumbar", WordMode::All, true},   {"dolor cervical", WordMode::All, false},
        {"dolor cervical", WordMode::Any, true}, {"fiebre cervical", WordMode::Any, false},
        {"zona lumbar", WordMode::Phrase, true}, {"dolor lumbar", WordMode::Phrase, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textMatches(entry, searchWords(QString::fromUtf8(c.text), c.mode), c.mode), c.matches)
            << c.text;
}

class SearchTest : public pvtest::ClinicalTest {
protected:
    // Entry 3 is plain, mixed-case text rather than RTF; entry 4 lies two years back, outside
    // lumbar()'s dates.
    void SetUp() override {
        ClinicalTest::SetUp();
        ana = addVisit(kAna, kNow.addDays(-3));
        luis = addVisit(kLuis, kNow.addDays(-2));
        eva = addVisit(kEva, kNow.addDays(-1), kRuiz);
        entry(1, ana, kPerez, rtfOf("Dolor lumbar agudo"), kNow.addDays(-3));
        entry(2, luis, kPerez, rtfOf("Dolor lumbar cronico"), kNow.addDays(-2));
        entry(3, eva, kRuiz, QByteArray("dolor LUMBAR en texto plano"), kNow.addDays(-1));
        entry(4, eva, kRuiz, rtfOf("Cefalea"), kNow.addYears(-2));
    }
    void entry(int id, int visit, int author, const QByteArray& memo, const QDateTime& fecha) {
        sql(QStringLiteral("insert into resultados (id, visita, medico, parrafo, fecha, activo, memo) values "
                           "(?, ?, ?, 1, ?, 'S', ?)"),
            {id, visit, author, fecha, memo});
    }
    ParagraphSearchCriteria lumbar() const {
        ParagraphSearchCriteria c;
        c.from = QDate(kNow.date().year(), 1, 1);
        c.to = kNow.date();
        c.text = QStringLiteral("lumbar dolor");
        return c;
    }
    static std::vector<int> entriesOf(const std::vector<ParagraphHit>& hits) {
        std::vector<int> out;
        for (const ParagraphHit& h : hits)
            out.push_back(h.entry);
        return out;
    }

    int ana = 0, luis = 0, eva = 0;
};

TEST_F(SearchTest, CriteriaNarrowTheEntriesAndCancelledPatientsStayHidden) {
    ParagraphSearch asUser(*dm, kPerez);
    ParagraphSearch asAdministrator(*dm, -1);
    bool cancelled = false;
    // Entry 2 on kLuis's visit is left out for kPerez but returned for -1, since the test name has
    // cancelled patients stay hidden.
    EXPECT_EQ(entriesOf(asUser.run(lumbar(), nullptr, cancelled)), (std::vector<int>{1, 3}));
    EXPECT_EQ(entriesOf(asAdministrator.run(lumbar(), nullptr, cancelled)), (std::vector<int>{1, 2, 3}));
    // count gives the number of hits that run returns for the same criteria.
    EXPECT_EQ(asUser.count(lumbar()), 2);

    struct Case {
        const char* name;
        std::function<void(ParagraphSearchCriteria&)> change;
        std::vector<int> hits;
    };
    // Every entry is of paragraph 1, so paragraph 2 finds none; "cefalea agudo" finds only entry 1
    // because the Cefalea entry is older than the start date.
    const Case cases[] = {
        {"practitioner", [](ParagraphSearchCriteria& c) { c.medico = kRuiz; }, {3}},
        {"patient", [](ParagraphSearchCriteria& c) { c.historia = kAna; }, {1}},
        {"paragraph", [](ParagraphSearchCriteria& c) { c.parrafo = 2; }, {}},
        {"any word",
         [](ParagraphSearchCriteria& c) {
             c.text = QStringLiteral("cefalea agudo");
             c.mode = WordMode::Any;
         },
         {1}},
        {"older dates",
         [](ParagraphSearchCriteria& c) {
             c.from = QDate(2000, 1, 1);
             c.text = QStringLiteral("cefalea");
         },
         {4}},
        {"exact phrase",
         [](ParagraphSearchCriteria& c) {
             c.text = QStringLiteral("lumbar agudo");
             c.mode = WordMode::Phrase;
         },
         {1}},
    };
    for (const Case& c : cases) {
        ParagraphSearchCriteria criteria = lumbar();
        c.change(criteria);
        EXPECT_EQ(entriesOf(asUser.run(criteria, nullptr, cancelled)), c.hits) << c.name;
    }
}

TEST_F(SearchTest, TextsAreMatchedAsStoredWhateverTheirLength) {
    // Past the length read inside the rows, a text comes as a blob; a text written by an older
    // editor may carry its accented letters as raw bytes of its code page.
    entry(5, ana, kPerez,
          QByteArray("{\\rtf1\\ansi ") + QByteArray(40000, 'x') + " dolor lumbar al final\\par}",
          kNow.addDays(-3).addSecs(60));
    entry(6, ana, kPerez, QByteArray(), kNow.addDays(-3));
    sql(QStringLiteral("update resultados set memo=null where id=6"));
    entry(7, luis, kPerez, QByteArray("{\\rtf1\\ansi\\ansicpg1252 Dolor lumbar en la regi\xf3n sacra\\par}"),
          kNow.addDays(-2).addSecs(60));
    ParagraphSearch search(*dm, -1);
    bool cancelled = false;
    // Hits come ordered by date: entries 5 and 7 fall one minute after entries 1 and 2; the long
    // text still matches, and the NULL entry 6 simply fails to match.
    EXPECT_EQ(entriesOf(search.run(lumbar(), nullptr, cancelled)), (std::vector<int>{1, 5, 2, 7, 3}));
    ParagraphSearchCriteria accented = lumbar();
    accented.text = QStringLiteral("región sacra");
    accented.mode = WordMode::Phrase;
    EXPECT_EQ(entriesOf(search.run(accented, nullptr, cancelled)), (std::vector<int>{7}));
}

TEST_F(SearchTest, ASearchStopsWhenCancelled) {
    ParagraphSearch search(*dm, -1);
    bool cancelled = false;
    const auto hits = search.run(
        lumbar(), [](int read) { return read < 1; }, cancelled);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(hits.size(), 1u);
}

TEST_F(SearchTest, TheWindowFindsAndLoadsTheVisitOnItsEntry) {
    VisitScreenContext context;
    context.user = perez();
    TfVisitas screen(*dm, context);
    screen.start();
    TfBuscador& window = screen.buscador();
    ui->clear();
    // Blank text is refused with a message before any search runs.
    window.textEdit().setText(QStringLiteral("   "));
    window.Buscar();
    EXPECT_EQ(ui->texts(),
              QStringList{QStringLiteral("Debe introducir por lo menos una palabra de búsqueda.")});
    window.textEdit().setText(QStringLiteral("dolor lumbar"));
    window.Buscar();
    // Run as kPerez, the window finds entries 1 and 3, as in the criteria test above.
    EXPECT_EQ(window.status(), QStringLiteral("2 párrafos encontrados"));
    ASSERT_EQ(window.results().rowCount(), 2);
    EXPECT_EQ(window.results().item(0, 4)->text(), QStringLiteral("Dolor lumbar agudo"));
    window.results().selectRow(1);
    // The second row is entry 3, so loading it opens Eva's visit on the Informe tab with that
    // entry current.
    window.CargarVisita();
    EXPECT_EQ(screen.store().visitId(), eva);
    EXPECT_EQ(screen.tabs().currentIndex(), static_cast<int>(VisitTab::Informe));
    EXPECT_EQ(screen.report().currentEntry(), 3);
}

} // namespace
