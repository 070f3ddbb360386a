/*
 * Builds a remaining-time estimate for a progress bar from the time since `Start` and the bar's
 * value.
 */
#include "common/tpvprogressbar.h"

#include "platform/runtime/clock.h"

namespace pv {

QString remainingTimeText(qint64 elapsedMs, int position, int maximum) {
    // Linear projection: 30000 ms at step 25 of 100 gives 120000 ms in all, 90000 ms left, "1 m 30
    // s". At position 0 the result is "0 s".
    const qint64 total = position > 0 ? elapsedMs * maximum / position : 0;
    // As a time of day: whole seconds, hours 0..23.
    const qint64 seconds = std::max<qint64>(0, total - elapsedMs) / 1000 % 86400;
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    QString text;
    if (h != 0)
        text = QStringLiteral("%1 h %2 m %3 s").arg(h).arg(m).arg(s);
    else if (m != 0)
        text = QStringLiteral("%1 m %2 s").arg(m).arg(s);
    else
        text = QStringLiteral("%1 s").arg(s);
    return QStringLiteral("Tiempo restante estimado ") + text;
}

TpvProgressBar::TpvProgressBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
}

void TpvProgressBar::Start() {
    // Call before the first step; the estimate measures from this instant.
    inicio_ = clock().now();
    setValue(minimum());
}

QString TpvProgressBar::TiempoRestante() const {
    // Positions are taken relative to `minimum()`, so a bar running from 10 to 110 counts as 100
    // steps.
    return remainingTimeText(inicio_.msecsTo(clock().now()), value() - minimum(), maximum() - minimum());
}

} // namespace pv
