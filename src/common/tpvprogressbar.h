#pragma once

#include <QDateTime>
#include <QProgressBar>

namespace pv {

// "Tiempo restante estimado 1 m 30 s": the time still to go when `position` of `maximum` steps
// took `elapsedMs`.
QString remainingTimeText(qint64 elapsedMs, int position, int maximum);

// A progress bar for long loops, docked at the bottom of its window, that estimates the time
// still to go.
class TpvProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit TpvProgressBar(QWidget* parent = nullptr);

    void Start();
    void StepIt() { setValue(value() + 1); }
    QString TiempoRestante() const;
    const QDateTime& Inicio() const { return inicio_; }

private:
    QDateTime inicio_;
};

// The variant that also shows progress on the program's task-bar button. The desktops this
// program runs on have no such button progress, so it behaves as TpvProgressBar.
class TpvProgressTaskBar : public TpvProgressBar {
    Q_OBJECT
public:
    using TpvProgressBar::TpvProgressBar;
    void Stop() {}
};

} // namespace pv
