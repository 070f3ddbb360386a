#pragma once

#include <QUrl>

namespace pv {

class TpvConfig;

// The online help: the maker's site at "/ayuda/" and the page of a key ("agendaweb",
// "listadopacientes", "parrafos", "citasfuerahorario", "index"); an unknown key gives the index.
QUrl helpPageUrl(const TpvConfig& config, const QString& key);

} // namespace pv
