#include "scroll/DisplayLinkScroller.h"
#include "platform/fake/FakeDisplayLink.h"
#include "scroll/RecordingReceiver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// 600 ticks a second: one 60 Hz frame is 10 ticks, one second 600.
constexpr std::uint64_t ticksPerSecond = 600;

class DisplayLinkScrollerTest : public testing::Test
{
protected:
    FakeDisplayLinkFactory links{FakeDisplayLinkFactory::Outcome::Create, ticksPerSecond};
    std::vector<double> steps;
    std::unique_ptr<RecordingReceiver> receiver = std::make_unique<RecordingReceiver>(steps);
    std::unique_ptr<DisplayLinkScroller> scroller = makeScroller();

    std::unique_ptr<DisplayLinkScroller> makeScroller()
    {
        auto made = std::make_unique<DisplayLinkScroller>();
        receiver->listenTo(*made);
        return made;
    }

    FakeDisplayLink &link() { return *links.lastLink(); }

    // One frame and whatever it hands to the main thread.
    std::vector<double> frame(std::uint64_t outputTime) { return frame(outputTime, outputTime); }
    std::vector<double> frame(std::uint64_t now, std::uint64_t outputTime)
    {
        steps.clear();
        EXPECT_TRUE(link().fire(now, outputTime));
        deliverQueuedSteps();
        return steps;
    }
};

void expectSteps(const std::vector<double> &actual, const std::vector<double> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << "step " << i;
}

TEST_F(DisplayLinkScrollerTest, FirstFrameCountsOneSixtiethOfASecondAndArrivesOnALaterTurn)
{
    scroller->start();
    ASSERT_TRUE(link().fire(12345));
    EXPECT_TRUE(steps.empty()) << "a step must not reach the receiver inside the frame";
    deliverQueuedSteps();
    expectSteps(steps, {-20.0 / 60.0});
}

struct Frame
{
    std::uint64_t now;
    std::uint64_t outputTime;
};

struct StepCase
{
    std::string name;
    double speed;
    std::vector<Frame> frames;
    std::vector<double> expected; // all steps of all frames, in order
};

class DisplayLinkScrollerSteps : public DisplayLinkScrollerTest,
                                 public testing::WithParamInterface<StepCase>
{
};

