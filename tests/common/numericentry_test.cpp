/*
 * Covers the fixed-point rules of numeric entry. numericValue parses text into ten-thousandths and
 * throws NumericConversionError on malformed or overflowing input. numericText formats a value
 * back with a decimal comma and no trailing zeros. roundToDecimals rounds half to even, and
 * numericKey decides for each keypress whether it is accepted and which character it inserts.
 */
#include "common/numericentry.h"

#include <gtest/gtest.h>

using namespace pv;

namespace {

TEST(NumericEntry, TextToTenThousandths) {
    // Values are stored as ten-thousandths, so 12,34 becomes 123400. Digits past the fourth
    // decimal round half to even: 0,00005 gives 0, 0,00015 gives 2 and 1,23456 gives 12346. Blank
    // text gives 0, and a point works like the comma.
    const struct {
        const char* text;
        qint64 value;
    } cases[] = {
        {"", 0},       {"  ", 0},      {"12,34", 123400}, {"12.34", 123400},  {"-5", -50000},
        {"0,0001", 1}, {"0,00005", 0}, {"0,00015", 2},    {"1,23456", 12346}, {"1000000", 10000000000},
        {"+3", 30000}, {",5", 5000},   {"5,", 50000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numericValue(QString::fromUtf8(c.text)), c.value) << c.text;
    // These all throw: a lone sign or comma, a second comma, letters, a doubled sign, and a number
    // too large to fit as 64-bit ten-thousandths.
    for (const char* bad : {"-", ",", "1,2,3", "12a", "--1", "99999999999999999999"})
        EXPECT_THROW(numericValue(QString::fromUtf8(bad)), NumericConversionError) << bad;
}

TEST(NumericEntry, TenThousandthsToText) {
    const struct {
        qint64 value;
        const char* text;
    } cases[] = {{123400, "12,34"}, {120000, "12"}, {-5, "-0,0005"}, {0, "0"}, {-123456789, "-12345,6789"}};
    for (const auto& c : cases)
        EXPECT_EQ(numericText(c.value), QString::fromUtf8(c.text)) << c.value;
}

TEST(NumericEntry, RoundingToTheEditsDecimals) {
    // With 2 decimals, the last two of the four stored digits are rounded away. 12,3456 becomes
    // 12,35, that is 123500. 12,345 is a tie and goes to the even 12,34. 12,355 is a tie and goes
    // up to 12,36.
    EXPECT_EQ(roundToDecimals(123456, 2), 123500);
    EXPECT_EQ(roundToDecimals(123450, 2), 123400) << "half to even";
    EXPECT_EQ(roundToDecimals(123550, 2), 123600);
    EXPECT_EQ(roundToDecimals(-123456, 0), -120000);
    EXPECT_EQ(roundToDecimals(123456, 4), 123456);
    EXPECT_EQ(integerValue(QStringLiteral(" 42 ")), 42);
    EXPECT_EQ(integerValue(QString()), 0);
    EXPECT_THROW(integerValue(QStringLiteral("4,2")), NumericConversionError);
}

TEST(NumericEntry, TypingRules) {
    // whole means the whole text is being replaced. This lifts the one-comma rule and lets a minus
    // go in away from position 0. Otherwise a minus is accepted only with the cursor at 0.
    const struct {
        char key;
        const char* text;
        int cursor;
        bool whole;
        int decimals;
        bool accepted;
        char inserted;
    } cases[] = {
        {'5', "12", 2, false, 0, true, '5'},
        {'a', "12", 2, false, 2, false, 0},
        {',', "12", 2, false, 0, false, 0}, // no decimals: no comma
        {'.', "12", 2, false, 0, false, 0},
        {'.', "12", 2, false, 2, true, ','},    // a point becomes the decimal comma
        {',', "12,3", 4, false, 2, false, 0},   // only one comma
        {',', "12,3", 4, true, 2, true, ','},   // unless everything is replaced
        {'4', "12,34", 5, false, 2, false, 0},  // no more decimals than allowed
        {'4', "12,34", 1, false, 2, true, '4'}, // digits before the comma are fine
        {'4', "12,3", 4, false, 2, true, '4'},
        {'-', "12", 0, false, 2, true, '-'},
        {'-', "12", 1, false, 2, false, 0},
        {'-', "12", 2, true, 2, true, '-'},
        {'\b', "12", 2, false, 2, true, '\b'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.key) + " in " + c.text);
        const NumericKey k =
            numericKey(QChar(c.key), QString::fromUtf8(c.text), c.cursor, c.whole, c.decimals);
        EXPECT_EQ(k.accepted, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(k.insert, QChar(c.inserted));
        }
    }
}

} // namespace
