#include "sources/obsidian/ObsidianSource.h"

#include "sources/SourceTestSupport.h"
#include "sources/TextFile.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QString contentFile = TempHome::dataFile(QStringLiteral("cuebrow-content.md"));
const QString placeholder = QString::fromUtf8(ObsidianSource::placeholderText);

// The ways the content file can be missing or unusable.
enum class BadFile { missing, directory, symlinkLoop, invalidUtf8, fifo };

void makeBad(const TempHome &home, BadFile kind)
{
    const QString path = home.path() + QLatin1Char('/') + contentFile;
    QFile::remove(path);
    QDir(path).removeRecursively();
    QDir().mkpath(QFileInfo(path).path());
    switch (kind) {
    case BadFile::missing:
        break;
    case BadFile::directory:
        QDir().mkpath(path);
        break;
    case BadFile::symlinkLoop:
        QFile::link(path, path);
        break;
    case BadFile::invalidUtf8:
        home.writeFile(contentFile, QByteArray("caf\xe9 \xff\xfe"));
        break;
    case BadFile::fifo:
        ::mkfifo(QFile::encodeName(path).constData(), 0600);
        break;
    }
}

const struct BadCase
{
    const char *name;
    BadFile kind;
} badFiles[] = {
    {"missing", BadFile::missing},          {"directory", BadFile::directory},
    {"symlink loop", BadFile::symlinkLoop}, {"invalid UTF-8", BadFile::invalidUtf8},
    {"named pipe", BadFile::fifo},
};

class ObsidianSourceTest : public testing::Test
{
protected:
    void writeContent(const QByteArray &bytes) const { home.writeFile(contentFile, bytes); }

    // One tick, waited out: afterwards any delivery it makes has been made.
    static void tickAndWait(ObsidianSource &source)
    {
        ObsidianSourceProbe::tick(source);
        ASSERT_TRUE(waitUntil([&] { return !ObsidianSourceProbe::pollInFlight(source); }));
        settle();
    }

    TempHome home;
};

} // namespace

TEST_F(ObsidianSourceTest, ContentFileFollowsHome)
{
    EXPECT_EQ(ObsidianSource::notchFilePath(), home.path() + QLatin1Char('/') + contentFile);
}

TEST_F(ObsidianSourceTest, ReadContentPassesTheFileOnUnchanged)
{
    const QByteArray bytes = "\xEF\xBB\xBF# Title\r\n\r\nSpa\xC3\xA7"
                             "e  \xF0\x9F\x8E\xAC\n\n";
    writeContent(bytes);
    const ContentReadResult result = ObsidianSource().readContent();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.text().toUtf8(), bytes);
}

TEST_F(ObsidianSourceTest, ReadContentFailures)
{
    for (const BadCase &c : badFiles) {
        SCOPED_TRACE(c.name);
        makeBad(home, c.kind);
        const ContentReadResult result = ObsidianSource().readContent();
        ASSERT_FALSE(result.ok());
        EXPECT_FALSE(result.errorDescription().isEmpty());
        // Only a missing file is the source's own error; the rest are the platform's.
        if (c.kind == BadFile::missing)
            EXPECT_EQ(result.sourceError(), ContentSourceError::noContent());
        else
            EXPECT_FALSE(result.sourceError().has_value())
                << result.errorDescription().toStdString();
    }
}

TEST_F(ObsidianSourceTest, UnusableFileAtTheStartShowsThePlaceholderOnceAndLaterTicksStayQuiet)
{
    for (const BadCase &c : badFiles) {
        SCOPED_TRACE(c.name);
        makeBad(home, c.kind);
        ObsidianSource source;
        Received received;
        source.startWatching(received.callback());
        ASSERT_TRUE(waitUntil([&] { return received.count() > 0; }));
        tickAndWait(source);
        EXPECT_EQ(*received.texts, QStringList{placeholder});
        EXPECT_EQ(source.lastContent(), placeholder);
    }
}

