#include "sources/clipboard/ClipboardSource.h"
#include "sources/clipboard/ClipboardStore.h"

#include "platform/Clipboard.h"
#include "sources/SourceTestSupport.h"
#include "sources/TextFile.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <future>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString storedFile = TempHome::dataFile(QStringLiteral("clipboard-content.md"));

class FakeClipboard final : public Clipboard
{
public:
    std::optional<QString> plainText() const override { return text; }
    std::optional<QString> text;
};

class ClipboardSourceTest : public testing::Test
{
protected:
    TempHome home;
    FakeClipboard clipboard;
};

} // namespace

TEST_F(ClipboardSourceTest, PasteThatGivesNoTextChangesNothing)
{
    const struct
    {
        const char *name;
        std::optional<QString> clipboard;
    } cases[] = {{"no plain text (an image)", std::nullopt}, {"empty text", QString()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        home.writeFile(storedFile, "Earlier script");
        ClipboardSource source(&clipboard);
        Received received;
        source.startWatching(received.callback());
        clipboard.text = c.clipboard;

        EXPECT_FALSE(source.pasteFromClipboard().has_value());
        EXPECT_EQ(source.currentContent(), "Earlier script");
        EXPECT_EQ(home.readFile(storedFile), "Earlier script");
        EXPECT_EQ(*received.texts, QStringList{"Earlier script"});
    }
}

TEST_F(ClipboardSourceTest, PastedTextIsKeptDeliveredAndStoredExactly)
{
    const QString texts[] = {
        QStringLiteral("   "),
        QStringLiteral("\n\n"),
        QStringLiteral("\uFEFF# Script\r\n\r\n  Caf\u00e9 \U0001F3AC  \n"),
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        ClipboardSource source(&clipboard);
        Received received;
        source.startWatching(received.callback());
        clipboard.text = text;

        EXPECT_EQ(source.pasteFromClipboard(), text);
        EXPECT_EQ(source.currentContent(), text);
        EXPECT_EQ(received.last(), text);
        ClipboardStore::instance().waitUntilStored();
        EXPECT_EQ(home.readFile(storedFile), text.toUtf8());
    }
}

TEST_F(ClipboardSourceTest, PasteWhileNotWatchingStoresButDeliversNothing)
{
    ClipboardSource source(&clipboard);
    Received received;
    source.startWatching(received.callback());
    source.stopWatching();
    source.stopWatching();
    clipboard.text = QStringLiteral("Quiet paste");

    EXPECT_EQ(source.pasteFromClipboard(), "Quiet paste");
    EXPECT_EQ(source.currentContent(), "Quiet paste");
    ClipboardStore::instance().waitUntilStored();
    EXPECT_EQ(home.readFile(storedFile), "Quiet paste");
    EXPECT_EQ(*received.texts, QStringList{"PLACEHOLDER"});
}

TEST_F(ClipboardSourceTest, StartWatchingDeliversTheStoredScriptOrThePlaceholderAtOnce)
{
    const struct
    {
        const char *name;
        std::function<void(const TempHome &)> arrange;
        QString expected;
    } cases[] = {
        {"no file", [](const TempHome &) {}, "PLACEHOLDER"},
        {"empty file", [](const TempHome &h) { h.writeFile(storedFile, ""); }, "PLACEHOLDER"},
        {"invalid UTF-8", [](const TempHome &h) { h.writeFile(storedFile, "\xff\xfe bad"); },
         "PLACEHOLDER"},
        {"a folder", [](const TempHome &h) { QDir().mkpath(h.path() + '/' + storedFile); },
         "PLACEHOLDER"},
        {"blanks", [](const TempHome &h) { h.writeFile(storedFile, " \n "); }, " \n "},
        {"script", [](const TempHome &h) { h.writeFile(storedFile, "Stored"); }, "Stored"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempHome caseHome;
        c.arrange(caseHome);
        ClipboardSource source(&clipboard);
        Received received;
        source.startWatching(received.callback()); // synchronous: no event loop needed
        EXPECT_EQ(*received.texts, QStringList{c.expected});
        EXPECT_EQ(source.currentContent(), c.expected == "PLACEHOLDER" ? QString() : c.expected);
    }
}

TEST_F(ClipboardSourceTest, PastedScriptComesBackAfterARestartByteForByte)
{
    const QString text = QStringLiteral("Line one\r\nLine two\t\u00e9\U0001F600\n");
    {
        ClipboardSource before(&clipboard);
        clipboard.text = text;
        ASSERT_EQ(before.pasteFromClipboard(), text);
    }
    ClipboardSource after(&clipboard);
    Received received;
    after.startWatching(received.callback());
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.last().toUtf8(), text.toUtf8());
    EXPECT_EQ(after.currentContent(), text);
}

TEST_F(ClipboardSourceTest, FailedStoreKeepsThePasteInUse)
{
    home.writeFile(QStringLiteral(".local/share/cuebrow"), "a file, not a folder");
    ClipboardSource source(&clipboard);
    Received received;
    source.startWatching(received.callback());
    clipboard.text = QStringLiteral("Only in memory");

    EXPECT_EQ(source.pasteFromClipboard(), "Only in memory");
    EXPECT_EQ(source.currentContent(), "Only in memory");
    EXPECT_EQ(*received.texts, (QStringList{"PLACEHOLDER", "Only in memory"}));
}

TEST_F(ClipboardSourceTest, WatchingAgainReplacesTheCallback)
{
    ClipboardSource source(&clipboard);
    Received first;
    Received second;
    source.startWatching(first.callback());
    source.startWatching(second.callback());
    clipboard.text = QStringLiteral("New");
    source.pasteFromClipboard();
    EXPECT_EQ(*first.texts, QStringList{"PLACEHOLDER"});
    EXPECT_EQ(*second.texts, (QStringList{"PLACEHOLDER", "New"}));
}

TEST_F(ClipboardSourceTest, WatchingWithoutACallbackStillLoadsTheScript)
{
    home.writeFile(storedFile, "Stored");
    ClipboardSource source(&clipboard);
    source.startWatching(nullptr);
    EXPECT_EQ(source.currentContent(), "Stored");
    clipboard.text = QStringLiteral("Pasted");
    EXPECT_EQ(source.pasteFromClipboard(), "Pasted");
}

TEST_F(ClipboardSourceTest, DefaultClipboardIsTheInstalledOne)
{
    Clipboard::setForTesting(&clipboard);
    clipboard.text = QStringLiteral("From the installed clipboard");
    ClipboardSource source;
    EXPECT_EQ(source.pasteFromClipboard(), "From the installed clipboard");
    Clipboard::setForTesting(nullptr);
}

// A stored script that cannot be used leaves the placeholder, as before, but says why, once for
// as long as it lasts, and the file stays as it was for the user to recover.
TEST_F(ClipboardSourceTest, StoredScriptThatCannotBeReadIsToldOnceAndKept)
{
    const QString path = home.path() + '/' + storedFile;
    const struct
    {
        const char *name;
        std::function<void()> arrange;
        const char *why;
    } cases[] = {
        {"not UTF-8", [&] { home.writeFile(storedFile, "Caf\xe9 \xff"); }, "not valid UTF-8"},
        {"a pipe",
         [&] {
             QDir().mkpath(QFileInfo(path).path());
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         },
         "Not a regular file"},
        {"larger than any script (sparse)",
         [&] {
             home.writeFile(storedFile, "");
             ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), maxScriptBytes + 1), 0);
         },
         "larger than 256 MiB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        c.arrange();
        struct stat before
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);

        testing::internal::CaptureStdout();
        ClipboardSource source(&clipboard);
        Received received;
        for (int start = 0; start < 2; ++start) {
            source.startWatching(received.callback());
            ASSERT_TRUE(waitUntil([&] { return received.count() == start + 1; }));
            source.stopWatching();
        }
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(*received.texts, (QStringList{"PLACEHOLDER", "PLACEHOLDER"}));
        const std::string line = "⚠️ The stored script could not be read";
        ASSERT_NE(output.find(line), std::string::npos) << output;
        EXPECT_EQ(output.find(line), output.rfind(line)) << "told once: " << output;
        EXPECT_NE(output.find(c.why), std::string::npos) << output;

        struct stat after
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file is kept";
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_mode, before.st_mode);
        QFile::remove(path);
    }
}

