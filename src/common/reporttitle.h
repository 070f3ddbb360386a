#pragma once

#include <QString>

namespace pv {

// A printout's title under the practice's registered name: "Clínica Sur - Listado de pacientes",
// or the title alone when the practice has no registered name (no dangling separator).
QString practiceTitle(const QString& title);

} // namespace pv
