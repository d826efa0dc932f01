#include "scroll/AutoScrollController.h"

#include "platform/fake/FakeDisplayLink.h"
#include "scroll/DisplayLinkScroller.h"
#include "scroll/FakeAutoScroller.h"
#include "scroll/FollowSource.h"
#include "scroll/PaceSource.h"
#include "scroll/TimerScroller.h"
#include "settings/AppSettings.h"
#include "support/ThreadsRefused.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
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

// A script whose density the test sets: `pointsPerWord` points of text per word at the
// reading line, which the prompter's steps move by `position`.
class FakePaceSource final : public PaceSource
{
public:
    double pointsPerWord = 0.5;
    double position = 0;
    double words = 600;

    double pointsPerSecond(double wordsPerMinute) const override
    {
        return wordsPerMinute / 60 * pointsPerWord;
    }
    double secondsLeft(double wordsPerMinute) const override
    {
        return std::max(words - position / pointsPerWord, 0.0) * 60 / wordsPerMinute;
    }
};

TEST_F(AutoScrollControllerTest, APaceInWordsFollowsTheScriptAfterEveryStep)
{
    FakePaceSource script;
    settings.autoScrollEnabled = true;
    settings.paceInWordsPerMinute = true;
    settings.wordsPerMinute = 120;
    makeController();
    // No script yet: nothing to keep a pace over.
    EXPECT_EQ(controller->pointsPerSecond(), 0);
    controller->setPaceSource(&script);
    EXPECT_DOUBLE_EQ(engine->speeds.back(), 1.0);

    QObject::connect(controller.get(), &AutoScrollController::scrollRequested, controller.get(),
                     [&script](double deltaY) { script.position -= deltaY; });
    // Twice as many points per word under the reading line after the step: twice the speed.
    script.pointsPerWord = 1.0;
    engine->step(-0.5);
    EXPECT_DOUBLE_EQ(engine->speeds.back(), 2.0);
    EXPECT_DOUBLE_EQ(controller->secondsLeft(), (600 - 0.5) * 0.5);

    // The rate-based speed ignores the script.
    controller->setPaceInWords(false);
    settings.scrollSpeed = 2.5;
    controller->updateSpeed();
    EXPECT_DOUBLE_EQ(engine->speeds.back(), 6.4);
    script.pointsPerWord = 3;
    engine->step(-0.5);
    EXPECT_DOUBLE_EQ(engine->speeds.back(), 6.4);
    EXPECT_FALSE(saved().paceInWordsPerMinute);
    controller->setPaceSource(nullptr);
}

TEST_F(AutoScrollControllerTest, PaceStepsStayInRangeSaveAndAreShown)
{
    FakePaceSource script;
    settings.paceInWordsPerMinute = true;
    settings.wordsPerMinute = 240;
    makeController();
    controller->setPaceSource(&script);
    QSignalSpy paces(controller.get(), &AutoScrollController::paceChanged);
    const struct
    {
        void (AutoScrollController::*step)();
        int expected;
    } steps[] = {
        {&AutoScrollController::faster, 245},
        {&AutoScrollController::faster, 250},
        {&AutoScrollController::faster, 250},
        {&AutoScrollController::slower, 245},
    };
    for (const auto &s : steps) {
        (controller.get()->*s.step)();
        EXPECT_EQ(paces.takeLast().at(0).toInt(), s.expected);
        EXPECT_EQ(saved().wordsPerMinute, s.expected);
        EXPECT_DOUBLE_EQ(engine->speeds.back(), s.expected / 60.0 * 0.5);
    }
    controller->setPace(12);
    EXPECT_EQ(controller->pace(), 60);
    controller->setPace(97);
    EXPECT_EQ(controller->pace(), 95);
    controller->setPaceSource(nullptr);
}

