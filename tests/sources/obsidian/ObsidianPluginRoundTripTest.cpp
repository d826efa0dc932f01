#include "sources/obsidian/ObsidianSource.h"

#include "sources/SourceTestSupport.h"
#include "support/TempHome.h"

#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

// The companion plugin's "Send to Cuebrow", run under Node, followed by the app's own poll.
TEST(ObsidianPluginRoundTrip, SentNoteReachesTheWatchingSourceWithinAboutASecond)
{
#if !defined(CUEBROW_NODE_EXECUTABLE) || !defined(CUEBROW_PLUGIN_SEND_SCRIPT)
    GTEST_SKIP() << "Node is not available to run the plugin";
#else
    TempHome home;
    ObsidianSource source;
    Received received;
    source.startWatching(received.callback());
    ASSERT_TRUE(waitUntil([&] { return received.count() == 1; }));
    ASSERT_EQ(received.last(), QString::fromUtf8(ObsidianSource::placeholderText));

    const QString note = QStringLiteral("# Opening\r\n\r\nCaf\u00e9 \U0001F3AC, *line two*\n");
    QProcess node; // inherits HOME, so the plugin writes into the temporary home
    node.start(QStringLiteral(CUEBROW_NODE_EXECUTABLE),
               {QStringLiteral(CUEBROW_PLUGIN_SEND_SCRIPT)});
    ASSERT_TRUE(node.waitForStarted(30000));
    node.write(note.toUtf8());
    node.closeWriteChannel();
    ASSERT_TRUE(node.waitForFinished(60000));
    ASSERT_EQ(node.exitCode(), 0) << node.readAllStandardOutput().toStdString()
                                  << node.readAllStandardError().toStdString();
    EXPECT_EQ(home.readFile(TempHome::dataFile(QStringLiteral("cuebrow-content.md"))),
              note.toUtf8());

    // The next tick comes within a second; the limit only guards against a hang.
    QElapsedTimer sinceWrite;
    sinceWrite.start();
    ASSERT_TRUE(waitUntil([&] { return received.count() == 2; }));
    EXPECT_EQ(received.last(), note);
    RecordProperty("delivery_ms", static_cast<int>(sinceWrite.elapsed()));
#endif
}
