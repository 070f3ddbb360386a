/*
 * Keeps the program-wide clock behind a mutex: a function-local shared pointer starts as the
 * system clock, and setClock swaps it for a test clock or, given nullptr, a fresh system clock.
 */
#include "platform/runtime/clock.h"

#include <mutex>

namespace pv {

QString programDateFormat() {
    return QStringLiteral("dd/MM/yyyy");
}

namespace {

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

std::mutex& clockMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<const Clock>& current() {
    // Built on first use, so clock() works before any setClock call.
    static std::shared_ptr<const Clock> c = std::make_shared<SystemClock>();
    return c;
}

} // namespace

const Clock& clock() {
    std::lock_guard lock(clockMutex());
    return *current();
}

void setClock(std::shared_ptr<const Clock> replacement) {
    std::lock_guard lock(clockMutex());
    current() = replacement ? std::move(replacement) : std::make_shared<SystemClock>();
}

} // namespace pv