TEST_F(AutoScrollControllerTest, AFirstPaceStepStartsFromTheRateBasedSpeed)
{
    FakePaceSource script;
    // Medium at 2 is 5.12 points a second: at 2 points a word 153.6 words a minute, 155 on the
    // steps, and the step goes on from there. Without a speed, from the saved pace.
    const struct
    {
        double scrollSpeed;
        double pointsPerWord;
        int expected;
    } cases[] = {
        {4, 0.5, 250},
        {2, 2.0, 160},
        {2, 4.0, 80},
        {0, 2.0, 105},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pointsPerWord);
        settings.paceInWordsPerMinute = false;
        settings.wordsPerMinute = 100;
        settings.scrollSpeed = c.scrollSpeed;
        settings.scrollRate = ScrollRate::medium;
        script.pointsPerWord = c.pointsPerWord;
        makeController();
        controller->setPaceSource(&script);
        controller->faster();
        EXPECT_TRUE(controller->pacesInWords());
        EXPECT_EQ(controller->pace(), c.expected);
        controller->setPaceSource(nullptr);
    }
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

namespace {

struct FixedFollowSource final : FollowSource
{
    double speed = 0;
    int asked = 0;
    double followSpeed() const override
    {
        ++const_cast<FixedFollowSource *>(this)->asked;
        return speed;
    }
};

TEST_F(AutoScrollControllerTest, AFollowSourceDrivesTheEngineWhateverAutoScrollSays)
{
    for (const bool autoScroll : {false, true}) {
        settings.autoScrollEnabled = autoScroll;
        settings.scrollSpeed = 2.5;
        settings.scrollRate = ScrollRate::fast;
        makeController();
        QSignalSpy steps(controller.get(), &AutoScrollController::scrollRequested);
        FixedFollowSource source;
        source.speed = 30;
        controller->setFollowSource(&source);
        EXPECT_TRUE(controller->isFollowing());
        EXPECT_TRUE(engine->isRunning());
        EXPECT_DOUBLE_EQ(engine->speeds.back(), 30);
        // Every step asks again: the target comes nearer.
        source.speed = 10;
        engine->step(-0.5);
        EXPECT_EQ(steps.size(), 1);
        EXPECT_DOUBLE_EQ(engine->speeds.back(), 10);
        // A moved target is asked for at once; holding is a speed of 0.
        source.speed = 0;
        controller->followTargetMoved();
        EXPECT_DOUBLE_EQ(engine->speeds.back(), 0);
        // Switching auto-scroll off while following keeps the engine for the source.
        if (controller->isRunning())
            controller->toggle();
        EXPECT_TRUE(engine->isRunning());
        // Following ends: auto-scroll's own speed and switch are back.
        controller->setFollowSource(nullptr);
        EXPECT_FALSE(controller->isFollowing());
        EXPECT_FALSE(engine->isRunning());
        EXPECT_DOUBLE_EQ(engine->speeds.back(), 9.6);
        engine->step(-0.5);
        EXPECT_EQ(steps.size(), 1);
    }
}

// Frames of 1/60 s at the engine's glide speed until the glide has arrived; the steps it made.
std::vector<double> glideFrames(AutoScrollController &controller, FakeAutoScroller &engine)
{
    std::vector<double> steps;
    QObject::connect(&controller, &AutoScrollController::scrollRequested, &controller,
                     [&steps](double deltaY) { steps.push_back(deltaY); });
    for (int frame = 0; controller.isGliding() && frame < 1000; ++frame)
        engine.step(-AutoScrollController::glideEngineSpeed / 60);
    QObject::disconnect(&controller, &AutoScrollController::scrollRequested, &controller, nullptr);
    return steps;
}

TEST_F(AutoScrollControllerTest, AGlideEasesTheWholeDistanceOverItsTimeThenLetsAutoScrollGoOn)
{
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running);
        settings.autoScrollEnabled = running;
        settings.scrollSpeed = 2;
        makeController();
        QSignalSpy arrived(controller.get(), &AutoScrollController::glideFinished);
        for (const double distance : {600.0, -250.0}) {
            controller->glide(distance);
            EXPECT_TRUE(engine->isRunning());
            EXPECT_EQ(engine->speeds.back(), AutoScrollController::glideEngineSpeed);
            const std::vector<double> steps = glideFrames(*controller, *engine);
            // glideSeconds at 60 frames a second, and all of the distance (steps are negative
            // toward the end).
            EXPECT_NEAR(double(steps.size()), AutoScrollController::glideSeconds * 60, 1);
            double moved = 0;
            for (const double step : steps)
                moved -= step;
            EXPECT_NEAR(moved, distance, 1e-9);
            // Slow out of the start, fastest in the middle, slow into the end.
            EXPECT_LT(std::abs(steps.front()), std::abs(steps[steps.size() / 2]) / 4);
            EXPECT_LT(std::abs(steps.back()), std::abs(steps[steps.size() / 2]) / 4);
            EXPECT_FALSE(controller->isGliding());
            EXPECT_EQ(controller->glideRemaining(), 0);
            // Auto-scroll's own speed again, running or at rest as it was.
            EXPECT_DOUBLE_EQ(engine->speeds.back(), 5.12);
            EXPECT_EQ(engine->isRunning(), running);
        }
        EXPECT_EQ(arrived.count(), 2);

