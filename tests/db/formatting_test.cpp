/*
 * Checks the text helpers for padding, zero-padding, version display, amounts, dates, Roman
 * numerals, file names and accent stripping. Most checks walk a table of inputs and expected
 * outputs through the helper and tag each failure with its input. The date cases depend on a fixed
 * clock that is installed before them and removed after, so two-digit years resolve against a
 * known day. Each helper is checked on its own, with no shared state between tests.
 */
#include "db/formatting.h"
#include "platform/runtime/clock.h"

#include <gtest/gtest.h>

using namespace pv;

namespace {

// Text already at or past the length is never cut ("abcd" to 3 stays "abcd"). An empty filler
// returns the text unchanged. Otherwise whole copies of the filler are added until the length is
// reached: "a" with "xy" goes 1, then 3, then 5 characters.
TEST(Formatting, Padding) {
    const struct {
        const char* text;
        int length;
        const char* filler;
        const char* left;
        const char* right;
    } cases[] = {
        {"7", 3, "0", "007", "700"},
        {"abc", 3, " ", "abc", "abc"},
        {"abcd", 3, " ", "abcd", "abcd"},
        {"", 2, "-", "--", "--"},
        {"a", 4, "xy", "xyxya", "axyxy"}, // a longer filler may overshoot, as it
                                          // is appended whole
        {"a", 4, "", "a", "a"},
    };
    for (const auto& c : cases) {
        // Both expectations below carry the case's text, so a failure shows which row it came
        // from.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PadLeft(QString::fromUtf8(c.text), c.length, QString::fromUtf8(c.filler)),
                  QString::fromUtf8(c.left));
        EXPECT_EQ(PadRight(QString::fromUtf8(c.text), c.length, QString::fromUtf8(c.filler)),
                  QString::fromUtf8(c.right));
    }
}

// The result keeps only the last length digits. For example, 12345 to 3 gives "345", 123456 to 4
// gives "3456", and a length of 0 gives an empty string.
TEST(Formatting, ZeroPad) {
    const struct {
        qint64 value;
        int length;
        const char* expected;
    } cases[] = {{7, 3, "007"}, {12345, 3, "345"}, {123456, 4, "3456"},
                 {0, 2, "00"},  {42, 2, "42"},     {5, 0, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ZeroPad(c.value, c.length), QString::fromUtf8(c.expected)) << c.value;
}

TEST(Formatting, ProgramVersion) {
    const struct {
        const char* file;
        const char* shown;
    } cases[] = {{"2.1.0.0", "2.1"},   {"3.0.0.0", "3"},       {"1.0.0.0", "1"},
                 {"1.0.2.0", "1.0.2"}, {"1.0.0.5", "1.0.0.5"}, {"0.0.0.0", "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(ProgramVersion(QString::fromUtf8(c.file)), QString::fromUtf8(c.shown)) << c.file;
    EXPECT_FALSE(ProgramVersion().isEmpty());
}

// Thousands are grouped with '.' and decimals follow a ','. Decimals are left out only for whole
// amounts: 123400 cents is "1.234", but 123456 is "1.234,56". Small amounts keep a leading "0," (5
// cents is "0,05"), and a negative sign goes before that zero.
TEST(Formatting, FormatAmount) {
    const struct {
        qint64 cents;
        const char* text;
    } cases[] = {
        {0, "0"},
        {100, "1"},
        {123456, "1.234,56"},
        {123400, "1.234"},
        {-123456, "-1.234,56"},
        {-56, "-0,56"},
        {5, "0,05"},
        {100000000, "1.000.000"},
        {99999999, "999.999,99"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatAmount(Money::fromCents(c.cents)), QString::fromUtf8(c.text)) << c.cents;
    // The floating-point overload shows two decimals, padding 1234.5 to ",50".
    EXPECT_EQ(FormatAmount(1234.5), QStringLiteral("1.234,50"));
}

TEST(Formatting, ParseDate) {
    // The clock is fixed at 13 December 2026 so the two-digit year cases are repeatable. Under it,
    // "26" and "75" land in the 2000s and "77" in the 1900s.
    setClock(std::make_shared<FixedClock>(QDateTime(QDate(2026, 12, 13), QTime(10, 0))));
    // Dates are day first with '/' separators. A month of 13, a 29 February outside a leap year,
    // 31 April, dashes, empty text and letters all give an invalid QDate. Surrounding spaces are
    // ignored.
    const struct {
        const char* text;
        QDate date;
    } cases[] = {
        {"13/12/2026", QDate(2026, 12, 13)},
        {"1/2/2024", QDate(2024, 2, 1)},
        {" 29/02/2024 ", QDate(2024, 2, 29)},
        {"29/02/2023", QDate()},
        {"31/04/2026", QDate()},
        {"13-12-2026", QDate()},
        {"", QDate()},
        {"12/13/2026", QDate()},
        {"1/1/26", QDate(2026, 1, 1)},
        {"1/1/75", QDate(2075, 1, 1)},
        {"1/1/77", QDate(1977, 1, 1)},
        {"abc", QDate()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDate(QString::fromUtf8(c.text)), c.date) << c.text;
    // Removes the fixed clock so later tests in the same process do not run on the fixed day.
    setClock(nullptr);
}

// Only 1 to 21 become Roman numerals; 22, zero and negatives fall back to their decimal digits.
TEST(Formatting, RomanNumerals) {
    const char* expected[] = {"I",   "II",   "III", "IV", "V",   "VI",   "VII",   "VIII", "IX", "X",  "XI",
                              "XII", "XIII", "XIV", "XV", "XVI", "XVII", "XVIII", "XIX",  "XX", "XXI"};
    for (int i = 1; i <= 21; ++i)
        EXPECT_EQ(RomanNumeral(i), QString::fromLatin1(expected[i - 1]));
    EXPECT_EQ(RomanNumeral(22), QStringLiteral("22"));
    EXPECT_EQ(RomanNumeral(0), QStringLiteral("0"));
    EXPECT_EQ(RomanNumeral(-3), QStringLiteral("-3"));
}

// Each character listed as invalid is rejected on its own between two letters, as is an empty
// name. Spaces, dots and non-ASCII letters are accepted.
TEST(Formatting, FileNames) {
    const struct {
        const char* name;
        bool valid;
    } cases[] = {{"Informe 2026.rtf", true},
                 {"", false},
                 {"a\"b", false},
                 {"a*b", false},
                 {"a/b", false},
                 {"a:b", false},
                 {"a<b", false},
                 {"a>b", false},
                 {"a?b", false},
                 {"a\\b", false},
                 {"a|b", false},
                 {"ñandú", true}};
    for (const auto& c : cases)
        EXPECT_EQ(IsValidFileName(QString::fromUtf8(c.name)), c.valid) << c.name;
}

// Acute vowels and Ñ/ñ lose their marks while the text is lower-cased. Ü is only lower-cased,
// keeping its umlaut.
TEST(Formatting, PlainLower) {
    EXPECT_EQ(PlainLower(QStringLiteral("ÁÉÍÓÚ áéíóú Ñandú PEÑA")), QStringLiteral("aeiou aeiou nandu pena"));
    EXPECT_EQ(PlainLower(QStringLiteral("Über")), QStringLiteral("über"))
        << "only the listed letters lose marks";
}

} // namespace