// A stored script of many megabytes is read away from the caller's thread and arrives later;
// a paste made meanwhile is newer and is not replaced by it.
TEST_F(ClipboardSourceTest, LargeStoredScriptArrivesLaterAndNeverOverAPaste)
{
    const QByteArray script =
        QByteArray("Long script. ").repeated(ClipboardSource::readAtOnceBytes / 10);
    home.writeFile(storedFile, script);
    {
        ClipboardSource source(&clipboard);
        Received received;
        source.startWatching(received.callback());
        EXPECT_EQ(received.count(), 0) << "the start does not wait for the read";
        ASSERT_TRUE(waitUntil([&] { return received.count() == 1; }));
        EXPECT_EQ(received.last().toUtf8(), script);
        EXPECT_EQ(source.currentContent().size(), script.size());
    }
    ClipboardSource source(&clipboard);
    Received received;
    source.startWatching(received.callback());
    clipboard.text = QStringLiteral("Pasted while reading");
    ASSERT_EQ(source.pasteFromClipboard(), clipboard.text);
    // The background read ends and is dropped: waited for through the pool it ran on.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
    settle();
    EXPECT_EQ(*received.texts, QStringList{"Pasted while reading"});
    EXPECT_EQ(source.currentContent(), "Pasted while reading");
}

