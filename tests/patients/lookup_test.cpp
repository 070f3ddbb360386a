// The keyed look-up: its statements, its search as the user types, and its window's keys, on a
// real database.

#include "searchfixture.h"

#include "patients/lookupquery.h"
#include "patients/lookupsession.h"
#include "patients/tfbrowseb.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace pv;

namespace {

// The visit screen's look-up by surnames and name (F1).
LookupParams byName() {
    // The key column is historia and the search column appnom, with fnaci as a third column;
    // keySearchLength caps the digits typed in the key column at six, and searchLength is the
    // maxLength reported while the search column is active.
    LookupParams p;
    p.table = QStringLiteral("pacientes");
    p.keyField = QStringLiteral("historia");
    p.keyTitle = QStringLiteral("Historia");
    p.searchField = QStringLiteral("appnom");
    p.searchTitle = QStringLiteral("Apellidos y nombre");
    p.field3 = QStringLiteral("fnaci");
    p.title3 = QStringLiteral("F.Naci.");
    p.keySearchLength = 6;
    p.searchLength = 50;
    p.caption = QStringLiteral("Búsqueda de pacientes por apellidos");
    return p;
}

// The visit screen's look-up by DNI (F3).
LookupParams byDni() {
    // Starts from byName, so the table, key column and six-digit key length stay the same; only
    // the searched column, the third column, its length and the caption change.
    LookupParams p = byName();
    p.searchField = QStringLiteral("dni");
    p.searchTitle = QStringLiteral("DNI");
    p.field3 = QStringLiteral("appnom");
    p.title3 = QStringLiteral("Apellidos y nombre");
    p.searchLength = 12;
    p.caption = QStringLiteral("Busqueda de pacientes por DNI");
    return p;
}

TEST(LookupQueryTest, BuildsTheStatementsFromCheckedNames) {
    LookupParams p = byName();
    p.filter = QStringLiteral("seguro = :SEG");
    p.filterParams = {{QStringLiteral("SEG"), 3}};
    p.extraOrder = {QStringLiteral("historia")};
    // The second argument turns on masking: the LOPDNO condition is ANDed after the bracketed
    // filter, field names come out upper-cased, and the order is the search column under
    // unicode_ci_ai followed by each extraOrder field.
    const LookupQuery masked(p, true);
    EXPECT_EQ(masked.full().sql, "select HISTORIA, APPNOM, FNACI from PACIENTES where (seguro = :SEG) and "
                                 "(LOPDNO is null or LOPDNO<>'S') order by APPNOM collate unicode_ci_ai, "
                                 "HISTORIA asc");
    EXPECT_EQ(masked.full().params.at(QStringLiteral("SEG")), QVariant(3));
    // firstRow keeps the same where clause but drops the ordering for "rows 1"; a large-table
    // session opens on this one row.
    EXPECT_EQ(masked.firstRow().sql,
              "select HISTORIA, APPNOM, FNACI from PACIENTES where (seguro = :SEG) and "
              "(LOPDNO is null or LOPDNO<>'S') rows 1");
    // The text holds a quote and a comment marker, so the checks below show it travels as the
    // bound :LOOKUP_TEXT and that the search condition comes before the filter.
    const LookupSql contains = masked.containing(QStringLiteral("appnom"), QStringLiteral("x' or 1=1 --"));
    EXPECT_TRUE(contains.sql.contains(
        QStringLiteral("APPNOM collate unicode_ci_ai containing :LOOKUP_TEXT and (seguro = :SEG)")))
        << contains.sql.toStdString();
    EXPECT_FALSE(contains.sql.contains(QStringLiteral("1=1"))) << "the text is bound, not pasted";
    EXPECT_EQ(contains.params.at(QStringLiteral("LOOKUP_TEXT")), QVariant(QStringLiteral("x' or 1=1 --")));
    // keyFrom orders by the key alone, because the key column lists from a number upward.
    EXPECT_TRUE(masked.keyFrom(12).sql.endsWith(QStringLiteral("order by HISTORIA asc")));

    // Without masking, the administrator's statement has no LOPDNO condition at all.
    const LookupQuery administrator(p, false);
    EXPECT_FALSE(administrator.full().sql.contains(QStringLiteral("LOPDNO")));
    // The third argument selects the ordering for older databases: the column is cast to a win1252
    // varchar(255) and compared with win_ptbr.
    EXPECT_TRUE(
        LookupQuery(p, false, true)
            .full()
            .sql.contains(QStringLiteral(
                "order by cast(APPNOM as varchar(255) character set win1252) collate win_ptbr, HISTORIA")))
        << "a database of the older installations compares through its own collation";
    // A table other than pacientes gets no LOPDNO condition even with masking on; with no filter
    // and no extraOrder, the statement ends straight after the collation with "asc".
    LookupParams services;
    services.table = QStringLiteral("servicios");
    services.keyField = QStringLiteral("codigo");
    services.searchField = QStringLiteral("nombre");
    EXPECT_EQ(LookupQuery(services, true).full().sql,
              "select CODIGO, NOMBRE from SERVICIOS order by NOMBRE collate unicode_ci_ai asc")
        << "only patients are masked";
    // Without titles, titles() gives the field names as they were set, in lower case and not
    // upper-cased.
    EXPECT_EQ(LookupQuery(services, true).titles(), (QStringList{"codigo", "nombre"}))
        << "a field without a title shows its name";
}

TEST(LookupQueryTest, RefusesNamesThatAreNotIdentifiers) {
    // Builds a valid byName set with exactly one change, so each refusal below comes from that one
    // field.
    const auto with = [](auto change) {
        LookupParams p = byName();
        change(p);
        return p;
    };
    // In turn: a table name followed by a second statement, a key given as a list, an empty search
    // column, an expression as the fourth field, and an order field with a direction.
    const std::vector<LookupParams> bad = {
        with([](LookupParams& p) { p.table = QStringLiteral("pacientes; delete from medicos"); }),
        with([](LookupParams& p) { p.keyField = QStringLiteral("historia,lopdno"); }),
        with([](LookupParams& p) { p.searchField.clear(); }),
        with([](LookupParams& p) { p.field4 = QStringLiteral("1=1"); }),
        with([](LookupParams& p) { p.extraOrder = {QStringLiteral("appnom desc")}; }),
        with([](LookupParams& p) {
            // A filter parameter that shares the look-up text's own parameter name is refused,
            // even when written in lower case.
            p.filterParams = {{QStringLiteral("lookup_text"), 1}};
        }),
    };
    // The constructor throws, so a bad set never reaches any statement.
    for (const LookupParams& p : bad)
        EXPECT_THROW(LookupQuery(p, true), fb::Error) << p.table.toStdString();
    // containing accepts only the look-up's own columns; obs is not one of them.
    EXPECT_THROW(LookupQuery(byName(), true).containing(QStringLiteral("obs"), QStringLiteral("x")),
                 fb::Error)
        << "only the look-up's own columns are searched";
}

// Without a caption, the title is "Ayuda " followed by the upper-cased table name.
TEST(LookupQueryTest, CaptionDefaultsToHelpOnTheTable) {
    LookupParams p = byName();
    EXPECT_EQ(lookupCaption(p), "Búsqueda de pacientes por apellidos");
    p.caption.clear();
    EXPECT_EQ(lookupCaption(p), "Ayuda PACIENTES");
}

class LookupTest : public pvtest::PatientSearchTest {
protected:
    // With appnom built as "apellidos, nombre", name order is ALVAREZ 5, GARCIA LOPEZ 1, GARCIA
    // PEREZ 2, GOMEZ 3, MARTIN 12, NUÑEZ 13, O'BRIEN 4, ZAPATA 120; 5 is cancelled, 3, 4 and 13
    // share seguro 2, and 12, 13 and 120 share leading digits.
    void SetUp() override {
        PatientSearchTest::SetUp();
        addPatient({.historia = 1, .app1 = "GARCIA", .app2 = "LOPEZ", .nombre = "ANA", .dni = "12345678"});
        addPatient({.historia = 2, .app1 = "GARCIA", .app2 = "PEREZ", .nombre = "LUIS", .dni = "87654321"});
        addPatient({.historia = 3, .app1 = "GOMEZ", .nombre = "MARIA", .dni = "34560000", .seguro = 2});
        addPatient({.historia = 4, .app1 = "O'BRIEN", .nombre = "JOHN", .seguro = 2});
        addPatient({.historia = 5, .app1 = "ALVAREZ", .nombre = "PEDRO", .dni = "11345600", .lopdno = "S"});
        addPatient({.historia = 12, .app1 = "MARTIN", .nombre = "EVA"});
        addPatient({.historia = 13, .app1 = "NUÑEZ", .nombre = "RAUL", .seguro = 2});
        addPatient({.historia = 120, .app1 = "ZAPATA", .nombre = "IKER"});
    }
    // The old session is destroyed before rows_ is replaced, because the session keeps a reference
    // to that data set; masking is read from the run state on every call, so signing in beforehand
    // takes effect.
    LookupSession& session(const LookupParams& p) {
        session_.reset();
        rows_ = std::make_unique<fb::DataSet>(dm->reading());
        session_ = std::make_unique<LookupSession>(p, *rows_, !runState().isAdministrator());
        session_->open();
        return *session_;
    }
    // Lists the HISTORIA of every loaded record in row order, so a check sees both which rows were
    // read and how they are ordered.
    static QList<int> keys(fb::DataSet& rows) {
        QList<int> out;
        for (int r = 0; r < rows.recordCount(); ++r)
            out << rows.record(r).asInt("HISTORIA");
        return out;
    }
    // An ASSERT inside this helper only leaves the helper; the calling test carries on with
    // whatever text was accepted.
    void typeText(LookupSession& s, const QString& text) {
        for (QChar c : text)
            ASSERT_TRUE(s.type(c)) << QString(c).toStdString();
    }
    std::unique_ptr<fb::DataSet> rows_;
    std::unique_ptr<LookupSession> session_;
};

TEST_F(LookupTest, OpensOnTheWholeTableInNameOrderWithoutCancelledPatients) {
    LookupSession& s = session(byName());
    // GOMEZ comes before MARTIN, NUÑEZ and O'BRIEN, and cancelled patient 5 is absent for the
    // ordinary practitioner.
    EXPECT_EQ(keys(s.rows()), (QList<int>{1, 2, 3, 12, 13, 4, 120}));
    EXPECT_EQ(s.rows().currentRow(), 0);
    EXPECT_EQ(s.currentKey(), QVariant(1));

    signInAsAdministrator();
    // signInAsAdministrator sets the user to -1, so the new session is opened unmasked and ALVAREZ
    // appears first.
    EXPECT_EQ(keys(session(byName()).rows()), (QList<int>{5, 1, 2, 3, 12, 13, 4, 120}))
        << "the administrator sees every patient";
}

// Begins-with finds the first row whose name begins with the text, whatever the case and accents,
// and shows the list from it; a text that no name begins with (before the first, between two,
// after the last) leaves the list as it was.
TEST_F(LookupTest, BeginsWithShowsTheListFromTheFirstMatchWhateverTheCaseAndAccents) {
    LookupSession& s = session(byName());
    struct Step {
        QString typed; // "<" is a backspace
        QList<int> shown;
    };
    const QList<int> whole{1, 2, 3, 12, 13, 4, 120};
    // The text carries over from step to step: "<g" gives "g", "ar" gives "gar", and "cia p" gives
    // "garcia p", which reaches GARCIA PEREZ; nine backspaces then clear the nine characters of
    // "garcia px".
    const Step steps[] = {
        {"a", whole},                      // before the first name (ALVAREZ is not shown)
        {"<g", whole},                     // GARCIA LOPEZ is the first
        {"ar", whole},                     //
        {"cia p", {2, 3, 12, 13, 4, 120}}, // GARCIA PEREZ
        {"x", {2, 3, 12, 13, 4, 120}},     // no name goes on so: nothing moves
        {"<<<<<<<<<", whole},              // an empty text: the whole list again
        {"h", whole},                      // between GOMEZ and MARTIN
        {"<nuñ", {13, 4, 120}},            //
        {"<<<m", {12, 13, 4, 120}},        //
        {"<zz", {120}},                    // after the last name: ZAPATA stays
        {"<<o'b", {4, 120}},               // a quote is only text
        {"<<<NUNEZ", {13, 4, 120}},        // NUÑEZ, without its accent
    };
    // Each character is applied on its own, the way typing would, so every intermediate text also
    // runs a search.
    for (const Step& step : steps) {
        for (QChar c : step.typed) {
            if (c == u'<')
                ASSERT_TRUE(s.backspace());
            else
                ASSERT_TRUE(s.type(c));
        }
        EXPECT_EQ(keys(s.rows()), step.shown) << "after " << step.typed.toStdString();
        // The current row is always the first one shown, so the current key is the first key in
        // the list.
        EXPECT_EQ(s.currentKey(), QVariant(step.shown.first())) << "after " << step.typed.toStdString();
    }
    // backspace returns false once the text is empty, which ends the loop.
    while (s.backspace()) {
    }
    EXPECT_FALSE(s.backspace()) << "nothing left to remove";
    EXPECT_EQ(s.text(), QString());
}

TEST_F(LookupTest, ContainsReadsOnlyTheMatchingRows) {
    struct Case {
        LookupParams params;
        QString typed;
        QList<int> expected;
    };
    // With DNI, 12345678 and 34560000 hold "3456", and 11345600 belongs to cancelled patient 5;
    // "ez" matches LOPEZ, PEREZ, GOMEZ and NUÑEZ in name order.
    const Case cases[] = {
        {byDni(), "3456", {1, 3}},       // "12345678" is found by its middle; ordered by DNI
        {byName(), "ez", {1, 2, 3, 13}}, // LOPEZ, PEREZ, GOMEZ, NUÑEZ, whatever the case
        {byName(), "o'b", {4}},          // a quote is only text
        {byName(), "alvarez", {}},       // a cancelled patient is never found
        {byName(), "nunez", {13}},       // accents do not matter
        {byName(), "gómez", {3}},
    };
    for (const Case& c : cases) {
        // Each case opens a fresh session, so no text or mode carries over from the case before.
        LookupSession& s = session(c.params);
        s.setMode(LookupMode::Contains);
        typeText(s, c.typed);
        EXPECT_EQ(keys(s.rows()), c.expected) << c.typed.toStdString();
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(s.currentKey(), QVariant(c.expected.first()));
        } else {
            // With no row, the integer key column reports 0 as its current key.
            EXPECT_EQ(s.currentKey(), QVariant(0)) << "no row, no key";
        }
    }
    LookupSession& s = session(byName());
    s.setMode(LookupMode::Contains);
    typeText(s, QStringLiteral("ez"));
    // Going back to BeginsWith shows the whole list again, yet the text is kept: toggling to
    // Contains brings back the four "ez" rows without retyping.
    s.setMode(LookupMode::BeginsWith);
    EXPECT_EQ(s.rows().recordCount(), 7) << "back to the whole list";
    s.toggleMode();
    EXPECT_EQ(s.mode(), LookupMode::Contains);
    EXPECT_EQ(keys(s.rows()), (QList<int>{1, 2, 3, 13}));
    while (s.backspace()) {
    }
    EXPECT_EQ(s.rows().recordCount(), 7) << "an empty text reloads the full list";
}