        // A step the engine made at the glide's speed, still queued, is not auto-scroll's.
        controller->glide(100);
        glideFrames(*controller, *engine);
        QSignalSpy steps(controller.get(), &AutoScrollController::scrollRequested);
        engine->step(-16.7);
        EXPECT_EQ(steps.count(), 0);
        QCoreApplication::sendPostedEvents();
        engine->step(-0.5);
        EXPECT_EQ(steps.count(), running ? 1 : 0);
    }
}

TEST_F(AutoScrollControllerTest, SwitchingDuringAGlideLetsItArrive)
{
    makeController();
    controller->glide(300);
    engine->step(-AutoScrollController::glideEngineSpeed / 60);
    const double left = controller->glideRemaining();
    EXPECT_GT(left, 0);
    EXPECT_LT(left, 300);
    // Switched on meanwhile: the glide keeps the engine's speed, auto-scroll's comes after.
    controller->toggle();
    EXPECT_EQ(engine->speeds.back(), AutoScrollController::glideEngineSpeed);
    const std::vector<double> steps = glideFrames(*controller, *engine);
    double moved = 0;
    for (const double step : steps)
        moved -= step;
    EXPECT_NEAR(moved, left, 1e-9);
    EXPECT_TRUE(engine->isRunning());
    EXPECT_DOUBLE_EQ(engine->speeds.back(), 5.12);
    // Switched off meanwhile: it still arrives, and the engine stops then.
    controller->glide(-300);
    controller->toggle();
    EXPECT_TRUE(engine->isRunning());
    glideFrames(*controller, *engine);
    EXPECT_FALSE(engine->isRunning());
}

// A section jump while following the voice glides at its own speed; the voice's speed takes
// over where it arrives, and a voice that stops meanwhile lets it arrive.
TEST_F(AutoScrollControllerTest, AGlideWhileFollowingArrivesAndTheVoiceGoesOn)
{
    makeController();
    FixedFollowSource source;
    source.speed = 30;
    controller->setFollowSource(&source);
    controller->glide(200);
    source.speed = 5;
    controller->followTargetMoved();
    EXPECT_EQ(engine->speeds.back(), AutoScrollController::glideEngineSpeed);
    std::vector<double> steps = glideFrames(*controller, *engine);
    double moved = 0;
    for (const double step : steps)
        moved -= step;
    EXPECT_NEAR(moved, 200, 1e-9);
    EXPECT_TRUE(engine->isRunning()) << "auto-scroll is off, the voice still drives it";
    EXPECT_DOUBLE_EQ(engine->speeds.back(), 5);

    controller->glide(-100);
    controller->setFollowSource(nullptr);
    EXPECT_TRUE(engine->isRunning());
    steps = glideFrames(*controller, *engine);
    moved = 0;
    for (const double step : steps)
        moved -= step;
    EXPECT_NEAR(moved, -100, 1e-9);
    EXPECT_FALSE(engine->isRunning());
}

} // namespace