TEST_P(DisplayLinkScrollerSteps, CarryTheDistanceSinceTheLastCountedFrame)
{
    const StepCase &c = GetParam();
    scroller->updatePixelsPerSecond(c.speed);
    scroller->start();
    std::vector<double> all;
    for (const Frame &f : c.frames)
        for (double step : frame(f.now, f.outputTime))
            all.push_back(step);
    expectSteps(all, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, DisplayLinkScrollerSteps,
    testing::Values(
        StepCase{"HalfASecondLater", 20.0, {{0, 0}, {300, 300}}, {-20.0 / 60.0, -10.0}},
        // The frame's due time counts, not when its callback happened to run.
        StepCase{"ByOutputTimeNotCallbackTime", 20.0, {{5000, 0}, {5001, 60}}, {-20.0 / 60, -2.0}},
        StepCase{"BelowATenthWaitsForMore", 2.4, {{0, 0}, {10, 10}, {20, 20}}, {-0.12}},
        StepCase{"KeepsFractions", 7.5, {{0, 0}, {10, 10}, {20, 20}}, {-0.125, -0.125, -0.125}},
        StepCase{"LongGapIsNotCapped", 20.0, {{0, 0}, {6000, 6000}}, {-20.0 / 60, -200.0}},
        // A frame earlier than the last counted one counts as a first frame, and the next is
        // measured from it.
        StepCase{"ClockGoingBackCountsAsFirstFrame",
                 20.0,
                 {{600, 600}, {300, 300}, {900, 900}},
                 {-20.0 / 60, -20.0 / 60, -20.0}},
        StepCase{"SameTimeTwiceAddsNothing", 20.0, {{600, 600}, {600, 600}}, {-20.0 / 60}}),
    [](const testing::TestParamInfo<StepCase> &info) { return info.param.name; });

class DisplayLinkScrollerPaused : public DisplayLinkScrollerTest,
                                  public testing::WithParamInterface<double>
{
};

TEST_P(DisplayLinkScrollerPaused, DeliversNothingAndTheNextCountedFrameCoversThePause)
{
    scroller->start();
    expectSteps(frame(0), {-20.0 / 60});
    scroller->updatePixelsPerSecond(GetParam());
    expectSteps(frame(600), {});
    expectSteps(frame(1200), {});
    scroller->updatePixelsPerSecond(10.0);
    expectSteps(frame(1800), {-30.0}); // 3 s since the last counted frame
}

INSTANTIATE_TEST_SUITE_P(Speeds, DisplayLinkScrollerPaused,
                         testing::Values(0.0, -5.0, std::numeric_limits<double>::quiet_NaN()));

TEST_F(DisplayLinkScrollerTest, StartsAndStopsTheLinkOnlyWhenThatChangesSomething)
{
    scroller->stop();
    EXPECT_EQ(link().stopCalls(), 0);

    scroller->start();
    scroller->start();
    EXPECT_EQ(link().startCalls(), 1);
    EXPECT_TRUE(scroller->isRunning());

    scroller->stop();
    scroller->stop();
    EXPECT_EQ(link().stopCalls(), 1);
    EXPECT_FALSE(scroller->isRunning());
    EXPECT_FALSE(link().isRunning());
}

TEST_F(DisplayLinkScrollerTest, RestartForgetsTheLastFrameButKeepsTheRemainder)
{
    scroller->updatePixelsPerSecond(4.0); // 0.0667 a frame: below a tenth
    scroller->start();
    expectSteps(frame(0), {});
    scroller->stop();
    scroller->start();
    // Ten seconds later, yet counted as a first frame; the 0.0667 kept over the stop joins it.
    expectSteps(frame(6000), {-2 * 4.0 / 60});
}

TEST_F(DisplayLinkScrollerTest, StepQueuedForAReceiverThatIsGoneIsDropped)
{
    scroller->start();
    ASSERT_TRUE(link().fire(0));
    receiver.reset();
    deliverQueuedSteps();
    EXPECT_TRUE(steps.empty());

    // The engine goes on for a new receiver.
    receiver = std::make_unique<RecordingReceiver>(steps);
    receiver->listenTo(*scroller);
    expectSteps(frame(60), {-2.0});
}

TEST_F(DisplayLinkScrollerTest, StepQueuedByAnEngineThatIsGoneIsDropped)
{
    scroller->start();
    ASSERT_TRUE(link().fire(0));
    scroller.reset();
    EXPECT_EQ(links.lastLink(), nullptr) << "the engine releases its link";
    deliverQueuedSteps();
    EXPECT_TRUE(steps.empty());
}

TEST(DisplayLinkScrollerCreation, WithoutALinkPrintsTheFallbackLineOncePerEngineAndStaysIdle)
{
    FakeDisplayLinkFactory failing(FakeDisplayLinkFactory::Outcome::Fail);
    testing::internal::CaptureStdout();
    DisplayLinkScroller first;
    DisplayLinkScroller second;
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Failed to create CVDisplayLink, falling back to Timer\n"
              "Failed to create CVDisplayLink, falling back to Timer\n");

    EXPECT_FALSE(first.isAvailable());
    first.updatePixelsPerSecond(30.0);
    first.start();
    EXPECT_FALSE(first.isRunning());
    first.stop();
}

TEST(DisplayLinkScrollerCreation, AsksForALinkAtTheScreensRate)
{
    FakeDisplayLinkFactory links;
    testing::internal::CaptureStdout();
    DisplayLinkScroller scroller(144.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(scroller.isAvailable());
    EXPECT_FALSE(scroller.isRunning());
    EXPECT_EQ(links.lastRequestedRefreshRate(), 144.0);
    EXPECT_TRUE(links.lastLink()->hasOutputCallback());
}

} // namespace
