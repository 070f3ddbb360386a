#include "app/wagendapurge.h"

#include "common/tpvfecha.h"
#include "db/datamod.h"
#include "platform/fb/query.h"
#include "platform/fb/transaction.h"
#include "platform/runtime/clock.h"

namespace pv {

bool PurgeWagendaHistory(Tdm& dm, int lockTimeoutSeconds) {
    const QString key = QStringLiteral("BorrarWagenda");
    if (dm.LoadCfgStr(key, QStringLiteral("N")) == QLatin1String("N"))
        return false;
    const QDate today = clock().today();
    if (dm.LoadCfgDat(key, today.startOfDay()).date() == today)
        return false;

    const int keptMonths = dm.LoadCfgInt(key, 0);
    TpvFecha cutOff(today);
    cutOff.SumaMeses(-(keptMonths + 1));
    fb::Transaction purge(dm.mainDatabase(), fb::TransactionOptions::consistency(lockTimeoutSeconds));
    fb::execute(purge, QStringLiteral("delete from wagenda where fecha<?"), {cutOff.AsDate()});
    // Marked as done with the purge, in the same transaction: a purge that failed runs again at
    // the next start.
    dm.SaveCfgDat(purge, key, today.startOfDay());
    purge.commit();
    return true;
}

} // namespace pv
