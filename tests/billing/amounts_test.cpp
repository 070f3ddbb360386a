// Withholdings, shares and settlement in exact cents, the way the invoices store them, and the
// invoice series rules.

#include "billing/amounts.h"
#include "billing/invoiceseries.h"

#include <gtest/gtest.h>

using namespace pv;

namespace {

// Parses a decimal literal into Money. The parse result is dereferenced directly, so every literal
// passed here has to be one that parses.
Money eur(const char* text) {
    return *Money::parse(QString::fromLatin1(text));
}

// One row of the percent table: the base, the rate and the expected two-decimal result, each as a
// literal for eur.
struct PercentCase {
    const char* base;
    const char* rate;
    const char* expected;
};

} // namespace

// The figure is first taken to four decimals (halves to even), then into the two-decimal column
// (halves away from zero), as the engine stores a four-decimal amount.
TEST(Amounts, PercentGoesThroughFourDecimalsIntoTheColumn) {
    // The rows pin the two roundings. For example, 0.50 at 5 gives 0.025, which stays 0.0250 at
    // four decimals and then goes away from zero to 0.03; halves to even would give 0.02. Zero
    // gives zero.
    const PercentCase cases[] = {
        {"100.00", "15", "15.00"},          // the usual withholding
        {"0.50", "5", "0.03"},              // 0.025: a half goes away from zero, not to even
        {"-0.50", "5", "-0.03"},            // and so for corrective invoices
        {"0.99", "0.50", "0.01"},           // 0.00495 → 0.0050 at four decimals → 0.01
        {"0.01", "0.25", "0.00"},           // 0.000025 → 0.0000
        {"123456.78", "15.25", "18827.16"}, // 18827.158950 → 18827.1590 → 18827.16
        {"0.00", "15", "0.00"},
    };
    // Each mismatch is tagged with its base and rate, so a failing row can be told from the
    // others.
    for (const PercentCase& c : cases)
        EXPECT_EQ(percentOf(eur(c.base), eur(c.rate)), eur(c.expected)) << c.base << " at " << c.rate;
}

TEST(Amounts, WithholdingAppliesOnlyWhenTheEntityCarriesIt) {
    // With the flag set, the rate is kept, the amount is the percent of the base, and the total is
    // the base less that amount: 100.00 − 15.00 = 85.00.
    const Withholding with = withholding(eur("100.00"), true, eur("15"));
    EXPECT_EQ(with.rate, eur("15"));
    EXPECT_EQ(with.amount, eur("15.00"));
    EXPECT_EQ(with.total, eur("85.00"));

    // With the flag off, rate and amount come back as default-constructed Money even though a rate
    // is passed. The total is then the whole base.
    const Withholding without = withholding(eur("100.00"), false, eur("15"));
    EXPECT_EQ(without.rate, Money());
    EXPECT_EQ(without.amount, Money());
    EXPECT_EQ(without.total, eur("100.00"));

    // The total is the base less the stored (rounded) withholding.
    const Withholding odd = withholding(eur("0.50"), true, eur("5"));
    // The stored withholding of 0.50 at 5 is 0.03, as in the percent table, so the total is 0.50 −
    // 0.03 = 0.47 and not a figure taken from the unrounded 0.025.
    EXPECT_EQ(odd.total, eur("0.47"));
    // The line total is quantity times price, so a negative quantity gives a negative total of the
    // same size.
    EXPECT_EQ(lineTotal(2, eur("30.00")), eur("60.00"));
    EXPECT_EQ(lineTotal(-2, eur("30.00")), eur("-60.00"));
}

TEST(Amounts, SettledForPositiveAndNegativeInvoices) {
    struct Case {
        const char *total, *collected, *writtenOff;
        bool settled;
        const char* outstanding;
    };
    // From the rows, outstanding is total less collected less written off. For example, 100.00 −
    // 60.00 − 40.00 = 0 and −20.00 − (−10.00) = −10.00. Overpaying still counts as settled, with a
    // negative outstanding (−20.00), and a zero invoice is settled with nothing paid.
    const Case cases[] = {
        {"-20.00", "-20.00", "0", true, "0"},      {"-20.00", "-10.00", "0", false, "-10.00"},
        {"100.00", "60.00", "40.00", true, "0"},   {"100.00", "99.99", "0", false, "0.01"},
        {"100.00", "120.00", "0", true, "-20.00"}, {"0", "0", "0", true, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isSettled(eur(c.total), eur(c.collected), eur(c.writtenOff)), c.settled)
            << c.total << "/" << c.collected;
        EXPECT_EQ(outstanding(eur(c.total), eur(c.collected), eur(c.writtenOff)), eur(c.outstanding));
    }
}

