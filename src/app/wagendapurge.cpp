#include "app/wagendapurge.h"

#include "common/tpvfecha.h"
#include "db/datamod.h"
#include "platform/fb/statement.h"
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
    fb::Transaction purge(dm.Ibdb(), fb::TransactionOptions::consistency(lockTimeoutSeconds));
    fb::Statement remove(purge, QStringLiteral("delete from wagenda where fecha<?"));
    remove.execute({cutOff.AsDate()});
    purge.commit();
    // Marked as done only once it is: a purge that failed runs again at the next start.
    dm.SaveCfgDat(key, today.startOfDay());
    dm.CommitMain();
    return true;
}

} // namespace pv
