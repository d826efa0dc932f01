#include "sources/applenotes/AppleNotesSource.h"

#include "sources/applenotes/AppleNotesTestSupport.h"

#include "platform/UrlOpener.h"
#include "settings/AppSettings.h"
#include "sources/SourceManager.h"
#include "sources/SourceTestSupport.h"
#include "support/TempHome.h"

#include <QFile>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

// Hanging scripts, polling and watching, and the source manager's hold on the source.

using namespace applenotestest;

TEST(AppleNotesSourceTest, AHangingScriptEndsAsAFailureWhenKilled)
{
    FakeOsascript osascript;
    osascript.hang();
    AppleNotesSource source(note("p1"));
    QFuture<ContentReadResult> read = QtConcurrent::run([&source] { return source.readContent(); });

    ASSERT_TRUE(waitUntil([&] { return osascript.hangingPid() != 0; }));
    // Still waiting: there is no time limit of our own.
    settle();
    EXPECT_FALSE(read.isFinished());
    osascript.killHanging();

    ASSERT_TRUE(waitUntil([&] { return read.isFinished(); }));
    const ContentReadResult result = read.result();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.sourceError(), ContentSourceError::scriptError("Script failed"));
}

TEST(AppleNotesSourceTest, ASourceThatGoesAwayKillsItsHangingScript)
{
    FakeOsascript osascript;
    osascript.hang();
    Received received;
    auto source = std::make_unique<AppleNotesSource>(note("p1"));
    source->startWatching(received.callback());
    ASSERT_TRUE(waitUntil([&] { return osascript.hangingPid() != 0; }));
    const qint64 pid = osascript.hangingPid();

    source.reset();
    EXPECT_TRUE(waitUntil([&] { return !processAlive(pid); }));
    settle();
    EXPECT_EQ(received.count(), 0);
}

TEST(AppleNotesSourceTest, PollingShowsARepeatedFailureOnceAndALaterSuccess)
{
    FakeOsascript osascript;
    osascript.answer("", "Not authorized to send Apple events to Notes. (-1743)", 1);
    AppleNotesSource source(note("p1"));
    Received received;
    const auto readsDone = [&](int runs) {
        return waitUntil(
            [&] { return osascript.runs() >= runs && !AppleNotesSourceProbe::reading(source); });
    };

    // The first check runs at once, without waiting for the timer.
    source.startWatching(received.callback());
    ASSERT_TRUE(waitUntil([&] { return received.count() == 1; }));
    EXPECT_EQ(received.last(), permissionMessage);

    for (int runs = 2; runs <= 4; ++runs) {
        AppleNotesSourceProbe::tick(source);
        ASSERT_TRUE(readsDone(runs));
    }
    EXPECT_EQ(received.count(), 1);

    // Permission granted: the next poll, here the real timer's, shows the note.
    osascript.answer("<div><h1>Talk</h1></div><div>Hello</div>");
    ASSERT_TRUE(waitUntil([&] { return received.count() == 2; }));
    EXPECT_EQ(received.last(), "# Talk\n\nHello");

    const int runsBefore = osascript.runs();
    AppleNotesSourceProbe::tick(source);
    ASSERT_TRUE(readsDone(runsBefore + 1));
    EXPECT_EQ(received.count(), 2);

    // The note is deleted: its script error replaces the text, once.
    osascript.answer("", "Can't get note id \"p1\".", 1);
    AppleNotesSourceProbe::tick(source);
    ASSERT_TRUE(waitUntil([&] { return received.count() == 3; }));
    EXPECT_EQ(received.last(), "Apple Notes: Script error: Can't get note id \"p1\".");
}

TEST(AppleNotesSourceTest, EveryWatchStartsWithTheCurrentNoteEvenWhenItIsEmpty)
{
    FakeOsascript osascript;
    // What Notes holds for a new, empty note.
    osascript.answer("<div><br></div>");
    AppleNotesSource source(note("p1"));

    Received first;
    source.startWatching(first.callback());
    ASSERT_TRUE(waitUntil([&] { return first.count() == 1; }));
    EXPECT_EQ(first.last(), "");

    osascript.answer("<div>Unchanged</div>");
    AppleNotesSourceProbe::tick(source);
    ASSERT_TRUE(waitUntil([&] { return first.count() == 2; }));
    source.stopWatching();
    EXPECT_FALSE(source.isWatching());

    // Stopped: nothing more, and a second stop is harmless.
    AppleNotesSourceProbe::tick(source);
    source.stopWatching();

    Received second;
    source.startWatching(second.callback());
    ASSERT_TRUE(waitUntil([&] { return second.count() == 1; }));
    EXPECT_EQ(second.last(), "Unchanged");
    settle();
    EXPECT_EQ(first.count(), 2);
}

TEST(AppleNotesSourceTest, AReadOfANoteNoLongerSelectedIsNotShown)
{
    FakeOsascript osascript;
    osascript.hang();
    AppleNotesSource source(note("old"));
    Received received;
    source.startWatching(received.callback());
    ASSERT_TRUE(waitUntil([&] { return osascript.hangingPid() != 0; }));

    source.setConfiguration(note("new"));
    osascript.stopHanging();
    osascript.answer("<div>New note</div>");
    const qint64 pid = osascript.hangingPid();
    osascript.killHanging();
    ASSERT_TRUE(waitUntil([&] { return !AppleNotesSourceProbe::reading(source); }))
        << "stand-in " << pid << (processAlive(pid) ? " still runs" : " has ended") << " after "
        << osascript.runs() << " run(s)";
    settle();
    EXPECT_EQ(received.count(), 0);

    AppleNotesSourceProbe::tick(source);
    ASSERT_TRUE(waitUntil([&] { return received.count() == 1; }));
    EXPECT_EQ(received.last(), "New note");
    EXPECT_TRUE(osascript.lastScript().contains("whose id is \"new\""));
}

TEST(AppleNotesSourceTest, TheSourceManagerReconfiguresARegisteredSource)
{
    TempHome home;
    AppSettings settings;
    SourceManager manager(settings);
    auto source = std::make_shared<AppleNotesSource>();
    manager.sources[SourceType::appleNotes] = source;

    manager.updateAppleNotesConfig(note("p7"));
    EXPECT_EQ(source->configuration(), note("p7"));
    manager.updateAppleNotesConfig(std::nullopt);
    EXPECT_EQ(source->configuration(), std::nullopt);
}
