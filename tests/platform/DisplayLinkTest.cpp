#include "platform/DisplayLink.h"
#include "platform/fake/FakeDisplayLink.h"

#include "support/ThreadsRefused.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::uint64_t hostNow()
{
    return static_cast<std::uint64_t>(Clock::now().time_since_epoch().count());
}

TEST(DisplayLinkRefreshRate, UnknownOrImpossibleRatesRunAtSixtyHertz)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double reported;
        double used;
    } cases[] = {{0.0, 60.0}, {-1.0, 60.0},   {nan, 60.0},    {inf, 60.0},
                 {0.5, 60.0}, {59.94, 59.94}, {144.0, 144.0}, {30.0, 30.0}};
    for (const auto &c : cases) {
        EXPECT_EQ(DisplayLink::effectiveRefreshRate(c.reported), c.used) << c.reported;
        EXPECT_EQ(DisplayLink::createSystemLink(c.reported)->refreshRate(), c.used) << c.reported;
    }
}

TEST(DisplayLinkFactory, TestsCanReplaceOrFailCreationAndThePlatformsLinkComesBack)
{
    {
        FakeDisplayLinkFactory failing(FakeDisplayLinkFactory::Outcome::Fail);
        EXPECT_EQ(DisplayLink::create(60.0), nullptr);
        EXPECT_EQ(failing.requests(), 1);
    }
    {
        FakeDisplayLinkFactory fakes;
        const std::unique_ptr<DisplayLink> link = DisplayLink::create(75.0);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link.get(), fakes.lastLink());
        EXPECT_EQ(link->refreshRate(), 75.0);
    }
    const std::unique_ptr<DisplayLink> link = DisplayLink::create(0.0);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(dynamic_cast<FakeDisplayLink *>(link.get()), nullptr);
    EXPECT_EQ(link->hostClockFrequency(), 1'000'000'000u); // steady-clock nanoseconds
}

// Collects the frames of a real link, for waiting on them from the test's thread.
class FrameLog
{
public:
    struct Frame
    {
        std::uint64_t now;
        std::uint64_t outputTime;
    };

    DisplayLink::OutputCallback callback()
    {
        return [this](const DisplayLinkTimestamp &now, const DisplayLinkTimestamp &outputTime) {
            {
                const std::lock_guard guard(m_mutex);
                m_frames.push_back({now.hostTime, outputTime.hostTime});
            }
            m_changed.notify_all();
        };
    }

    bool waitForFrames(size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, testwait::limit(),
                                  [&] { return m_frames.size() >= count; });
    }

    std::vector<Frame> frames() const
    {
        const std::lock_guard guard(m_mutex);
        return m_frames;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Frame> m_frames;
};

TEST(DisplayLinkFactory, AThreadThatCannotStartIsAFailureToCreateTheLink)
{
    {
        const ThreadsRefused refused;
        bool threadStarted = true;
        try {
            std::thread([] {}).join();
        } catch (const std::system_error &) {
            threadStarted = false;
        }
        ASSERT_FALSE(threadStarted) << "the system still hands out threads";
        EXPECT_EQ(DisplayLink::createSystemLink(60.0), nullptr);
        EXPECT_EQ(DisplayLink::create(60.0), nullptr);
    }
    // A link that was made can always run.
    FrameLog log;
    const std::unique_ptr<DisplayLink> link = DisplayLink::create(500.0);
    ASSERT_NE(link, nullptr);
    link->setOutputCallback(log.callback());
    link->start();
    EXPECT_TRUE(log.waitForFrames(2));
}

TEST(DisplayLinkThread, FramesAreDueWholePeriodsApartAndNeverDeliveredEarly)
{
    FrameLog log; // outlives the link, whose thread writes to it
    const std::unique_ptr<DisplayLink> link = DisplayLink::createSystemLink(240.0);
    link->setOutputCallback(log.callback());
    const std::uint64_t startedAt = hostNow();
    link->start();
    ASSERT_TRUE(log.waitForFrames(8));
    link->stop();
    const std::uint64_t stoppedAt = hostNow();

    const double period = 1e9 / 240.0;
    const std::vector<FrameLog::Frame> frames = log.frames();
    EXPECT_GT(frames.front().outputTime, startedAt);
    EXPECT_LT(frames.back().outputTime, stoppedAt);
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_GE(frames[i].now, frames[i].outputTime) << "frame " << i << " came early";
        if (i == 0)
            continue;
        // Late frames are dropped, so a gap is one period or more, but always whole periods.
        const double gap = static_cast<double>(frames[i].outputTime - frames[i - 1].outputTime);
        const double periods = std::round(gap / period);
        EXPECT_GE(periods, 1.0) << "frame " << i;
        EXPECT_NEAR(gap, periods * period, 1.0) << "frame " << i;
    }
}

// A link left running at `rate` would deliver frames to `log` while a witness of the same rate,
// started now, delivers three.
void expectNoFrameWhileAWitnessRuns(const FrameLog &log, size_t frames, double rate)
{
    FrameLog witnessLog;
    const std::unique_ptr<DisplayLink> witness = DisplayLink::createSystemLink(rate);
    witness->setOutputCallback(witnessLog.callback());
    witness->start();
    ASSERT_TRUE(witnessLog.waitForFrames(3));
    witness->stop();
    EXPECT_EQ(log.frames().size(), frames);
}

TEST(DisplayLinkThread, StopEndsTheFramesAndStartResumesThem)
{
    FrameLog log;
    const std::unique_ptr<DisplayLink> link = DisplayLink::createSystemLink(500.0);
    link->setOutputCallback(log.callback());
    link->stop(); // never started: nothing to do
    EXPECT_FALSE(link->isRunning());

    link->start();
    link->start();
    EXPECT_TRUE(link->isRunning());
    ASSERT_TRUE(log.waitForFrames(3));
    link->stop();
    link->stop();
    EXPECT_FALSE(link->isRunning());

    // stop() joins the thread: no frame may follow it, not even while a link of the same rate
    // started after it delivers frames.
    const size_t atStop = log.frames().size();
    expectNoFrameWhileAWitnessRuns(log, atStop, 500.0);

    link->start();
    ASSERT_TRUE(log.waitForFrames(atStop + 3));
}

TEST(DisplayLinkThread, ReplacingTheCallbackWhileRunningWaitsForTheFrameInProgress)
{
    FrameLog first;
    FrameLog second;
    const std::unique_ptr<DisplayLink> link = DisplayLink::createSystemLink(500.0);
    link->setOutputCallback(first.callback());
    link->start();
    ASSERT_TRUE(first.waitForFrames(2));
    link->setOutputCallback(second.callback());
    const size_t firstAtSwitch = first.frames().size();
    ASSERT_TRUE(second.waitForFrames(2));
    EXPECT_EQ(first.frames().size(), firstAtSwitch);
}

TEST(DisplayLinkThread, DestroyingARunningLinkStopsIt)
{
    FrameLog log;
    auto link = DisplayLink::createSystemLink(1000.0);
    link->setOutputCallback(log.callback());
    link->start();
    ASSERT_TRUE(log.waitForFrames(2));
    link.reset(); // must join before `log` can go; sanitizers see any frame that outlives it
    const size_t atDestruction = log.frames().size();
    expectNoFrameWhileAWitnessRuns(log, atDestruction, 1000.0);
}

} // namespace
