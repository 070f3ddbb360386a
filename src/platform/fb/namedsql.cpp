/*
 * Rewrites named parameters into positional ones in a single pass, with a small state machine that
 * tracks quotes and comments so only colons in plain SQL text are taken as parameters.
 */
#include "platform/fb/namedsql.h"

namespace pv::fb {

namespace {

bool isNameStart(QChar c) {
    return c.isLetter() || c == u'_';
}
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

} // namespace

NamedSql NamedSql::parse(const QString& text) {
    NamedSql out;
    enum { Normal, Single, Double, Line, Block } state = Normal;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        switch (state) {
        case Normal:
            // A colon followed by a letter or underscore starts a name: "WHERE ID = :id" becomes
            // "WHERE ID = ?" with names ["ID"], while "::" or ":1" is copied unchanged.
            if (c == u':' && isNameStart(next)) {
                qsizetype end = i + 1;
                while (end < text.size() && isNameChar(text[end]))
                    ++end;
                out.names << text.mid(i + 1, end - i - 1).toUpper();
                out.sql += u'?';
                // Leaves i on the name's last character so the loop's increment resumes right
                // after it.
                i = end - 1;
                continue;
            }
            if (c == u'\'')
                state = Single;
            else if (c == u'"')
                state = Double;
            else if (c == u'-' && next == u'-')
                state = Line;
            else if (c == u'/' && next == u'*')
                state = Block;
            break;
        case Single:
            if (c == u'\'')
                state = Normal;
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
                out.sql += c;
                out.sql += next;
                ++i;
                state = Normal;
                continue;
            }
            break;
        }
        out.sql += c;
    }
    return out;
}

} // namespace pv::fb
