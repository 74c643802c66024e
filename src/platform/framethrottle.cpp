/*
 * Measures each throttle's own last paint time against one replaceable clock that all throttles
 * share.
 */
#include "framethrottle.h"

#include <QElapsedTimer>

namespace tallomo {

namespace {

qint64 steadyClock() {
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

FrameThrottle::Clock currentClock = &steadyClock;

} // namespace

bool FrameThrottle::due() {
    const qint64 now = currentClock();
    // started_ lets the first call through even at clock 0; after a paint at 100, 115 is refused
    // and 116 allowed.
    if (started_ && now - last_ < FrameMs)
        return false;
    started_ = true;
    last_ = now;
    return true;
}

void FrameThrottle::painted() {
    started_ = true;
    last_ = currentClock();
}

void FrameThrottle::setClock(Clock clock) {
    currentClock = clock ? clock : &steadyClock;
}

} // namespace tallomo
