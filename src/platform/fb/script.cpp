/*
 * Splits SQL scripts as the command-line tool reads them, and runs the result. splitScript walks
 * the text with a quote-and-comment state machine and cuts at the current terminator; each piece
 * goes through withoutComments, so that SET TERM, tool-only SET commands and comment-only pieces
 * can be recognised and dropped. executeStatements then runs the statements in one Transaction,
 * handling COMMIT and ROLLBACK itself and committing definitions as they run when asked.
 */
#include "platform/fb/script.h"

#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QRegularExpression>

namespace pv::fb {

namespace {

// The statement without its comments, to recognise commands and empty statements.
QString withoutComments(const QString& sql) {
    // Quoted text is copied whole, so comment markers inside quotes survive; comment text is
    // dropped.
    QString out;
    enum { Normal, Single, Double, Line, Block } state = Normal;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        const QChar next = i + 1 < sql.size() ? sql[i + 1] : QChar();
        switch (state) {
        case Normal:
            if (c == u'-' && next == u'-') {
                state = Line;
                ++i;
                continue;
            }
            if (c == u'/' && next == u'*') {
                state = Block;
                ++i;
                continue;
            }
            if (c == u'\'')
                state = Single;
            else if (c == u'"')
                state = Double;
            out += c;
            break;
        case Single:
            out += c;
            if (c == u'\'')
                state = Normal;
            break;
        case Double:
            out += c;
            if (c == u'"')
                state = Normal;
            break;
        // A line comment is dropped up to its newline, which is kept so the statement's lines stay
        // apart.
        case Line:
            if (c == u'\n') {
                state = Normal;
                out += c;
            }
            break;
        case Block:
            if (c == u'*' && next == u'/') {
                state = Normal;
                ++i;
                out += u' ';
            }
            break;
        }
    }
    return out.trimmed();
}

const QRegularExpression& setTermPattern() {
    // Anchored at both ends, so only a statement that is nothing but SET TERM and its new
    // terminator matches: "SET TERM ^ ;" cut at ";" leaves "SET TERM ^", which captures "^".
    static const QRegularExpression p(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                      QRegularExpression::CaseInsensitiveOption);
    return p;
}

bool isToolCommand(const QString& bare) {
    static const QRegularExpression p(
        QStringLiteral("^SET\\s+(SQL\\s+DIALECT|NAMES|AUTODDL|TERM|ECHO|LIST|STATS)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return p.match(bare).hasMatch();
}

} // namespace

QStringList splitScript(const QString& script) {
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    enum { Normal, Single, Double, Line, Block } state = Normal;

    // The statement handed on keeps its comments; only recognition uses the bare text. An empty
    // piece, such as the one between ";;", is dropped.
    auto finish = [&] {
        const QString bare = withoutComments(current);
        const QRegularExpressionMatch term = setTermPattern().match(bare);
        if (term.hasMatch())
            terminator = term.captured(1);
        else if (!bare.isEmpty() && !isToolCommand(bare))
            statements << current.trimmed();
        current.clear();
    };

    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        const QChar next = i + 1 < script.size() ? script[i + 1] : QChar();
        switch (state) {
        case Normal:
            // Checked before quote and comment starts, and only in Normal state, so a terminator
            // inside quotes or comments stays text; the terminator itself is never added to the
            // statement.
            if (script.mid(i, terminator.size()) == terminator) {
                finish();
                // Skips the rest of a terminator longer than one character, such as "!!".
                i += terminator.size() - 1;
                continue;
            }
            if (c == u'-' && next == u'-')
                state = Line;
            else if (c == u'/' && next == u'*')
                state = Block;
            else if (c == u'\'')
                state = Single;
            else if (c == u'"')
                state = Double;
            break;
        case Single:
            if (c == u'\'')
                state = Normal; // a doubled quote closes and reopens: same effect
            break;
        case Double:
            if (c == u'"')
                state = Normal;
            break;
        case Line:
            if (c == u'\n')
                state = Normal;
            break;
        case Block:
            if (c == u'*' && next == u'/') {
                current += c;
                current += next;
                ++i;
                state = Normal;
                continue;
            }
            break;
        }
        current += c;
    }
    // A last statement with no terminator after it is still taken.
    finish();
    return statements;
}

void executeScript(Attachment& attachment, const QString& script) {
    executeStatements(attachment, splitScript(script));
}

void executeStatements(Attachment& attachment, const QStringList& statements, bool commitEachDefinition) {
    static const QRegularExpression commit(QStringLiteral("^COMMIT(\\s+WORK)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rollback(QStringLiteral("^ROLLBACK(\\s+WORK)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ddl(
        QStringLiteral("^(CREATE|ALTER|DROP|RECREATE|DECLARE|COMMENT|GRANT|REVOKE)\\b"),
        QRegularExpression::CaseInsensitiveOption);

    Transaction transaction(attachment);
    for (const QString& sql : statements) {
        const QString bare = withoutComments(sql);
        // COMMIT and ROLLBACK are not sent to the server; they end the work of the script's
        // Transaction object, which the later statements go on using.
        if (commit.match(bare).hasMatch()) {
            transaction.commit();
            continue;
        }
        if (rollback.match(bare).hasMatch()) {
            transaction.rollback();
            continue;
        }
        try {
            Statement statement(transaction, sql);
            statement.execute();
            statement.close();
            // Only statements whose bare text starts with a definition keyword are committed here;
            // the others wait for a COMMIT or for the end.
            if (commitEachDefinition && ddl.match(bare).hasMatch())
                transaction.commit();
        } catch (const Error& e) {
            // Rethrown with the statement's text appended, keeping the server's SQL code and error
            // codes.
            throw Error(e.message() + QStringLiteral("\n\n") + sql, e.sqlCode(), e.gdsCodes());
        }
    }
    transaction.commit();
}

} // namespace pv::fb
