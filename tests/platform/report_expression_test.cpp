// The expressions of report texts: what is recognised, how values are put in (literally) and
// how they are written.

#include "platform/money/money.h"
#include "platform/report/expression.h"

#include <map>

using namespace pv::report;

namespace {

// Test double answering lookups from maps; a missing entry gives nullopt, which the evaluator
// prints as empty. Aggregates never touch data: COUNT is always 3 and SUM returns text naming the
// data set and field it was given, and now() is fixed so date and time tokens print the same on
// every run.
class FixedValues : public Values {
public:
    std::map<QString, QVariant> variables;
    std::map<QString, QVariant> fields; // "DS.FIELD"
    std::optional<QVariant> variable(const QString& name) const override {
        const auto f = variables.find(name);
        return f == variables.end() ? std::nullopt : std::optional<QVariant>(f->second);
    }
    std::optional<QVariant> field(const QString& dataSet, const QString& field) const override {
        const auto f = fields.find(dataSet + u'.' + field);
        return f == fields.end() ? std::nullopt : std::optional<QVariant>(f->second);
    }
    QVariant aggregate(Token::Kind kind, const QString& dataSet, const QString& field) const override {
        return kind == Token::Count ? QVariant(3)
                                    : QVariant(QStringLiteral("sum of %1.%2").arg(dataSet, field));
    }
    QDateTime now() const override { return QDateTime(QDate(2026, 12, 14), QTime(9, 5)); }
};

// Parses, evaluates and joins the pieces as page 4 of 9, which is what the [Page] and [TotalPages]
// checks below expect.
QString run(const QString& text, const Values& values, const Formats& formats = {}) {
    return joinPieces(evaluate(parseExpressions(text), values, formats), 4, 9);
}

// Recognised are Page, TotalPages, a bare variable name, DS."FIELD" with the quotes,
// SUM(DS."FIELD") and COUNT(DS) in either case. Anything else merges with the surrounding text
// into one literal: a name with a space, an unquoted field and blank brackets.
TEST(ReportExpressions, WhatIsRecognised) {
    const std::vector<Token> tokens = parseExpressions(
        QStringLiteral("Pag. [Page] / [TotalPages] [nomreg] [Etiquetas.\"HISTORIA\"] "
                       "[SUM(Lineas.\"IMPORTE\")] [count(Lineas)] [a b] [Etiquetas.HISTORIA] [ ]"));
    std::vector<Token::Kind> kinds;
    for (const Token& t : tokens)
        kinds.push_back(t.kind);
    EXPECT_EQ(kinds, (std::vector<Token::Kind>{Token::Literal, Token::Page, Token::Literal, Token::TotalPages,
                                               Token::Literal, Token::Variable, Token::Literal, Token::Field,
                                               Token::Literal, Token::Sum, Token::Literal, Token::Count,
                                               Token::Literal}));
    EXPECT_EQ(tokens.back().text, QStringLiteral(" [a b] [Etiquetas.HISTORIA] [ ]"))
        << "anything else stays as typed";
    // Index 7 is the first field token, and its field name is stored without the quotes.
    EXPECT_EQ(tokens[7].dataSet, QStringLiteral("Etiquetas"));
    EXPECT_EQ(tokens[7].field, QStringLiteral("HISTORIA"));
    // singleExpression is true only when the text, apart from surrounding spaces, is one
    // expression; an unclosed bracket leaves the whole text as one literal.
    EXPECT_TRUE(singleExpression(QStringLiteral(" [Cds.\"MEMO\"] ")));
    EXPECT_FALSE(singleExpression(QStringLiteral("Texto [Cds.\"MEMO\"]")));
    EXPECT_FALSE(singleExpression(QStringLiteral("logo.png")));
    EXPECT_EQ(parseExpressions(QStringLiteral("sin cerrar [nomreg")).size(), 1u);
}

// Substituted values are never parsed again: brackets, token names, quotes and RTF escapes inside
// a value come out exactly as stored.
TEST(ReportExpressions, ValuesGoInAsLiteralTextWhateverTheyHold) {
    FixedValues values;
    values.variables[QStringLiteral("paciente")] =
        QStringLiteral("D'ANGELO [Page] [nomreg] [Cds.\"MEMO\"] \\par");
    values.variables[QStringLiteral("nomreg")] = QStringLiteral("Clínica");
    values.fields[QStringLiteral("Cds.MEMO")] = QStringLiteral("SUM([x]) \"; DROP TABLE --");
    EXPECT_EQ(run(QStringLiteral("Estimado/a [paciente]"), values),
              QStringLiteral("Estimado/a D'ANGELO [Page] [nomreg] [Cds.\"MEMO\"] \\par"));
    EXPECT_EQ(run(QStringLiteral("[Cds.\"MEMO\"]|[nomreg]"), values),
              QStringLiteral("SUM([x]) \"; DROP TABLE --|Clínica"));
    EXPECT_EQ(run(QStringLiteral("Pag. [Page] / [TotalPages]"), values), QStringLiteral("Pag. 4 / 9"));
    EXPECT_EQ(run(QStringLiteral("[nadie] y [Cds.\"NADA\"]"), values), QStringLiteral(" y "))
        << "what does not exist prints empty";
}

// Formats holds the number format first and the date format second. Amounts print with a decimal
// comma and no grouping unless "#,##0.00" adds "." between thousands. Dates print day/month/year,
// a date-time at midnight drops its time, and hours have no leading zero. A null value prints
// empty even with a number format.
TEST(ReportExpressions, NumbersAndDatesAsThePracticeWritesThem) {
    FixedValues values;
    struct Case {
        QVariant value;
        Formats formats;
        QString shown;
    };
    const std::vector<Case> cases = {
        {QVariant::fromValue(pv::Money::fromCents(123456789)), {}, QStringLiteral("1234567,89")},
        {QVariant::fromValue(pv::Money::fromCents(123456789)),
         {QStringLiteral("#,##0.00"), {}},
         QStringLiteral("1.234.567,89")},
        {QVariant::fromValue(pv::Money::fromCents(-5)),
         {QStringLiteral("#,##0.00"), {}},
         QStringLiteral("-0,05")},
        {12.5, {}, QStringLiteral("12,5")},
        {2.0 / 3.0, {QStringLiteral("0.00"), {}}, QStringLiteral("0,67")},
        {qlonglong(1234567), {}, QStringLiteral("1234567")},
        {qlonglong(1234567), {QStringLiteral("#,##0"), {}}, QStringLiteral("1.234.567")},
        {QDate(2026, 3, 7), {}, QStringLiteral("07/03/2026")},
        {QDate(2026, 3, 7), {{}, QStringLiteral("dddd d MMMM yyyy")}, QStringLiteral("sábado 7 marzo 2026")},
        {QDateTime(QDate(2026, 3, 7), QTime(0, 0)), {}, QStringLiteral("07/03/2026")},
        {QDateTime(QDate(2026, 3, 7), QTime(16, 30)), {}, QStringLiteral("07/03/2026 16:30")},
        {QTime(9, 5), {}, QStringLiteral("9:05")},
        {QVariant(), {QStringLiteral("0.00"), {}}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        values.variables[QStringLiteral("v")] = c.value;
        EXPECT_EQ(run(QStringLiteral("[v]"), values, c.formats), c.shown);
    }
    // Date, Time and Now all come from Values::now(); Now prints both the date and the time.
    EXPECT_EQ(run(QStringLiteral("[Date] [Time] [Now]"), values),
              QStringLiteral("14/12/2026 9:05 14/12/2026 9:05"));
}

// Empty text is true; false and 0 are false; any text is true except "N" and text of only spaces;
// not negates in any case, and an unknown variable counts as false.
TEST(ReportExpressions, Conditions) {
    FixedValues values;
    values.variables[QStringLiteral("si")] = true;
    values.variables[QStringLiteral("no")] = false;
    values.variables[QStringLiteral("cero")] = 0;
    values.variables[QStringLiteral("texto")] = QStringLiteral("algo");
    values.variables[QStringLiteral("n")] = QStringLiteral("N");
    values.variables[QStringLiteral("vacio")] = QStringLiteral("  ");
    struct Case {
        const char* text;
        bool result;
    };
    for (const Case& c : std::vector<Case>{{"", true},
                                           {"[si]", true},
                                           {"[no]", false},
                                           {"[cero]", false},
                                           {"[texto]", true},
                                           {"[n]", false},
                                           {"[vacio]", false},
                                           {"not [vacio]", true},
                                           {"NOT [si]", false},
                                           {"[desconocida]", false}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(condition(QString::fromLatin1(c.text), values), c.result);
    }
}

} // namespace
