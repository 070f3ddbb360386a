#pragma once

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace pv::report {

// The expressions of a template's texts, in square brackets:
//   [Name]                  a report variable
//   [DataSet."FIELD"]       a field of the data set's current row
//   [SUM(DataSet."FIELD")]  the sum over the rows printed in the group (or the report) so far
//   [COUNT(DataSet)]        how many rows were printed in the group (or the report)
//   [Page] [TotalPages]     the page number and the page count
//   [Date] [Time] [Now]     the moment the report was prepared
// Anything else in brackets is printed as it stands. Values are put in as literal text: a value
// is never read as an expression, whatever it holds.
struct Token {
    enum Kind { Literal, Variable, Field, Sum, Count, Page, TotalPages, Date, Time, Now };
    Kind kind = Literal;
    QString text; // the literal text, or the variable's name
    QString dataSet;
    QString field;
    bool operator==(const Token&) const = default;
};

std::vector<Token> parseExpressions(const QString& text);
// The text's one expression, when it is nothing but one (a picture's or a rich text's source).
std::optional<Token> singleExpression(const QString& text);

// A piece of prepared text: literal, or a page number still to be known.
struct Piece {
    enum Kind { Text, Page, TotalPages };
    Kind kind = Text;
    QString text;
    bool operator==(const Piece&) const = default;
};
QString joinPieces(const std::vector<Piece>& pieces, int page, int totalPages);

// Where expressions get their values while a report is prepared.
class Values {
public:
    virtual ~Values() = default;
    // nullopt: no such variable, field or data set (reported once by the implementation).
    virtual std::optional<QVariant> variable(const QString& name) const = 0;
    virtual std::optional<QVariant> field(const QString& dataSet, const QString& field) const = 0;
    virtual QVariant aggregate(Token::Kind kind, const QString& dataSet, const QString& field) const = 0;
    virtual QDateTime now() const = 0;
};

struct Formats {
    QString number; // "0", "0.00", "#,##0", "#,##0.00" ...
    QString date;   // QDate format pattern; Spanish names
};

// A value as the report prints it: numbers and dates in Spanish notation.
QString formatValue(const QVariant& value, const Formats& formats = {});

std::vector<Piece> evaluate(const std::vector<Token>& tokens, const Values& values,
                            const Formats& formats = {});
// A band's or object's condition: false when it evaluates to nothing, "0", "N" or "false"; a
// leading "not " turns it round. An empty condition is true.
bool condition(const QString& text, const Values& values);

} // namespace pv::report