TEST_F(LookupTest, NumericKeyColumnTakesDigitsAndListsFromTheNumberUp) {
    LookupSession& s = session(byName());
    // The key column lists by number, and typed digits show the list from that number upward: "1"
    // keeps every row, and "12" starts at 12, giving 12, 13, 120.
    s.setColumn(LookupColumn::Key);
    EXPECT_EQ(keys(s.rows()), (QList<int>{1, 2, 3, 4, 12, 13, 120})) << "ordered by the key";
    EXPECT_FALSE(s.type(u'a'));
    EXPECT_TRUE(s.type(u'1'));
    EXPECT_EQ(keys(s.rows()), (QList<int>{1, 2, 3, 4, 12, 13, 120}));
    EXPECT_TRUE(s.type(u'2'));
    EXPECT_EQ(keys(s.rows()), (QList<int>{12, 13, 120}));
    EXPECT_EQ(s.currentKey(), QVariant(12));
    // "120000" fills the six digits allowed by keySearchLength; no key reaches it, so the list is
    // empty, and a seventh digit is refused.
    typeText(s, QStringLiteral("0000"));
    EXPECT_FALSE(s.type(u'0')) << "at most six digits";
    EXPECT_EQ(keys(s.rows()), QList<int>{});
    // Changing column clears the text, reloads all seven rows and switches maxLength to
    // searchLength.
    s.setColumn(LookupColumn::Search);
    EXPECT_EQ(s.text(), QString()) << "another column starts with an empty text";
    EXPECT_EQ(s.rows().recordCount(), 7);
    EXPECT_EQ(s.maxLength(), 50);
}

