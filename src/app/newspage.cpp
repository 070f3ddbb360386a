/*
 * Reads the command line into RunState and builds the news page address from the configuration and
 * that flag. applyCommandLine must run before newsPageAddress for "local" to take effect.
 */
#include "app/newspage.h"

#include "config/runstate.h"
#include "config/tpvconfig.h"

#include <QUrlQuery>

namespace pv {

void applyCommandLine(const QStringList& arguments, RunState& run) {
    // Only the first argument is checked, and only an exact, case-sensitive match sets the flag;
    // every other run clears it.
    run.NewsFromLocalServer = arguments.size() > 1 && arguments.at(1) == QLatin1String("local");
}

QUrl newsPageAddress(const TpvConfig& config, const RunState& run, const QString& version) {
    QUrl url = run.NewsFromLocalServer ? QUrl(QStringLiteral("http://localhost/"))
                                       : QUrl(config.Distribuidor.UrlLarga);
    // The same path replaces the path of either base, and the query then carries the distributor
    // code, the registered name and the version.
    url.setPath(QStringLiteral("/clientes/index2.php"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("dis"), QString::number(config.Distribuidor.Codigo));
    query.addQueryItem(QStringLiteral("usu"), config.Rnom());
    query.addQueryItem(QStringLiteral("ver"), version);
    url.setQuery(query);
    return url;
}

} // namespace pv
