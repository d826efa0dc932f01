#include "sources/obsidian/ObsidianSource.h"

#include "sources/SourceTestSupport.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

// Reads of the content file run beside the main thread; these tests hold each read (a gated
// reader numbers them) to see what the source makes of reads that overlap, end late or end
// after the watch they were made for.
namespace {

class ObsidianSourceReadsTest : public testing::Test
{
protected:
    // Watching with the one-second timer held: only the ticks a test makes poll.
    void watch(const Received &into)
    {
        source.startWatching(into.callback());
        ObsidianSourceProbe::holdTimer(source);
    }

    // The first read (call 1) delivers "A"; then a tick's read (call 2) is under way and held.
    void showFirstThenHoldATick(const Received &into)
    {
        watch(into);
        gate.release(1, "A");
        ASSERT_TRUE(waitUntil([&] { return into.count() == 1; }));
        ObsidianSourceProbe::tick(source);
        ASSERT_TRUE(gate.waitForCalls(2));
    }

    TempHome home;
    GatedReader gate;
    ObsidianSource source{gate.reader()};
    Received received;
};

} // namespace

TEST_F(ObsidianSourceReadsTest, StoppedSourceIgnoresItsFirstReadAndTicksNoMore)
{
    watch(received);
    ASSERT_TRUE(gate.waitForCalls(1));
    source.stopWatching();
    gate.release(1, "Late");
    settle();
    ObsidianSourceProbe::tick(source); // a stopped source has no callback to poll for
    settle();
    EXPECT_EQ(received.count(), 0);
    EXPECT_EQ(gate.calls(), 1);
}

TEST_F(ObsidianSourceReadsTest, OverlappingReadsDeliverEachTextOnceAndNeverAnOlderOne)
{
    // Call 1 is the first read of the watch, call 2 the tick that overlaps it.
    const struct
    {
        const char *name;
        QString firstRead;
        QString tickRead;
        bool tickFinishesFirst;
        QStringList expected;
    } cases[] = {
        {"same text, first read finishes first", "A", "A", false, {"A"}},
        {"same text, tick finishes first", "A", "A", true, {"A"}},
        {"file changed, in order", "A", "B", false, {"A", "B"}},
        // The slow first read saw an older file; showing it would step back.
        {"file changed, tick finishes first", "A", "B", true, {"B"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GatedReader caseGate;
        ObsidianSource caseSource(caseGate.reader());
        Received caseReceived;
        caseSource.startWatching(caseReceived.callback());
        ObsidianSourceProbe::holdTimer(caseSource);
        ASSERT_TRUE(caseGate.waitForCalls(1));
        ObsidianSourceProbe::tick(caseSource);
        ASSERT_TRUE(caseGate.waitForCalls(2));

        if (c.tickFinishesFirst) {
            caseGate.release(2, c.tickRead);
            ASSERT_TRUE(waitUntil([&] { return caseReceived.count() == 1; }));
            caseGate.release(1, c.firstRead);
        } else {
            caseGate.release(1, c.firstRead);
            ASSERT_TRUE(waitUntil([&] { return caseReceived.count() == 1; }));
            caseGate.release(2, c.tickRead);
        }
        ASSERT_TRUE(waitUntil([&] { return !ObsidianSourceProbe::pollInFlight(caseSource); }));
        settle();
        EXPECT_EQ(*caseReceived.texts, c.expected);
        EXPECT_EQ(caseSource.lastContent(), c.expected.last());
    }
}

TEST_F(ObsidianSourceReadsTest, TickWhileAPollReadIsUnderWayStartsNoSecondRead)
{
    ASSERT_NO_FATAL_FAILURE(showFirstThenHoldATick(received));
    ObsidianSourceProbe::tick(source);
    ObsidianSourceProbe::tick(source);
    settle();
    EXPECT_EQ(gate.calls(), 2);

    gate.release(2, "B");
    ASSERT_TRUE(waitUntil([&] { return received.count() == 2; }));
    ObsidianSourceProbe::tick(source);
    EXPECT_TRUE(gate.waitForCalls(3));
}

TEST_F(ObsidianSourceReadsTest, PollReadUnderWayAtStopDeliversAtMostOnce)
{
    ASSERT_NO_FATAL_FAILURE(showFirstThenHoldATick(received));
    source.stopWatching();
    gate.release(2, "B");
    ASSERT_TRUE(waitUntil([&] { return !ObsidianSourceProbe::pollInFlight(source); }));
    settle();
    ObsidianSourceProbe::tick(source);
    settle();
    EXPECT_LE(received.count(), 2);
    EXPECT_EQ(received.texts->count("B"), received.count() - 1);
    EXPECT_EQ(gate.calls(), 2);
}

TEST_F(ObsidianSourceReadsTest, ReadsOfAnEarlierWatchDoNotReachTheNextOne)
{
    Received &first = received;
    Received second;
    ASSERT_NO_FATAL_FAILURE(showFirstThenHoldATick(first));

    watch(second); // call 3
    ASSERT_TRUE(gate.waitForCalls(3));
    gate.release(2, "Old");
    ASSERT_TRUE(waitUntil([&] { return !ObsidianSourceProbe::pollInFlight(source); }));
    gate.release(3, "New");
    ASSERT_TRUE(waitUntil([&] { return second.count() == 1; }));
    settle();
    EXPECT_EQ(*first.texts, QStringList{"A"});
    EXPECT_EQ(*second.texts, QStringList{"New"});
}

TEST_F(ObsidianSourceReadsTest, SourceReleasedWhileReadingIsNeitherKeptAliveNorCalledInto)
{
    {
        ObsidianSource released(gate.reader());
        released.startWatching(received.callback());
        ObsidianSourceProbe::holdTimer(released);
        ASSERT_TRUE(gate.waitForCalls(1));
    }
    gate.release(1, "After the end");
    settle(50);
    EXPECT_EQ(received.count(), 0);
}
