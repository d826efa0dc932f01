#include "sources/applenotes/AppleNotesSource.h"

#include "platform/UrlOpener.h"
#include "settings/AppSettings.h"
#include "sources/applenotes/AppleNotesTestSupport.h"
#include "sources/SourceManager.h"
#include "sources/SourceTestSupport.h"
#include "support/TempHome.h"

#include <QFile>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

AppleNotesConfiguration note(const QString &id)
{
    return {id, QStringLiteral("Talk")};
}

const QString permissionMessage = QString::fromUtf8(AppleNotesSource::permissionMessage);
const QString noNoteMessage = QString::fromUtf8(AppleNotesSource::noNoteMessage);

} // namespace

TEST(AppleNotesSourceTest, RunsTheScriptForTheSelectedOrTheMostRecentNote)
{
    FakeOsascript osascript;
    osascript.answer("<div><b>Hello</b></div>\n\n");

    AppleNotesSource recent;
    const ContentReadResult result = recent.readContent();
    ASSERT_TRUE(result.ok()) << result.errorDescription().toStdString();
    EXPECT_EQ(result.text(), "**Hello**");
    EXPECT_EQ(osascript.lastFirstArgument(), "-e");
    EXPECT_EQ(osascript.lastScript(), "tell application \"Notes\"\n"
                                      "    set allNotes to every note\n"
                                      "    if (count of allNotes) > 0 then\n"
                                      "        set recentNote to last item of allNotes\n"
                                      "        return body of recentNote\n"
                                      "    else\n"
                                      "        return \"\"\n"
                                      "    end if\n"
                                      "end tell");

    AppleNotesSource selected(note("x-coredata://A1/ICNote/p12"));
    ASSERT_TRUE(selected.readContent().ok());
    EXPECT_EQ(osascript.lastScript(),
              "tell application \"Notes\"\n"
              "    set targetNote to first note whose id is \"x-coredata://A1/ICNote/p12\"\n"
              "    return body of targetNote\n"
              "end tell");

    // Another note takes effect with the next read; none again means the most recent one.
    selected.setConfiguration(note("p13"));
    ASSERT_TRUE(selected.readContent().ok());
    EXPECT_TRUE(osascript.lastScript().contains("whose id is \"p13\""));
    selected.setConfiguration(std::nullopt);
    ASSERT_TRUE(selected.readContent().ok());
    EXPECT_EQ(osascript.lastScript(), AppleNotesSource::mostRecentNoteScript());

    ASSERT_TRUE(AppleNotesSource::listNotes().ok());
    EXPECT_EQ(osascript.lastScript(),
              "tell application \"Notes\"\n"
              "    set output to \"\"\n"
              "    repeat with n in every note\n"
              "        set output to output & (id of n) & tab & (name of n) & linefeed\n"
              "    end repeat\n"
              "    return output\n"
              "end tell");
}

TEST(AppleNotesSourceTest, AnIdReachesTheScriptAsOneLiteralThatStandsForExactlyIt)
{
    FakeOsascript osascript;
    osascript.answer("<div>x</div>");
    const QString prefix = QStringLiteral("    set targetNote to first note whose id is ");
    const char *ids[] = {
        "plain",
        "say \"hi\"",
        R"(back\slash)",
        R"(ends with a backslash\)",
        R"(\" & (do shell script "touch /tmp/pwned") & ")",
        "two\nlines",
        "",
    };
    for (const char *rawId : ids) {
        const QString id = QString::fromUtf8(rawId);
        SCOPED_TRACE(rawId);
        AppleNotesSource source(note(id));
        ASSERT_TRUE(source.readContent().ok());

        // The program the stand-in received, as it arrived.
        const QString script = osascript.lastScript();
        ASSERT_TRUE(script.startsWith("tell application \"Notes\"\n" + prefix));
        ASSERT_TRUE(script.endsWith("\n    return body of targetNote\nend tell"));
        const QString literalAndRest = script.mid(script.indexOf(prefix) + prefix.size());
        const auto literal = readLiteral(literalAndRest);
        ASSERT_TRUE(literal);
        EXPECT_EQ(literal->first, id);
        // Nothing of the id is left outside the literal to run as a statement.
        EXPECT_EQ(literal->second, "\n    return body of targetNote\nend tell");
    }
}

TEST(AppleNotesSourceTest, ReadsABodyFarLargerThanAPipeWhileTheScriptAlsoWritesErrors)
{
    FakeOsascript osascript;
    QByteArray body;
    QStringList lines;
    for (int i = 0; body.size() < 500 * 1024; ++i) {
        const QByteArray line = "line " + QByteArray::number(i) + " of a long talk, with images";
        body += "<div>" + line + "</div>\n";
        lines.append(QString::fromUtf8(line));
    }
    // Warnings on standard error, also more than a pipe holds, must not stall the run either.
    osascript.answer(body, QByteArray(300 * 1024, 'w'), 0);

    AppleNotesSource source(note("p1"));
    const ContentReadResult result = source.readContent();
    ASSERT_TRUE(result.ok()) << result.errorDescription().toStdString();
    EXPECT_EQ(result.text(), lines.join("\n\n"));
}