TEST_F(LookupTest, TextKeyLocatesByPrefixAndReturnsText) {
    addService(QStringLiteral("CONS"), QStringLiteral("Consulta"));
    addService(QStringLiteral("ECO1"), QStringLiteral("Ecografía"));
    addService(QStringLiteral("ECO2"), QStringLiteral("Ecografía doppler"));
    addService(QStringLiteral("ANA"), QStringLiteral("Análisis"));
    LookupParams p = serviceLookupParams();
    LookupSession& s = session(p);
    // Services are listed by name, so Análisis comes first and its code ANA is the current key.
    EXPECT_EQ(s.currentKey(), QVariant(QStringLiteral("ANA")));
    s.setColumn(LookupColumn::Key);
    // A text key is located by prefix: "eco" stops at ECO1, the first code in key order that
    // begins with it.
    typeText(s, QStringLiteral("eco"));
    EXPECT_EQ(s.currentKey(), QVariant(QStringLiteral("ECO1")));
    typeText(s, QStringLiteral("2"));
    EXPECT_EQ(s.currentKey(), QVariant(QStringLiteral("ECO2")));
    // "eco2" lands on ECO2, the last code, and the list shown from it holds that single row.
    EXPECT_EQ(s.rows().recordCount(), 1) << "shown from the key found";
    // For a text key, "no key" is an empty string and not 0.
    EXPECT_EQ(s.noKey(), QVariant(QString()));
}

