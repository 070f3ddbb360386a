/*
 * Splits a configured database location into host, port and file, and joins those parts back into
 * the strings the client library and the services manager expect.
 */
#include "platform/fb/databasepath.h"

#include <QRegularExpression>

namespace pv::fb {

DatabasePath DatabasePath::parse(const QString& location) {
    DatabasePath p;
    const QString text = location.trimmed();
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:([\\\\/]|$)"));
    // Absolute, relative and drive paths stay local and are kept whole; otherwise the colon in
    // "C:\x.db" would be taken as the host separator.
    if (text.isEmpty() || text.startsWith(u'/') || text.startsWith(u'.') || drive.match(text).hasMatch()) {
        p.file = text;
        return p;
    }
    qsizetype hostEnd = 0;
    // A bracketed host may contain colons, so the separator search starts after the bracket:
    // "[::1]/3051:/p" gives hostEnd 5, colon 10, host "[::1]", port "3051", file "/p".
    if (text.startsWith(u'[')) {
        hostEnd = text.indexOf(u']');
        if (hostEnd < 0) {
            p.file = text;
            return p;
        }
        ++hostEnd;
    }
    const qsizetype colon = text.indexOf(u':', hostEnd);
    // No colon, or one at position 0, means there is no host, so the whole text is a local file.
    if (colon <= 0) {
        p.file = text;
        return p;
    }
    QString server = text.left(colon);
    p.file = text.mid(colon + 1);
    const qsizetype slash = server.indexOf(u'/', hostEnd);
    if (slash > 0) {
        p.port = server.mid(slash + 1);
        server.truncate(slash);
    }
    p.host = server;
    return p;
}

QString DatabasePath::location() const {
    if (!isRemote())
        return file;
    return host + (port.isEmpty() ? QString() : QLatin1Char('/') + port) + QLatin1Char(':') + file;
}

QString DatabasePath::serviceManager() const {
    if (!isRemote())
        return QStringLiteral("service_mgr");
    return host + (port.isEmpty() ? QString() : QLatin1Char('/') + port) + QStringLiteral(":service_mgr");
}

} // namespace pv::fb
