#pragma once

// Lets a burst of display updates reach the screen at most once per frame.
// A long run of quick steps (start-up reads one file per member) would
// otherwise spend most of its time repainting texts nobody can read.

#include <QtGlobal>

namespace tallomo {

class FrameThrottle {
public:
    // One frame of a 60 Hz screen, rounded down.
    static constexpr qint64 FrameMs = 16;

    // Whether a frame has passed since the last paint this throttle allowed;
    // when it says yes, the caller paints now and the next frame starts.
    bool due();
    // The caller paints now whatever the time (before a message, at the end).
    void painted();

    // Milliseconds on a steady clock. Tests replace it so that what reaches
    // the screen does not depend on the machine's speed; nullptr restores it.
    using Clock = qint64 (*)();
    static void setClock(Clock clock);

private:
    bool started_ = false;
    qint64 last_ = 0;
};

} // namespace tallomo
