/*
 * Paints a grey veil with the given opacity over its host. Alpha is clamped to 0..255, e.g. 300
 * becomes 255. It is disabled, takes no focus and is transparent to the mouse. Because it filters
 * its host's events, it resizes along with the host and keeps covering it.
 */
#include "app/tfsombra.h"

#include <QEvent>
#include <QPainter>

namespace pv {

TfSombra::TfSombra(QWidget* host, int alpha) : QWidget(host), alpha_(std::clamp(alpha, 0, 255)) {
    setObjectName(QStringLiteral("TfSombra"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setEnabled(false);
    host->installEventFilter(this);
}

TfSombra* TfSombra::Execute(QWidget* host, int alpha) {
    auto* overlay = new TfSombra(host, alpha);
    overlay->setGeometry(host->rect());
    overlay->raise();
    overlay->show();
    return overlay;
}

void TfSombra::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128, alpha_));
}

bool TfSombra::eventFilter(QObject* watched, QEvent* event) {
    // Only resize events of the host window are acted on; every event still passes through.
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace pv
