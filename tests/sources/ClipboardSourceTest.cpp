#include "sources/ClipboardSource.h"

#include "platform/Clipboard.h"
#include "sources/SourceTestSupport.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

const QString storedFile =
    QStringLiteral("Library/Application Support/Cuebrow/clipboard-content.md");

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
    home.writeFile(QStringLiteral("Library/Application Support/Cuebrow"), "a file, not a folder");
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
