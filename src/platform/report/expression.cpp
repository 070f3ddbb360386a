/*
 * Turns the bracketed expressions in a template's text into tokens, evaluates the tokens against a
 * Values source into pieces, and prints values in Spanish notation. parseExpressions splits text
 * into literal and expression tokens, using parseInner for each bracket. evaluate turns each token
 * into text but keeps [Page] and [TotalPages] as pieces, and joinPieces fills those in once page
 * numbers are known. condition reuses evaluate and joinPieces and reads the joined text as true or
 * false.
 */
#include "platform/report/expression.h"

#include "platform/money/money.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace pv::report {

namespace {

// Built once and shared, so every named date format here prints Spanish month and weekday names.
const QLocale& spanish() {
    static const QLocale locale(QLocale::Spanish, QLocale::Spain);
    return locale;
}

// Keywords are checked before the name pattern because Page, Date and the others also match it.
// The checks are case-sensitive, so [page] is read as a variable named page. Returns nullopt for
// anything it does not recognise, and the caller prints that bracket as literal text.
std::optional<Token> parseInner(const QString& inner) {
    static const QRegularExpression field(QStringLiteral(R"re(^([\p{L}_][\p{L}\p{N}_]*)\."([^"]+)"$)re"));
    static const QRegularExpression aggregate(
        QStringLiteral(R"re(^(SUM|COUNT)\(\s*([\p{L}_][\p{L}\p{N}_]*)(?:\."([^"]+)")?\s*\)$)re"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression name(QStringLiteral(R"re(^[\p{L}_][\p{L}\p{N}_]*$)re"));
    const QString s = inner.trimmed();
    if (s == u"Page")
        return Token{Token::Page, {}, {}, {}};
    if (s == u"TotalPages")
        return Token{Token::TotalPages, {}, {}, {}};
    if (s == u"Date")
        return Token{Token::Date, {}, {}, {}};
    if (s == u"Time")
        return Token{Token::Time, {}, {}, {}};
    if (s == u"Now")
        return Token{Token::Now, {}, {}, {}};
    if (const auto m = field.match(s); m.hasMatch())
        return Token{Token::Field, {}, m.captured(1), m.captured(2)};
    if (const auto m = aggregate.match(s); m.hasMatch()) {
        const bool sum = m.captured(1).compare(QLatin1String("SUM"), Qt::CaseInsensitive) == 0;
        // SUM needs a field to add, so [SUM(Lines)] is rejected and printed as it stands. COUNT
        // may omit the field, as in [COUNT(Lines)].
        if (sum && m.captured(3).isEmpty())
            return std::nullopt;
        return Token{sum ? Token::Sum : Token::Count, {}, m.captured(2), m.captured(3)};
    }
    if (name.match(s).hasMatch())
        return Token{Token::Variable, s, {}, {}};
    return std::nullopt;
}

void addLiteral(std::vector<Token>& tokens, const QString& text) {
    if (text.isEmpty())
        return;
    // Adjacent literals are merged, so a rejected bracket between two texts ends up in one Literal
    // token. singleExpression relies on this when it counts tokens.
    if (!tokens.empty() && tokens.back().kind == Token::Literal)
        tokens.back().text += text;
    else
        tokens.push_back({Token::Literal, text, {}, {}});
}

void addText(std::vector<Piece>& pieces, const QString& text) {
    if (text.isEmpty())
        return;
    // Merges text the same way, so only Page and TotalPages pieces break a run of text.
    if (!pieces.empty() && pieces.back().kind == Piece::Text)
        pieces.back().text += text;
    else
        pieces.push_back({Piece::Text, text});
}

// Spanish notation: a comma before the decimals and, when the format groups ("#,##0"), a point
// between every three digits, as the practice's reports always showed them.
QString formatNumber(double value, const QString& format) {
    if (format.isEmpty()) {
        // With no format the value keeps up to 15 significant digits, so 2.5 prints as 2,5.
        QString text = QString::number(value, 'g', 15);
        return text.replace(u'.', u',');
    }
    const qsizetype point = format.indexOf(u'.');
    // The decimals are the characters after the format's point: "#,##0.00" gives 2 and "0" gives
    // 0.
    const int decimals = point < 0 ? 0 : static_cast<int>(format.size() - point - 1);
    QString text = QString::number(std::abs(value), 'f', decimals);
    QString whole = text.section(u'.', 0, 0);
    const QString fraction = decimals > 0 ? text.section(u'.', 1, 1) : QString();
    // Points are inserted from the right every three digits, so 1234567 becomes 1.234.567.
    if (format.contains(u','))
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, u'.');
    // The sign is kept only when the rounded digits are not all zero, so -0.001 with "0.00" prints
    // 0,00 rather than -0,00.
    const bool negative = value < 0 && text.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (negative ? QStringLiteral("-") : QString()) + whole +
           (decimals > 0 ? u',' + fraction : QString());
}

} // namespace

std::vector<Token> parseExpressions(const QString& text) {
    std::vector<Token> tokens;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'[', pos);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u']', open + 1);
        if (close < 0)
            break;
        addLiteral(tokens, text.mid(pos, open - pos));
        // The bracket closes at the first ']' after '['. So "[a[b]" is tried as the expression
        // a[b, fails, and is printed whole.
        if (const std::optional<Token> t = parseInner(text.mid(open + 1, close - open - 1)))
            tokens.push_back(*t);
        else
            addLiteral(tokens, text.mid(open, close - open + 1));
        pos = close + 1;
    }
    addLiteral(tokens, text.mid(pos));
    return tokens;
}

