// The command line's one argument and the news page it points at.

#include "app/newspage.h"
#include "config/runstate.h"
#include "config/tpvconfig.h"

#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace pv;

namespace {

TEST(CommandLine, LocalReadsTheNewsFromTheLocalTestServer) {
    QTemporaryDir folder;
    TpvConfig config(folder.path());
    // The name holds an accent and an ampersand, so the usu check below proves the value is
    // encoded into the query and decoded whole rather than split at the &.
    config.setRnom(QStringLiteral("Clínica A&B"));
    const struct {
        QStringList arguments;
        bool local;
    } cases[] = {
        {{QStringLiteral("pulvana")}, false},
        {{QStringLiteral("pulvana"), QStringLiteral("local")}, true},
        {{QStringLiteral("pulvana"), QStringLiteral("LOCAL")}, false},
        {{QStringLiteral("pulvana"), QStringLiteral("otro"), QStringLiteral("local")}, false},
    };
    // Only an exact, lower-case "local" as the first argument after the program name turns on the
    // local server. With it the host is localhost; otherwise it is the host of the distributor's
    // long address.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        RunState run;
        applyCommandLine(c.arguments, run);
        EXPECT_EQ(run.NewsFromLocalServer, c.local);
        const QUrl news = newsPageAddress(config, run, QStringLiteral("0.1"));
        EXPECT_EQ(news.host(),
                  c.local ? QStringLiteral("localhost") : QUrl(config.Distribuidor.UrlLarga).host());
        // Path and query are the same whichever host is chosen; ver carries the version passed in.
        EXPECT_EQ(news.path(), QStringLiteral("/clientes/index2.php"));
        const QUrlQuery query(news);
        EXPECT_EQ(query.queryItemValue(QStringLiteral("dis")), QStringLiteral("1"));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("usu"), QUrl::FullyDecoded),
                  QStringLiteral("Clínica A&B"));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("ver")), QStringLiteral("0.1"));
    }
}

} // namespace
