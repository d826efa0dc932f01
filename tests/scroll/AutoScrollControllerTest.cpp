#include "scroll/AutoScrollController.h"

#include "platform/fake/FakeDisplayLink.h"
#include "scroll/DisplayLinkScroller.h"
#include "scroll/FakeAutoScroller.h"
#include "scroll/TimerScroller.h"
#include "settings/AppSettings.h"
#include "support/ThreadsRefused.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

class AutoScrollControllerTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    AppSettings settings{dir.filePath(QStringLiteral("config.json"))};
    FakeAutoScroller *engine = nullptr;
    std::unique_ptr<AutoScrollController> controller;

    void makeController()
    {
        auto made = std::make_unique<FakeAutoScroller>();
        engine = made.get();
        controller = std::make_unique<AutoScrollController>(settings, std::move(made));
    }

    AppSettings saved() { return AppSettings(dir.filePath(QStringLiteral("config.json"))); }
};

TEST_F(AutoScrollControllerTest, StartsTheEngineAtTheStoredSpeedWhenTheSettingsSaySo)
{
    for (const bool enabled : {false, true}) {
        settings.autoScrollEnabled = enabled;
        settings.scrollSpeed = 2.5;
        settings.scrollRate = ScrollRate::fast;
        makeController();
        EXPECT_EQ(engine->isRunning(), enabled);
        EXPECT_EQ(controller->isRunning(), enabled);
        EXPECT_EQ(engine->speeds, std::vector<double>{9.6});
        EXPECT_DOUBLE_EQ(controller->pointsPerSecond(), 9.6);
    }
}

TEST_F(AutoScrollControllerTest, SwitchingOnRepairsTheSpeedSwitchingOffKeepsItAndBothSave)
{
    const struct
    {
        double speed, lastNonZero;
        ScrollRate rate;
        double expectedSpeed, expectedPointsPerSecond;
    } cases[] = {
        {0, 0, ScrollRate::slow, 2.0, 3.84},
        {0, 4, ScrollRate::medium, 4.0, 10.24},
        {3, 1, ScrollRate::fast, 3.0, 11.52},
        {-1, -3, ScrollRate::medium, 2.0, 5.12},
    };
    makeController();
    QSignalSpy running(controller.get(), &AutoScrollController::runningChanged);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.speed);
        running.clear();
        settings.autoScrollEnabled = false;
        settings.scrollSpeed = c.speed;
        settings.lastNonZeroScrollSpeed = c.lastNonZero;
        settings.scrollRate = c.rate;
        controller->toggle();
        EXPECT_TRUE(settings.autoScrollEnabled);
        EXPECT_TRUE(engine->isRunning());
        EXPECT_EQ(settings.scrollSpeed, c.expectedSpeed);
        EXPECT_NEAR(
            AutoScrollController::pointsPerSecond(settings.scrollSpeed, settings.scrollRate),
            c.expectedPointsPerSecond, 1e-9);
        EXPECT_NEAR(engine->speeds.back(), c.expectedPointsPerSecond, 1e-9);
        EXPECT_NEAR(controller->pointsPerSecond(), c.expectedPointsPerSecond, 1e-9);
        EXPECT_TRUE(saved().autoScrollEnabled);
        EXPECT_EQ(saved().scrollSpeed, c.expectedSpeed);

        controller->toggle();
        EXPECT_FALSE(settings.autoScrollEnabled);
        EXPECT_FALSE(engine->isRunning());
        EXPECT_EQ(settings.scrollSpeed, c.expectedSpeed);
        EXPECT_FALSE(saved().autoScrollEnabled);
        ASSERT_EQ(running.count(), 2);
        EXPECT_TRUE(running.at(0).at(0).toBool());
        EXPECT_FALSE(running.at(1).at(0).toBool());
    }
}

TEST_F(AutoScrollControllerTest, StepsReachThePrompterOnlyWhileAutoScrollIsOn)
{
    makeController();
    QSignalSpy steps(controller.get(), &AutoScrollController::scrollRequested);
    // A step the engine queued before auto-scroll was switched off arrives after it.
    engine->step(-10);
    EXPECT_EQ(steps.count(), 0);
    settings.autoScrollEnabled = true;
    engine->step(-0.25);
    ASSERT_EQ(steps.count(), 1);
    EXPECT_DOUBLE_EQ(steps.at(0).at(0).toDouble(), -0.25);
}

TEST_F(AutoScrollControllerTest, NewSettingsReachTheEngineAndOnlyAChangeIsAnnounced)
{
    settings.scrollSpeed = 2.5;
    settings.scrollRate = ScrollRate::medium;
    makeController();
    QSignalSpy changed(controller.get(), &AutoScrollController::speedChanged);
    controller->updateSpeed();
    EXPECT_EQ(changed.count(), 0);

    settings.scrollRate = ScrollRate::slow;
    controller->updateSpeed();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_DOUBLE_EQ(changed.at(0).at(0).toDouble(), 4.8);
    EXPECT_DOUBLE_EQ(engine->speeds.back(), 4.8);

    // A speed that is no number pauses the engine (it ignores it) and is announced once.
    settings.scrollSpeed = std::numeric_limits<double>::quiet_NaN();
    controller->updateSpeed();
    controller->updateSpeed();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(std::isnan(controller->pointsPerSecond()));
}

TEST(AutoScrollerCreation, TheDisplayLinkEngineOrWithoutALinkTheTimerEngine)
{
    {
        FakeDisplayLinkFactory links;
        const std::unique_ptr<AutoScroller> engine = AutoScroller::create(144.0);
        EXPECT_NE(dynamic_cast<DisplayLinkScroller *>(engine.get()), nullptr);
        EXPECT_EQ(links.lastRequestedRefreshRate(), 144.0);
    }
    {
        FakeDisplayLinkFactory failing(FakeDisplayLinkFactory::Outcome::Fail);
        testing::internal::CaptureStdout();
        const std::unique_ptr<AutoScroller> engine = AutoScroller::create(60.0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Failed to create CVDisplayLink, falling back to Timer\n");
        EXPECT_NE(dynamic_cast<TimerScroller *>(engine.get()), nullptr);
    }
    // The system's own link, on a system out of threads.
    std::unique_ptr<AutoScroller> engine;
    testing::internal::CaptureStdout();
    {
        const ThreadsRefused refused;
        engine = AutoScroller::create(0.0);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Failed to create CVDisplayLink, falling back to Timer\n");
    EXPECT_NE(dynamic_cast<TimerScroller *>(engine.get()), nullptr);
}

} // namespace