std::optional<Token> singleExpression(const QString& text) {
    // Gives a token only for text that is one expression once trimmed. "[Logo]" yields a Variable
    // token, while "Logo: [Logo]" gives two tokens and so nullopt.
    const std::vector<Token> tokens = parseExpressions(text.trimmed());
    if (tokens.size() != 1 || tokens[0].kind == Token::Literal)
        return std::nullopt;
    return tokens[0];
}

QString joinPieces(const std::vector<Piece>& pieces, int page, int totalPages) {
    QString out;
    for (const Piece& p : pieces) {
        if (p.kind == Piece::Page)
            out += QString::number(page);
        else if (p.kind == Piece::TotalPages)
            out += QString::number(totalPages);
        else
            out += p.text;
    }
    return out;
}

QString formatValue(const QVariant& value, const Formats& formats) {
    if (!value.isValid() || value.isNull())
        return {};
    // Money is checked before the switch because its user type is none of the built-in ones. With
    // no number format it prints two decimals, so 12.5 becomes 12,50.
    if (value.canConvert<Money>() && value.userType() == qMetaTypeId<Money>()) {
        const Money m = value.value<Money>();
        return formatNumber(m.toDouble(), formats.number.isEmpty() ? QStringLiteral("0.00") : formats.number);
    }
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Integers print plainly unless a number format is given; then they take that format's
        // decimals and grouping.
        return formats.number.isEmpty() ? QString::number(value.toLongLong())
                                        : formatNumber(value.toDouble(), formats.number);
    case QMetaType::Double:
    case QMetaType::Float:
        return formatNumber(value.toDouble(), formats.number);
    case QMetaType::QDate:
        return spanish().toString(value.toDate(),
                                  formats.date.isEmpty() ? QStringLiteral("dd/MM/yyyy") : formats.date);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!formats.date.isEmpty())
            return spanish().toString(dt, formats.date);
        // Without a date format, a date-time at midnight prints as a date alone, and any other
        // time adds hours and minutes.
        return spanish().toString(dt, dt.time() == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy")
                                                               : QStringLiteral("dd/MM/yyyy H:mm"));
    }
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("H:mm"));
    case QMetaType::Bool:
        // condition reads "N" as false and "S" as true, so a boolean field can serve directly as a
        // condition.
        return value.toBool() ? QStringLiteral("S") : QStringLiteral("N");
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

std::vector<Piece> evaluate(const std::vector<Token>& tokens, const Values& values, const Formats& formats) {
    std::vector<Piece> pieces;
    for (const Token& t : tokens) {
        switch (t.kind) {
        case Token::Literal:
            addText(pieces, t.text);
            break;
        case Token::Variable:
            // A missing variable or field becomes an invalid QVariant, which formats as empty
            // text.
            addText(pieces, formatValue(values.variable(t.text).value_or(QVariant()), formats));
            break;
        case Token::Field:
            addText(pieces, formatValue(values.field(t.dataSet, t.field).value_or(QVariant()), formats));
            break;
        case Token::Sum:
        case Token::Count:
            addText(pieces, formatValue(values.aggregate(t.kind, t.dataSet, t.field), formats));
            break;
        // Page numbers are not known while the report is prepared, so they stay as pieces until
        // joinPieces fills them at paint time.
        case Token::Page:
            pieces.push_back({Piece::Page, {}});
            break;
        case Token::TotalPages:
            pieces.push_back({Piece::TotalPages, {}});
            break;
        case Token::Date:
            addText(pieces,
                    spanish().toString(values.now().date(),
                                       formats.date.isEmpty() ? QStringLiteral("dd/MM/yyyy") : formats.date));
            break;
        case Token::Time:
            addText(pieces, values.now().time().toString(QStringLiteral("H:mm")));
            break;
        case Token::Now:
            addText(pieces, spanish().toString(values.now(), QStringLiteral("dd/MM/yyyy H:mm")));
            break;
        }
    }
    return pieces;
}

bool condition(const QString& text, const Values& values) {
    QString source = text.trimmed();
    if (source.isEmpty())
        return true;
    bool negate = false;
    if (source.startsWith(QLatin1String("not "), Qt::CaseInsensitive)) {
        negate = true;
        source = source.mid(4);
    }
    // The condition is evaluated with default formats and page numbers of zero. So [Page] gives
    // "0" and is false, and a double 0 prints "0" and is false too.
    const QString value = joinPieces(evaluate(parseExpressions(source), values), 0, 0).trimmed();
    const bool truth =
        !(value.isEmpty() || value == u"0" || value.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0 ||
          value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
    return truth != negate;
}

} // namespace pv::report
