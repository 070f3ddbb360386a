/*
 * Builds the run's TpvConfig and keeps a pointer to the most recently constructed one for
 * instance(). The constructor also normalises the program folder and fills in the distributor
 * branding.
 */
#include "config/tpvconfig.h"

#include <QDir>
#include <QStandardPaths>
#include <stdexcept>

namespace pv {

QString bannerOf(const QString& commercialName) {
    QStringList letters;
    for (QChar c : commercialName)
        letters << QString(c);
    // For "ab" the result is "  a b": two blanks, then the characters joined by single blanks.
    return QStringLiteral("  ") + letters.join(u' ');
}

namespace {
TpvConfig* current = nullptr;
}

TpvConfig& TpvConfig::instance() {
    if (!current)
        throw std::logic_error("the configuration has not been created");
    return *current;
}

TpvConfig::~TpvConfig() {
    // Clears the pointer only when this object is the registered one, so destroying an older
    // configuration leaves the newer one reachable.
    if (current == this)
        current = nullptr;
}

TpvConfig::TpvConfig(const QString& programFolder) {
    current = this;
    PathExe = QDir::fromNativeSeparators(programFolder);
    if (!PathExe.endsWith(u'/'))
        PathExe += u'/';
    PathZip = GetSpecialFolderPath(QStandardPaths::DesktopLocation);

    Distribuidor.Codigo = 1;
    Distribuidor.NomComercial = QStringLiteral("Pulvana 2016");
    Distribuidor.Banner = bannerOf(Distribuidor.NomComercial);
    Distribuidor.UrlCorta = QStringLiteral("www.pulvana.example");
    Distribuidor.UrlLarga = QStringLiteral("https://www.pulvana.example/");
    Distribuidor.UrlContacto = QStringLiteral("https://www.pulvana.example/contacto");
}

QString TpvConfig::GetSpecialFolderPath(int location) {
    const QString path =
        QStandardPaths::writableLocation(static_cast<QStandardPaths::StandardLocation>(location));
    // The writable location is cut to at most 260 characters.
    return path.left(260);
}

} // namespace pv
