#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

namespace pvtest {

// Lets queued calls and events run until the condition holds (at most ten seconds).
template <class Condition> bool processUntil(Condition done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace pvtest
