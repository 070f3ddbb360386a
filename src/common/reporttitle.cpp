/*
 * Puts the configured practice name, trimmed, before a printout title, and leaves the title alone
 * when that name is blank.
 */
#include "common/reporttitle.h"

#include "config/tpvconfig.h"

namespace pv {

QString practiceTitle(const QString& title) {
    const QString name = TpvConfig::instance().Rnom().trimmed();
    return name.isEmpty() ? title : name + QStringLiteral(" - ") + title;
}

} // namespace pv
