/*
 * Checks date entry in two ways. typedDate takes the masked text a field shows and gives back an
 * emptiness flag and a date. TpvEdFecha is driven by real key presses through a scripted UI that
 * records messages instead of showing them. A text counts as empty only when every digit place is
 * blank, whether shown as underscores or spaces. Any other text that is no real date gives an
 * invalid QDate.
 */
#include "common/dateentry.h"
#include "common/tpvedfecha.h"
#include "support/scriptedui.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace pv;

namespace {

TEST(DateEntry, WhatWasTyped) {
    // 31/04 fails because April has 30 days, and 29/02 is valid in 2016 but not in 2015, which is
    // no leap year.
    const struct {
        const char* shown;
        bool empty;
        QDate date;
    } cases[] = {
        {"25/03/2016", false, QDate(2016, 3, 25)},
        {"__/__/____", true, QDate()},
        {"  /  /    ", true, QDate()},
        {"31/04/2016", false, QDate()},
        {"1_/03/2016", false, QDate()},
        {"29/02/2016", false, QDate(2016, 2, 29)},
        {"29/02/2015", false, QDate()},
        {"25/03/16__", false, QDate()}, // a year part that is not a number counts as 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const TypedDate t = typedDate(QString::fromUtf8(c.shown));
        EXPECT_EQ(t.empty, c.empty);
        EXPECT_EQ(t.date, c.date);
    }
}

TEST(TpvEdFechaTest, TypingAndLeavingTheField) {
    auto& ui = pvtest::ScriptedUi::install();
    TpvEdFecha edit;
    edit.show();
    edit.setFocus();
    // Only digits are typed; the displayed text below shows the mask adding the slashes.
    QTest::keyClicks(&edit, QStringLiteral("25032016"));
    EXPECT_EQ(edit.displayText(), QStringLiteral("25/03/2016"));
    EXPECT_TRUE(edit.accept());
    EXPECT_EQ(edit.GetAsDate(), QDate(2016, 3, 25));

    edit.SetAsDate(QDate());
    EXPECT_TRUE(edit.accept());
    EXPECT_FALSE(edit.GetAsDate().isValid()) << "an empty field is no date";

    // Selecting everything first makes the typed digits replace the earlier text instead of being
    // inserted into it.
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("31042016"));
    // A rejected date raises exactly one error message, checked next.
    EXPECT_FALSE(edit.accept());
    ASSERT_EQ(ui.shown().size(), 1u);
    EXPECT_EQ(ui.shown()[0].text, QStringLiteral("La fecha introducida no es una fecha valida."));
    EXPECT_EQ(ui.shown()[0].kind, MessageKind::Error);
}

} // namespace
