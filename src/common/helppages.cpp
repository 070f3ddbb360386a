/*
 * Builds the online help address from the distributor's long URL, keeping its scheme and host but
 * replacing the path with "/ayuda/" and the page for the key.
 */
#include "common/helppages.h"

#include "config/tpvconfig.h"

#include <map>

namespace pv {

QUrl helpPageUrl(const TpvConfig& config, const QString& key) {
    static const std::map<QString, QString> pages = {
        {QStringLiteral("agendaweb"), QStringLiteral("agenda-web.php")},
        {QStringLiteral("listadopacientes"), QStringLiteral("listado-de-pacientes.php")},
        {QStringLiteral("parrafos"), QStringLiteral("parrafos-del-informe-medico.php")},
        {QStringLiteral("citasfuerahorario"), QStringLiteral("citas-fuera-de-horario.php")},
        {QStringLiteral("index"), QStringLiteral("index.php")}};
    const auto page = pages.find(key);
    QUrl site(config.Distribuidor.UrlLarga);
    site.setPath(QStringLiteral("/ayuda/") +
                 (page == pages.end() ? QStringLiteral("index.php") : page->second));
    // The configured URL's query and fragment are cleared so they do not carry over onto the help
    // page.
    site.setQuery(QString());
    site.setFragment(QString());
    return site;
}

} // namespace pv