TEST_F(ObsidianSourceTest, FirstTextIsDeliveredEvenWhenEmptyAndOnlyOnce)
{
    for (const QByteArray &bytes : {QByteArray(), QByteArray("# Script\n")}) {
        SCOPED_TRACE(bytes.toStdString());
        writeContent(bytes);
        ObsidianSource source;
        Received received;
        source.startWatching(received.callback());
        ASSERT_TRUE(waitUntil([&] { return received.count() > 0; }));
        tickAndWait(source);
        tickAndWait(source);
        EXPECT_EQ(*received.texts, QStringList{QString::fromUtf8(bytes)});
    }
}

TEST_F(ObsidianSourceTest, PollingDeliversOnlyChangedText)
{
    ObsidianSource source;
    Received received;
    source.startWatching(received.callback());
    ASSERT_TRUE(waitUntil([&] { return received.count() == 1; }));
    EXPECT_EQ(received.last(), placeholder);

    writeContent("First");
    tickAndWait(source);
    EXPECT_EQ(received.last(), "First");

    writeContent("First"); // identical rewrite
    tickAndWait(source);
    writeContent("Second");
    tickAndWait(source);
    EXPECT_EQ(*received.texts, (QStringList{placeholder, "First", "Second"}));
}

TEST_F(ObsidianSourceTest, FileThatBreaksWhilePollingLeavesTheLastText)
{
    for (const BadCase &c : badFiles) {
        SCOPED_TRACE(c.name);
        makeBad(home, BadFile::missing);
        writeContent("Shown");
        ObsidianSource source;
        Received received;
        source.startWatching(received.callback());
        ASSERT_TRUE(waitUntil([&] { return received.count() == 1; }));

        makeBad(home, c.kind);
        tickAndWait(source);
        EXPECT_EQ(*received.texts, QStringList{"Shown"});
        EXPECT_EQ(source.lastContent(), "Shown");
        EXPECT_TRUE(source.isWatching());
    }
}

TEST_F(ObsidianSourceTest, TimerPicksUpTheFileTheNextSecond)
{
    ObsidianSource source;
    Received received;
    source.startWatching(received.callback());
    ASSERT_TRUE(waitUntil([&] { return received.count() == 1; }));
    writeContent("Sent from the note");
    // One tick a second; the wait allows for a slow, shared machine.
    EXPECT_TRUE(waitUntil([&] { return received.count() == 2; }));
    EXPECT_EQ(received.last(), "Sent from the note");
}

TEST_F(ObsidianSourceTest, RestartDeliversTheSameTextAgainToTheNewCallbackOnly)
{
    writeContent("Script");
    ObsidianSource source;
    Received first;
    Received second;
    source.startWatching(first.callback());
    ASSERT_TRUE(waitUntil([&] { return first.count() == 1; }));

    source.stopWatching();
    EXPECT_FALSE(source.isWatching());
    EXPECT_EQ(source.lastContent(), "Script");
    source.stopWatching(); // idle: nothing changes
    EXPECT_EQ(source.lastContent(), "Script");

    source.startWatching(second.callback());
    ASSERT_TRUE(waitUntil([&] { return second.count() == 1; }));
    writeContent("Changed");
    tickAndWait(source);
    EXPECT_EQ(*first.texts, QStringList{"Script"});
    EXPECT_EQ(*second.texts, (QStringList{"Script", "Changed"}));
}

