// The online help's address for each key, on the maker's site whatever path it is given with.

#include "common/helppages.h"
#include "config/tpvconfig.h"

#include <gtest/gtest.h>

namespace {

TEST(HelpPagesTest, PutsEachKeysPageUnderTheSitesHelpFolder) {
    pv::TpvConfig config(QStringLiteral("/tmp/"));
    // The long URL carries both a path and a query, and neither may appear in any result.
    config.Distribuidor.UrlLarga = QStringLiteral("https://www.pulvana.example/inicio?x=1");
    const std::pair<const char*, const char*> cases[] = {
        {"agendaweb", "https://www.pulvana.example/ayuda/agenda-web.php"},
        {"listadopacientes", "https://www.pulvana.example/ayuda/listado-de-pacientes.php"},
        {"parrafos", "https://www.pulvana.example/ayuda/parrafos-del-informe-medico.php"},
        {"citasfuerahorario", "https://www.pulvana.example/ayuda/citas-fuera-de-horario.php"},
        {"index", "https://www.pulvana.example/ayuda/index.php"},
        {"otra", "https://www.pulvana.example/ayuda/index.php"},
    };
    // Only the scheme and host of UrlLarga are kept. Each known key maps to its own page under
    // /ayuda/, and an unknown key such as otra falls back to index.php.
    for (const auto& [key, url] : cases)
        EXPECT_EQ(pv::helpPageUrl(config, QLatin1String(key)).toString(), QLatin1String(url)) << key;
}

} // namespace