TEST_F(LookupTest, FilterValuesAreBound) {
    LookupParams p = byName();
    p.filter = QStringLiteral("seguro = :SEGURO");
    p.filterParams = {{QStringLiteral("SEGURO"), 2}};
    LookupSession& s = session(p);
    // With seguro 2 the list is GOMEZ 3, NUÑEZ 13 and O'BRIEN 4 in name order.
    EXPECT_EQ(keys(s.rows()), (QList<int>{3, 13, 4}));
    s.setMode(LookupMode::Contains);
    typeText(s, QStringLiteral("o"));
    // NUÑEZ RAUL holds no "o", so only 3 and 4 remain.
    EXPECT_EQ(keys(s.rows()), (QList<int>{3, 4})) << "the filter holds in every search";
    s.setColumn(LookupColumn::Key);
    // The column change cleared "o", so "4" lists the filtered patients from 4 upward: 4 and 13.
    typeText(s, QStringLiteral("4"));
    EXPECT_EQ(keys(s.rows()), (QList<int>{4, 13}));
}

TEST_F(LookupTest, LargeTableReadsOnlyWhenAskedAndAlwaysContains) {
    LookupParams p = byName();
    p.largeTable = true;
    LookupSession& s = session(p);
    // A large table opens on the single firstRow row and does not read the whole table.
    EXPECT_EQ(s.rows().recordCount(), 1) << "one row shows the columns";
    EXPECT_EQ(s.mode(), LookupMode::Contains);
    s.setMode(LookupMode::BeginsWith);
    EXPECT_EQ(s.mode(), LookupMode::Contains) << "the mode is fixed";
    // Typing only marks a search as pending; nothing is read until search() runs.
    typeText(s, QStringLiteral("arc"));
    EXPECT_TRUE(s.searchPending());
    EXPECT_EQ(s.rows().recordCount(), 1);
    s.search();
    EXPECT_FALSE(s.searchPending());
    EXPECT_EQ(keys(s.rows()), (QList<int>{1, 2}));
    // The text grows to "arcia p", and only GARCIA PEREZ holds it.
    typeText(s, QStringLiteral("ia p"));
    s.search();
    EXPECT_EQ(keys(s.rows()), (QList<int>{2}));
}