TEST_F(ObsidianSourceTest, CallbackMayStopOrRestartTheSource)
{
    writeContent("Script");
    ObsidianSource source;
    Received after;
    int calls = 0;
    source.startWatching([&](const QString &) {
        ++calls;
        source.startWatching(after.callback());
    });
    ASSERT_TRUE(waitUntil([&] { return after.count() == 1; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(after.last(), "Script");

    source.startWatching([&](const QString &) { source.stopWatching(); });
    ASSERT_TRUE(waitUntil([&] { return !source.isWatching(); }));
}

// --- Hostile content files

TEST_F(ObsidianSourceTest, FiftyMegabyteFileIsDeliveredOnceAndWhole)
{
    QByteArray bytes;
    bytes.reserve(50 * 1024 * 1024);
    const QByteArray line = "A line of a very long script, repeated until it is fifty megabytes.\n";
    while (bytes.size() + line.size() <= 50 * 1024 * 1024)
        bytes += line;
    writeContent(bytes);

    ObsidianSource source;
    Received received;
    source.startWatching(received.callback());
    ASSERT_TRUE(waitUntil([&] { return received.count() == 1; }));
    tickAndWait(source);
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.last().size(), bytes.size());
}

TEST_F(ObsidianSourceTest, FileRewrittenDuringReadsEndsWithItsFinalText)
{
    writeContent("Start");
    ObsidianSource source;
    Received received;
    source.startWatching(received.callback());
    ASSERT_TRUE(waitUntil([&] { return received.count() == 1; }));

    // Rewritten in place, not atomically: reads may see a truncated or half-written file.
    const QString path = ObsidianSource::notchFilePath();
    std::atomic<bool> stop = false;
    std::thread writer([&] {
        const QByteArray texts[] = {QByteArray(200000, 'a'), QByteArray("short \xC3\xA9\xC3\xA9")};
        for (int i = 0; !stop; ++i) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(texts[i % 2]);
        }
    });
    for (int i = 0; i < 20; ++i)
        tickAndWait(source);
    stop = true;
    writer.join();

    writeContent("Final");
    tickAndWait(source);
    EXPECT_EQ(received.last(), "Final");
    EXPECT_TRUE(source.isWatching());
}

namespace {

// Sets the file's modification time `secondsAgo` seconds back (its change time becomes now).
void setModified(const QString &path, int secondsAgo)
{
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    const timespec times[2] = {now, {now.tv_sec - secondsAgo, now.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

} // namespace

TEST_F(ObsidianSourceTest, PollSkipsTheReadWhileTheFileIsUnchangedAndComparesWhenItChanges)
{
    const QString path = ObsidianSource::notchFilePath();
    const auto counted = [](std::atomic<int> &reads) {
        return [&reads] {
            ++reads;
            return readUtf8File(ObsidianSource::notchFilePath());
        };
    };
    const ObsidianSource::Stamper stamper = [] {
        return ObsidianSource::fileStamp(ObsidianSource::notchFilePath());
    };

    const struct
    {
        const char *name;
        std::function<void()> change; // runs on a settled file holding "# Start\n"
        bool read, delivered;
        // Written just now: it may change again unseen within its clock tick, so it is read on
        // every tick until it settles.
        bool fresh;
    } cases[] = {
        {"untouched", [] {}, false, false, false},
        {"same size, old time put back",
         [&] {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.write("# Stop!\n");
             file.close();
             setModified(path, 3600);
         },
         true, true, false},
        {"replaced by another file of the same size and time",
         [&] {
             QSaveFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("# Other\n");
             ASSERT_TRUE(file.commit());
             setModified(path, 3600);
         },
         true, true, false},
        {"touched, same text", [&] { setModified(path, 1800); }, true, false, false},
        {"grown", [&] { writeContent("# Start\nmore\n"); }, true, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeContent("# Start\n");
        setModified(path, 3600);
        std::atomic<int> reads{0};
        ObsidianSource source(counted(reads), stamper);
        Received received;
        source.startWatching(received.callback());
        ObsidianSourceProbe::holdTimer(source);
        ASSERT_TRUE(waitUntil([&] { return received.count() == 1; }));
        tickAndWait(source);
        tickAndWait(source);
        EXPECT_EQ(reads, 1) << "an unchanged, settled file is not read again";

        c.change();
        tickAndWait(source);
        EXPECT_EQ(reads, c.read ? 2 : 1);
        EXPECT_EQ(received.count(), c.delivered ? 2 : 1);
        EXPECT_EQ(received.last(), readUtf8File(path).text());

        // Then quiet again, or read once more while fresh, with nothing new delivered.
        const int before = reads;
        tickAndWait(source);
        EXPECT_EQ(reads, before + (c.fresh ? 1 : 0));
        EXPECT_EQ(received.count(), c.delivered ? 2 : 1);
    }
}