TEST(Amounts, ListsAndMessagesShowAmountsTheSpanishWay) {
    // List format: dots between thousands, a decimal comma and always two decimals. Zero shows as
    // empty text rather than "0,00".
    const std::pair<const char*, const char*> list[] = {
        {"0", ""},        {"1234.5", "1.234,50"}, {"-20", "-20,00"},      {"1234567.89", "1.234.567,89"},
        {"0.05", "0,05"}, {"999", "999,00"},      {"-1000", "-1.000,00"}, {"45.5", "45,50"}};
    for (const auto& [amount, shown] : list)
        EXPECT_EQ(amountForList(eur(amount)), QString::fromUtf8(shown)) << amount;

    // Message format: no thousands separator, no trailing decimal zeros (85.5 → "85,5"), whole
    // amounts without decimals, then " euros". Unlike the list, zero is shown as "0 euros".
    const std::pair<const char*, const char*> messages[] = {{"85", "85 euros"},
                                                            {"85.5", "85,5 euros"},
                                                            {"-20", "-20 euros"},
                                                            {"1234.56", "1234,56 euros"},
                                                            {"0", "0 euros"}};
    for (const auto& [amount, shown] : messages)
        EXPECT_EQ(eurosText(eur(amount)), QString::fromUtf8(shown)) << amount;
}

TEST(InvoiceSeries, OnlyShortRunsOfCapitalsAndDigitsNotEndingInR) {
    // Lone "R" is allowed, but "A R" reports EndsInR, not the space that "A 1" is refused for, so
    // the final-R rule is reported before the character rule. Lower case, "Ñ" and punctuation are
    // refused, and six characters is too long.
    const std::pair<const char*, SeriesProblem> cases[] = {
        {"A", SeriesProblem::None},
        {"R", SeriesProblem::None},
        {"X1", SeriesProblem::None},
        {"2026A", SeriesProblem::None},
        {"", SeriesProblem::Empty},
        {"AR", SeriesProblem::EndsInR},
        {"A R", SeriesProblem::EndsInR},
        {"A-1", SeriesProblem::NotLettersOrDigits},
        {"Ñ", SeriesProblem::NotLettersOrDigits},
        {"a", SeriesProblem::NotLettersOrDigits},
        {"A 1", SeriesProblem::NotLettersOrDigits},
        {"ABCDEF", SeriesProblem::TooLong},
        {"A'--", SeriesProblem::NotLettersOrDigits},
    };
    for (const auto& [series, problem] : cases)
        EXPECT_EQ(checkSeries(QString::fromUtf8(series)), problem) << series;
    // Only two of the messages are pinned here; the too-long message is checked through the entity
    // store.
    EXPECT_EQ(seriesProblemMessage(SeriesProblem::EndsInR),
              QStringLiteral("Las series de facturación no pueden acabar en R\n"
                             "La R final esta reservada para las series rectificativas"));
    EXPECT_EQ(seriesProblemMessage(SeriesProblem::NotLettersOrDigits),
              QStringLiteral("Las series de facturación solo pueden contener letras y/o números"));
}

TEST(InvoiceSeries, CounterNamesCarryTheEntityInSixDigits) {
    // A counter name is "FRA", the entity id in six digits, the series, and an "R" suffix for the
    // corrective counter.
    EXPECT_EQ(counterName(12, QStringLiteral("B")), QStringLiteral("FRA000012B"));
    EXPECT_EQ(counterName(12, QStringLiteral("B"), true), QStringLiteral("FRA000012BR"));
    // The series "R" is not special here: its corrective counter simply ends in "RR".
    EXPECT_EQ(counterName(1, QStringLiteral("R"), true), QStringLiteral("FRA000001RR"));
    // An id over six digits keeps only its last six: 1234567 gives "234567".
    EXPECT_EQ(counterName(1234567, QStringLiteral("C")), QStringLiteral("FRA234567C"));
    // A series that breaks the rules, or an empty one, throws instead of giving a name.
    EXPECT_THROW(counterName(1, QStringLiteral("A;DROP")), std::exception);
    EXPECT_THROW(counterName(1, QString()), std::exception);

    // Both the ordinary and the corrective counter of the entity are recognised. Another id, a
    // name with no series, and one with characters outside the rules are not.
    EXPECT_TRUE(isCounterOf(12, QStringLiteral("FRA000012B")));
    EXPECT_TRUE(isCounterOf(12, QStringLiteral("FRA000012BR")));
    EXPECT_FALSE(isCounterOf(12, QStringLiteral("FRA000013B")));
    EXPECT_FALSE(isCounterOf(12, QStringLiteral("FRA000012")));
    EXPECT_FALSE(isCounterOf(12, QStringLiteral("FRA000012B\"X")));
    // The series is everything after the six digits, so a corrective counter gives its series with
    // the trailing R.
    EXPECT_EQ(seriesOfCounter(QStringLiteral("FRA000012BR")), QStringLiteral("BR"));
}