// A paste is on screen while its text is still being written: the store waits here on its own
// thread, and the pastes made meanwhile are shown at once. Only the newest of those is written
// after it, and a restart (or a new start) meanwhile finds the newest paste, not the old file.
TEST_F(ClipboardSourceTest, PasteIsShownBeforeItIsStoredAndTheNewestIsStoredLast)
{
    home.writeFile(storedFile, "Yesterday's script");
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> holding;
    QStringList written;
    std::mutex mutex;
    bool first = true;
    ClipboardStore::instance().setBeforeWriteForTesting([&](const QString &text) {
        bool held = false;
        {
            const std::lock_guard lock(mutex);
            written << text;
            held = std::exchange(first, false);
        }
        if (held) {
            holding.set_value();
            released.wait();
        }
    });
    {
        ClipboardSource source(&clipboard);
        Received received;
        source.startWatching(received.callback());
        for (const char *text : {"First", "Second", "Third"}) {
            clipboard.text = QString::fromLatin1(text);
            EXPECT_EQ(source.pasteFromClipboard(), clipboard.text);
            if (QLatin1String(text) == QLatin1String("First"))
                holding.get_future().wait();
        }
        EXPECT_EQ(*received.texts, (QStringList{"Yesterday's script", "First", "Second", "Third"}));
        EXPECT_EQ(home.readFile(storedFile), "Yesterday's script") << "the first is still held";

        ClipboardSource restarted(&clipboard);
        Received again;
        restarted.startWatching(again.callback());
        EXPECT_EQ(*again.texts, QStringList{"Third"});
        EXPECT_EQ(restarted.readContent().text(), "Third");
        release.set_value();
    }
    // The source waited for its store when it went.
    EXPECT_EQ(home.readFile(storedFile), "Third");
    ClipboardStore::instance().setBeforeWriteForTesting(nullptr);
    const std::lock_guard lock(mutex);
    EXPECT_EQ(written, (QStringList{"First", "Third"}));
}

// Whoever reads the file while pastes are stored finds one whole text, never a mix.
TEST_F(ClipboardSourceTest, StoredScriptIsNeverTornByTheStoresBehindIt)
{
    ClipboardSource source(&clipboard);
    QList<QByteArray> texts;
    for (char c : {'a', 'b', 'c', 'd', 'e', 'f'})
        texts << QByteArray(256 * 1024 + c, c);
    std::atomic<bool> done = false;
    std::atomic<int> reads = 0;
    QList<QByteArray> torn;
    std::thread reader([&] {
        const QString path = home.path() + '/' + storedFile;
        while (!done) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            ++reads;
            if (!texts.contains(bytes))
                torn << bytes.left(16);
        }
    });
    for (int round = 0; round < 20; ++round) {
        clipboard.text = QString::fromLatin1(texts[round % texts.size()]);
        ASSERT_EQ(source.pasteFromClipboard(), clipboard.text);
    }
    ClipboardStore::instance().waitUntilStored();
    done = true;
    reader.join();
    EXPECT_TRUE(torn.isEmpty()) << torn.size() << " of " << reads << " reads were torn";
    EXPECT_EQ(home.readFile(storedFile), texts[19 % texts.size()]);
}
