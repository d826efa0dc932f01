// The display-link engine on a real link: the main thread starts, stops, re-speeds and destroys
// engines and receivers while frames run on the link's thread. Meant for ThreadSanitizer
// (scripts/test-tsan.sh); in the other builds it checks that nothing crashes or leaks a step.
#include "scroll/DisplayLinkScroller.h"
#include "scroll/RecordingReceiver.h"
#include "support/Wait.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Fast frames, so that many run during each step of the test.
constexpr double refreshRate = 1000.0;

enum class Ending { ReceiverFirstWhileRunning, EngineWhileRunning, StoppedThenEngine };

TEST(DisplayLinkScrollerThreads, MainThreadControlsTheEngineWhileFramesRun)
{
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        std::vector<double> steps;
        auto receiver = std::make_unique<RecordingReceiver>(steps);
        auto scroller = std::make_unique<DisplayLinkScroller>(refreshRate);
        ASSERT_TRUE(scroller->isAvailable());
        receiver->listenTo(*scroller);
        scroller->updatePixelsPerSecond(2000.0);
        scroller->start();

        // Speed changes race the frames' reads of the speed.
        double speed = 2000.0;
        ASSERT_TRUE(testwait::until([&] {
            speed = speed > 3000.0 ? 1000.0 : speed + 250.0;
            scroller->updatePixelsPerSecond(speed);
            return steps.size() >= 3;
        }));

        // Paused and resumed, stopped and restarted while frames keep coming.
        scroller->updatePixelsPerSecond(0.0);
        QTest::qWait(2);
        scroller->updatePixelsPerSecond(2500.0);
        scroller->stop();
        scroller->start();
        const size_t beforeRestart = steps.size();
        ASSERT_TRUE(testwait::until([&] { return steps.size() > beforeRestart; }));

        // Let steps pile up in the queue, then take things away with steps still queued.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        switch (static_cast<Ending>(round % 3)) {
        case Ending::ReceiverFirstWhileRunning:
            receiver.reset();
            QTest::qWait(5);
            scroller.reset();
            break;
        case Ending::EngineWhileRunning:
            scroller.reset();
            receiver.reset();
            break;
        case Ending::StoppedThenEngine:
            scroller->stop();
            scroller.reset();
            break;
        }
        deliverQueuedSteps();

        for (double step : steps)
            ASSERT_LT(step, 0.0);
    }
}

} // namespace
