#pragma once

#include <QDate>
#include <QDateTime>
#include <memory>

namespace pv {

// The one date format of the program: dates are shown, typed, exported and printed as text in
// it, never in the workstation's own short format.
QString programDateFormat();

// "Today" and "now" for the whole program, so that expiry, lock-out, security periods and daily
// jobs can be tested at any date.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

const Clock& clock();
// Replaces the program's clock; nullptr restores the system clock.
void setClock(std::shared_ptr<const Clock> replacement);

class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime at) : at_(std::move(at)) {}
    QDateTime now() const override { return at_; }
    void set(QDateTime at) { at_ = std::move(at); }
    void advanceSeconds(qint64 seconds) { at_ = at_.addSecs(seconds); }

private:
    QDateTime at_;
};

} // namespace pv
