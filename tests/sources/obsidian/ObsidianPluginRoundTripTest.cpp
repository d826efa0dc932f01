#include "sources/obsidian/ObsidianSource.h"

#include "sources/SourceTestSupport.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

// The companion plugin's "Send to Cuebrow", run under Node, followed by the app's own poll.
TEST(ObsidianPluginRoundTrip, SentNoteReachesTheWatchingSourceWithinAboutASecond)
{
#if !defined(CUEBROW_NODE_EXECUTABLE) || !defined(CUEBROW_PLUGIN_SEND_SCRIPT)
    GTEST_SKIP() << "Node is not available to run the plugin";
#else
    // The default data folder, and one named by XDG_DATA_HOME: plugin and app agree on both.
    for (const bool ownDataHome : {false, true}) {
        SCOPED_TRACE(ownDataHome ? "XDG_DATA_HOME set" : "the default data folder");
        TempHome home;
        const QString dataHome = home.path() + QStringLiteral("/elsewhere");
        const ScopedEnv xdg("XDG_DATA_HOME", ownDataHome
                                                 ? std::optional(QFile::encodeName(dataHome))
                                                 : std::nullopt);
        ObsidianSource source;
        Received received;
        source.startWatching(received.callback());
        ASSERT_TRUE(waitUntil([&] { return received.count() == 1; }));
        ASSERT_EQ(received.last(), QString::fromUtf8(ObsidianSource::placeholderText));

        const QString note = QStringLiteral("# Opening\r\n\r\nCaf\u00e9 \U0001F3AC, *line two*\n");
        QProcess node; // inherits HOME and XDG_DATA_HOME, so the plugin writes where the app looks
        node.start(QStringLiteral(CUEBROW_NODE_EXECUTABLE),
                   {QStringLiteral(CUEBROW_PLUGIN_SEND_SCRIPT)});
        ASSERT_TRUE(node.waitForStarted(30000));
        node.write(note.toUtf8());
        node.closeWriteChannel();
        ASSERT_TRUE(node.waitForFinished(60000));
        ASSERT_EQ(node.exitCode(), 0) << node.readAllStandardOutput().toStdString()
                                      << node.readAllStandardError().toStdString();
        const QString written = ownDataHome
                                    ? dataHome + QStringLiteral("/cuebrow/cuebrow-content.md")
                                    : home.dataFolder() + QStringLiteral("/cuebrow-content.md");
        QFile file(written);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << written.toStdString();
        EXPECT_EQ(file.readAll(), note.toUtf8());
        EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/Library")));

        // The next tick comes within a second; the limit only guards against a hang.
        QElapsedTimer sinceWrite;
        sinceWrite.start();
        ASSERT_TRUE(waitUntil([&] { return received.count() == 2; }));
        EXPECT_EQ(received.last(), note);
        RecordProperty(ownDataHome ? "delivery_ms_xdg" : "delivery_ms",
                       static_cast<int>(sinceWrite.elapsed()));
    }
#endif
}