class LookupWindowTest : public LookupTest {
protected:
    // The grid is found by its object name, and keys are sent to it, so the tests go through the
    // window's own key handling.
    static QTableView* grid(TFBrowseb& w) { return w.findChild<QTableView*>(QStringLiteral("DbgBuscar")); }
    // Declaring keys here hides LookupTest::keys for data sets inside this class, so only this
    // overload is found in its tests.
    static void keys(TFBrowseb& w, const QString& text) { QTest::keyClicks(grid(w), text); }
    static void key(TFBrowseb& w, Qt::Key k) { QTest::keyClick(grid(w), k); }
};

TEST_F(LookupWindowTest, TypingEnterAndEscape) {
    {
        TFBrowseb w(byName());
        EXPECT_EQ(w.windowTitle(), "Búsqueda de pacientes por apellidos");
        EXPECT_GE(w.width(), 470);
        const int nameWidth = grid(w)->columnWidth(1);
        // Keys typed on the grid end up in the EdBuscar line, and the grid's current cell stays in
        // the name column.
        keys(w, QStringLiteral("gomez"));
        EXPECT_EQ(grid(w)->columnWidth(1), nameWidth)
            << "the columns keep their widths as the rows are read again";
        EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("EdBuscar"))->text(), "gomez");
        EXPECT_EQ(grid(w)->currentIndex().row(), 0) << "the list shown from GOMEZ";
        EXPECT_EQ(grid(w)->currentIndex().column(), 1);
        key(w, Qt::Key_Backspace);
        // After backspace the text is "gome", still on GOMEZ, so Return accepts with key 3.
        key(w, Qt::Key_Return);
        EXPECT_EQ(w.chosenKey(), QVariant(3));
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    {
        TFBrowseb w(byName());
        keys(w, QStringLiteral("mar"));
        // Esc rejects the dialog and leaves the chosen key at 0, even after a search has moved the
        // list.
        key(w, Qt::Key_Escape);
        EXPECT_EQ(w.chosenKey(), QVariant(0)) << "Esc returns nothing";
        EXPECT_EQ(w.result(), QDialog::Rejected);
    }
}

