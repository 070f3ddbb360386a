#pragma once

#include "platform/runtime/uiservice.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <future>

namespace pv {

// Runs `work` on a thread of its own while the screen's thread goes on painting, under the wait
// cursor. By default clicks and keys wait until the work is done, so the screen cannot be used
// half way; a screen that disables everything but what may be pressed meanwhile (a "Cancelar")
// passes QEventLoop::AllEvents. Returns what the work returned, or throws what it threw.
template <class Work>
auto whileBusy(Work work, QEventLoop::ProcessEventsFlags events = QEventLoop::ExcludeUserInputEvents)
    -> decltype(work()) {
    auto result = std::async(std::launch::async, std::move(work));
    BusyIndicator busy;
    while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(events, 10);
    }
    return result.get();
}

} // namespace pv
