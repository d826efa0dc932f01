#include "scroll/TimerScroller.h"
#include "scroll/RecordingReceiver.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Counts the fires of every QTimer in the application, seen just before the timer handles them.
// Tests wait for a number of fires, never for an amount of time.
class TimerFireCounter : public QObject
{
public:
    TimerFireCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~TimerFireCounter() override { QCoreApplication::instance()->removeEventFilter(this); }

    int fires = 0;
    // Called once, before the next fire is handled: what it queues runs before what the fire
    // queues.
    std::function<void()> beforeNextFire;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer && qobject_cast<QTimer *>(watched)) {
            ++fires;
            if (const auto hook = std::exchange(beforeNextFire, nullptr))
                hook();
        }
        return false;
    }
};

class TimerScrollerTest : public testing::Test
{
protected:
    TimerFireCounter counter;
    std::vector<double> steps;
    std::unique_ptr<RecordingReceiver> receiver = std::make_unique<RecordingReceiver>(steps);
    std::unique_ptr<TimerScroller> scroller = makeScroller();

    std::unique_ptr<TimerScroller> makeScroller()
    {
        auto made = std::make_unique<TimerScroller>();
        receiver->listenTo(*made);
        return made;
    }

    bool waitForFires(int count)
    {
        return testwait::until([&] { return counter.fires >= count; });
    }

    // On the next fire, before that fire's step is queued, queues `action`: it then runs while
    // the step is still waiting.
    void onNextFireQueue(std::function<void()> action)
    {
        counter.beforeNextFire = [this, action] {
            QMetaObject::invokeMethod(&counter, action, Qt::QueuedConnection);
        };
    }
};

struct FireCase
{
    double speed;
    int firesPerStep;
    double step;
};

class TimerScrollerFires : public TimerScrollerTest, public testing::WithParamInterface<FireCase>
{
};

TEST_P(TimerScrollerFires, EachFireAddsASixtiethOfTheSpeed)
{
    const FireCase c = GetParam();
    scroller->updatePixelsPerSecond(c.speed);
    scroller->start();
    ASSERT_TRUE(testwait::until([&] { return steps.size() >= 3; }));
    scroller->stop();
    deliverQueuedSteps();

    EXPECT_EQ(static_cast<int>(steps.size()), counter.fires / c.firesPerStep);
    for (double step : steps)
        EXPECT_DOUBLE_EQ(step, c.step);
}

// Speed 3 adds 0.05 a fire, so every second fire reaches the tenth of a point and delivers it.
INSTANTIATE_TEST_SUITE_P(Speeds, TimerScrollerFires,
                         testing::Values(FireCase{3.0, 2, -0.1}, FireCase{60.0, 1, -1.0},
                                         FireCase{12.0, 1, -0.2}));

class TimerScrollerPaused : public TimerScrollerTest, public testing::WithParamInterface<double>
{
};

TEST_P(TimerScrollerPaused, DeliversNothingUntilTheSpeedIsPositive)
{
    scroller->updatePixelsPerSecond(GetParam());
    scroller->start();
    ASSERT_TRUE(waitForFires(6));
    deliverQueuedSteps();
    EXPECT_TRUE(steps.empty());

    scroller->updatePixelsPerSecond(60.0);
    ASSERT_TRUE(testwait::until([&] { return !steps.empty(); }));
    EXPECT_DOUBLE_EQ(steps.front(), -1.0) << "nothing accumulated while paused";
}

INSTANTIATE_TEST_SUITE_P(Speeds, TimerScrollerPaused, testing::Values(0.0, -3.0));

TEST_F(TimerScrollerTest, StartingTwiceRunsOneTimerThatStopStops)
{
    scroller->stop();
    EXPECT_FALSE(scroller->isRunning());

    scroller->start();
    scroller->start();
    EXPECT_TRUE(scroller->isRunning());
    ASSERT_TRUE(waitForFires(2));
    scroller->stop();
    EXPECT_FALSE(scroller->isRunning());

    // A timer left behind fires at least every 1/60 s: before a witness's second fire at that
    // period, started only now, and the only fires counted from here are the witness's.
    const int firesAtStop = counter.fires;
    QTimer witness;
    witness.setTimerType(Qt::PreciseTimer);
    witness.setInterval(17);
    int witnessFires = 0;
    QObject::connect(&witness, &QTimer::timeout, [&] { ++witnessFires; });
    witness.start();
    ASSERT_TRUE(testwait::until([&] { return witnessFires >= 2; }));
    EXPECT_EQ(counter.fires, firesAtStop + witnessFires);
}

TEST_F(TimerScrollerTest, StepQueuedForAReceiverThatIsGoneIsDropped)
{
    scroller->updatePixelsPerSecond(60.0); // a step on every fire
    onNextFireQueue([this] { receiver.reset(); });
    scroller->start();
    ASSERT_TRUE(testwait::until([&] { return !receiver; }));
    ASSERT_TRUE(waitForFires(counter.fires + 2));
    deliverQueuedSteps();
    EXPECT_TRUE(steps.empty());
}

TEST_F(TimerScrollerTest, StepQueuedByAnEngineThatIsGoneIsDropped)
{
    scroller->updatePixelsPerSecond(60.0);
    onNextFireQueue([this] { scroller.reset(); });
    scroller->start();
    ASSERT_TRUE(testwait::until([&] { return !scroller; }));
    deliverQueuedSteps();
    EXPECT_TRUE(steps.empty());
}

} // namespace