TEST_F(LookupWindowTest, F1SwitchesTheModeAndArrowsTheColumn) {
    TFBrowseb w(byDni());
    auto* contains = w.findChild<QRadioButton*>(QStringLiteral("RbContiene"));
    EXPECT_FALSE(contains->isChecked());
    // The search button stays hidden for a table that is not large, because every key typed
    // already searches.
    EXPECT_FALSE(w.findChild<QPushButton*>(QStringLiteral("BtBuscar"))->isVisibleTo(&w));
    // F1 switches to Contains, and "3456" then finds the two unmasked DNIs.
    key(w, Qt::Key_F1);
    EXPECT_TRUE(contains->isChecked());
    keys(w, QStringLiteral("3456"));
    EXPECT_EQ(grid(w)->model()->rowCount(), 2);
    // Left moves to the key column and clears the text, as a column change does in the session.
    key(w, Qt::Key_Left);
    EXPECT_EQ(grid(w)->currentIndex().column(), 0);
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("EdBuscar"))->text(), QString());
    // The key column is numeric, so the "x" is refused and only "13" is kept; Enter then chooses
    // 13, the first row from 13 upward.
    keys(w, QStringLiteral("x13"));
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("EdBuscar"))->text(), "13") << "letters refused";
    key(w, Qt::Key_Enter);
    EXPECT_EQ(w.chosenKey(), QVariant(13));
}

TEST_F(LookupWindowTest, LargeTableSearchesWithEnterThenChooses) {
    LookupParams p = byName();
    p.largeTable = true;
    p.caption.clear();
    TFBrowseb w(p);
    EXPECT_EQ(w.windowTitle(), "Ayuda PACIENTES");
    // For a large table the mode group is hidden, because the mode is fixed, and the search button
    // is shown instead.
    EXPECT_FALSE(w.findChild<QGroupBox*>(QStringLiteral("RgModo"))->isVisibleTo(&w));
    EXPECT_TRUE(w.findChild<QPushButton*>(QStringLiteral("BtBuscar"))->isVisibleTo(&w));
    EXPECT_EQ(grid(w)->palette().color(QPalette::Base), QColor(0xA6, 0xCA, 0xF0));
    keys(w, QStringLiteral("luis"));
    // Typing does not read anything, so the grid still holds the one opening row.
    EXPECT_EQ(grid(w)->model()->rowCount(), 1);
    key(w, Qt::Key_Return);
    // The first Return runs the search for "luis", which finds GARCIA PEREZ, LUIS, key 2; only the
    // second Return chooses it.
    EXPECT_EQ(w.chosenKey(), QVariant(0)) << "the first Enter searches";
    EXPECT_EQ(w.session().currentKey(), QVariant(2));
    key(w, Qt::Key_Return);
    EXPECT_EQ(w.chosenKey(), QVariant(2));
}

} // namespace
