#include "platform/fb/databasepath.h"

#include <QRegularExpression>

namespace pv::fb {

DatabasePath DatabasePath::parse(const QString& specification) {
    DatabasePath p;
    const QString spec = specification.trimmed();
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:([\\\\/]|$)"));
    if (spec.isEmpty() || spec.startsWith(u'/') || spec.startsWith(u'.') || drive.match(spec).hasMatch()) {
        p.file = spec;
        return p;
    }
    qsizetype hostEnd = 0;
    if (spec.startsWith(u'[')) {
        hostEnd = spec.indexOf(u']');
        if (hostEnd < 0) {
            p.file = spec;
            return p;
        }
        ++hostEnd;
    }
    const qsizetype colon = spec.indexOf(u':', hostEnd);
    if (colon <= 0) {
        p.file = spec;
        return p;
    }
    QString server = spec.left(colon);
    p.file = spec.mid(colon + 1);
    const qsizetype slash = server.indexOf(u'/', hostEnd);
    if (slash > 0) {
        p.port = server.mid(slash + 1);
        server.truncate(slash);
    }
    p.host = server;
    return p;
}

QString DatabasePath::specification() const {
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
