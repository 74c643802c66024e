// Display updates reach the screen at most once per frame.

#include "platform/framethrottle.h"

#include <QTest>

using namespace tallomo;

namespace {
// Time as the throttle sees it, in the unit of FrameMs; it moves only when a test adds to it.
qint64 now = 0;
qint64 testClock() {
    return now;
}
} // namespace

class TestFrameThrottle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        now = 1000;
        FrameThrottle::setClock(&testClock);
    }
    // The clock belongs to the class, not to one throttle, so each test takes its own out again.
    void cleanup() { FrameThrottle::setClock(nullptr); }

    void firstUpdateShowsAtOnce() {
        FrameThrottle throttle;
        QVERIFY(throttle.due());
    }
    void onePaintPerFrame() {
        FrameThrottle throttle;
        QVERIFY(throttle.due());
        int painted = 0;
        for (int step = 0; step < 100; ++step)
            painted += throttle.due() ? 1 : 0;
        QCOMPARE(painted, 0); // the clock stood still: all in one frame
        now += FrameThrottle::FrameMs - 1;
        // A refused call does not restart the frame: one unit later, exactly FrameMs after the
        // last accepted update, due() accepts.
        QVERIFY(!throttle.due());
        now += 1;
        QVERIFY(throttle.due());
        QVERIFY(!throttle.due());
    }
    void paintingNowStartsAFrame() {
        FrameThrottle throttle;
        // A new throttle would accept at once; painted() uses up that first turn.
        throttle.painted();
        QVERIFY(!throttle.due());
        now += FrameThrottle::FrameMs;
        QVERIFY(throttle.due());
    }
};

QTEST_GUILESS_MAIN(TestFrameThrottle)
#include "tst_framethrottle.moc"