TEST(AppleNotesSourceTest, FailedRunsBecomeTheErrorsAndMessagesOfTheSource)
{
    const QString permission = permissionMessage;
    const struct
    {
        const char *name;
        QByteArray out;
        QByteArray err;
        int status;
        ContentSourceError error;
        QString message;
    } cases[] = {
        {"Automation refused", "",
         "execution error: Not authorized to send Apple events to Notes. (-1743)", 1,
         ContentSourceError::permissionDenied(), permission},
        {"not allowed", "", "Notes got an error: not allowed to send keystrokes", 1,
         ContentSourceError::permissionDenied(), permission},
        {"assistive access", "", "osascript is not allowed assistive access", 1,
         ContentSourceError::permissionDenied(), permission},
        {"markers are case-sensitive", "", "Not Allowed", 1,
         ContentSourceError::scriptError("Not Allowed"), "Apple Notes: Script error: Not Allowed"},
        {"note deleted", "", "  execution error: Can't get note id \"p9\". (-1728)\n", 1,
         ContentSourceError::scriptError("execution error: Can't get note id \"p9\". (-1728)"),
         "Apple Notes: Script error: execution error: Can't get note id \"p9\". (-1728)"},
        {"silent failure", "<div>partial</div>", "", 2,
         ContentSourceError::scriptError("Script failed"),
         "Apple Notes: Script error: Script failed"},
        {"error text that is not UTF-8", "", "bad \xff\xfe", 1,
         ContentSourceError::scriptError("Script failed"),
         "Apple Notes: Script error: Script failed"},
        {"empty body", "", "", 0, ContentSourceError::noContent(), noNoteMessage},
        {"blank body", " \n\t\n", "-1743", 0, ContentSourceError::noContent(), noNoteMessage},
        {"body that is not UTF-8", "<div>caf\xe9</div>", "", 0, ContentSourceError::noContent(),
         noNoteMessage},
    };
    FakeOsascript osascript;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        osascript.answer(c.out, c.err, c.status);
        AppleNotesSource source(note("p9"));
        const ContentReadResult result = source.readContent();
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.sourceError(), c.error);
        EXPECT_EQ(AppleNotesSource::messageFor(*result.sourceError()), c.message);
        if (c.status != 0) {
            // The note list shares the mapping of failed runs.
            EXPECT_EQ(AppleNotesSource::listNotes().error, c.error);
        }
    }
}

TEST(AppleNotesSourceTest, WithoutOsascriptEveryReadIsAScriptError)
{
    EXPECT_EQ(AppleNotesSource::osascriptPath(), "/usr/bin/osascript");
    const QTemporaryDir dir;
    AppleNotesSource::setOsascriptPathForTesting(dir.filePath("no-such-osascript"));
    AppleNotesSource source;
    const ContentReadResult result = source.readContent();
    const AppleNotesSource::NoteListResult list = AppleNotesSource::listNotes();
    AppleNotesSource::setOsascriptPathForTesting(QString());

    ASSERT_FALSE(result.ok());
    ASSERT_EQ(result.sourceError()->kind(), ContentSourceError::Kind::scriptError);
    // The start failure's own description, not the generic one.
    EXPECT_FALSE(result.sourceError()->payload().isEmpty());
    EXPECT_NE(result.sourceError()->payload(), "Script failed");
    EXPECT_TRUE(AppleNotesSource::messageFor(*result.sourceError())
                    .startsWith("Apple Notes: Script error: "));
    ASSERT_FALSE(list.ok());
    EXPECT_EQ(list.error->kind(), ContentSourceError::Kind::scriptError);
}

TEST(AppleNotesSourceTest, ListsNotesLineByLine)
{
    FakeOsascript osascript;
    osascript.answer("x-coredata://A/ICNote/p1\tKeynote\n"
                     "a line without a tab\n"
                     "\tno id\n"
                     " \t blank id\n"
                     "x-coredata://A/ICNote/p2\t\n"
                     "  x-coredata://A/ICNote/p3 \t  Spaced \u00a0name \tmore\tparts\n"
                     "\n"
                     "x-coredata://A/ICNote/p4\tLast line\r\n");
    using Entry = AppleNotesSource::NoteListEntry;
    const std::vector<Entry> expected{
        {"x-coredata://A/ICNote/p1", "Keynote"},
        {"x-coredata://A/ICNote/p2", ""},
        {"x-coredata://A/ICNote/p3", "Spaced \u00a0name"},
        {"x-coredata://A/ICNote/p4", "Last line"},
    };

    const AppleNotesSource::NoteListResult list = AppleNotesSource::listNotes();
    ASSERT_TRUE(list.ok()) << list.error->errorDescription().toStdString();
    EXPECT_EQ(list.notes, expected);

    // The settings window's way: off the main thread, the same answer.
    QFuture<AppleNotesSource::NoteListResult> future = AppleNotesSource::listNotesAsync();
    future.waitForFinished();
    EXPECT_EQ(future.result().notes, expected);

    osascript.answer("\n");
    const AppleNotesSource::NoteListResult none = AppleNotesSource::listNotes();
    EXPECT_TRUE(none.ok());
    EXPECT_TRUE(none.notes.empty());
}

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

TEST(AppleNotesSourceTest, OpensTheAutomationListOfThePrivacySettings)
{
    std::vector<QUrl> opened;
    UrlOpener::setForTesting([&](const QUrl &url) {
        opened.push_back(url);
        return false;
    });
    AppleNotesSource::openAutomationPreferences();
    UrlOpener::setForTesting(nullptr);

    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].scheme(), "x-apple.systempreferences");
    EXPECT_TRUE(opened[0].host().isEmpty());
    EXPECT_EQ(opened[0].path(), "com.apple.preference.security");
    EXPECT_EQ(opened[0].query(), "Privacy_Automation");
}
