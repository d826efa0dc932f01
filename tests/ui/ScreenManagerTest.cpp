#include "ui/ScreenManager.h"
#include "ui/DisplayIdentity.h"
#include "ui/ScreenManagerFakes.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

const ScreenInfo laptopPanel = fakeScreen("eDP-1", {0, 0, 1512, 982}, 11, true);
const ScreenInfo externalMain = fakeScreen("DP-1", {1512, 0, 1920, 1080}, 22, false, true);
const ScreenInfo sideMonitor = fakeScreen("HDMI-1", {-1920, 0, 1920, 1080}, 33);

} // namespace

TEST(ScreenManagerTest, PreferredScreenFallsBackInTheWrittenOrder)
{
    const ScreenInfo anonymousPanel = fakeScreen("eDP-2", {0, 0, 800, 600}, std::nullopt, true);
    const ScreenInfo notMain = fakeScreen("DP-2", {0, 0, 1024, 768}, 44);
    struct Case
    {
        const char *what;
        std::vector<ScreenInfo> screens;
        std::optional<std::uint32_t> pin;
        QString expected; // empty: the default description
    } cases[] = {
        {"laptop with an external main display, no pin",
         {externalMain, laptopPanel},
         std::nullopt,
         "eDP-1"},
        {"pinned display that is neither built-in nor main",
         {externalMain, laptopPanel, sideMonitor},
         33u,
         "HDMI-1"},
        {"pinned display absent", {externalMain, laptopPanel}, 33u, "eDP-1"},
        {"desktop without built-in: the primary, not the first",
         {sideMonitor, externalMain},
         std::nullopt,
         "DP-1"},
        {"pin absent on a desktop", {sideMonitor, externalMain}, 99u, "DP-1"},
        {"a built-in panel without identity is skipped",
         {notMain, anonymousPanel, externalMain},
         std::nullopt,
         "DP-1"},
        {"no built-in and no primary: the first", {notMain, sideMonitor}, std::nullopt, "DP-2"},
        {"no screens at all", {}, 11u, ""},
    };
    for (const Case &c : cases) {
        FakeScreens h(c.screens);
        h.manager->preferredDisplayID = c.pin;
        const ScreenInfo chosen = h.manager->preferredScreen();
        EXPECT_EQ(chosen.name, c.expected) << c.what;
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(chosen.geometry.isNull()) << c.what;
            EXPECT_TRUE(chosen.screen.isNull()) << c.what;
        }
    }
}

TEST(ScreenManagerTest, UnpluggedPinFallsBackAndComesBackWithOneAnnouncementPerChange)
{
    FakeScreens h({externalMain, laptopPanel, sideMonitor});
    h.manager->preferredDisplayID = 33;
    QSignalSpy announced(h.manager.get(), &ScreenManager::screenDidChange);
    EXPECT_EQ(h.manager->preferredScreen().name, "HDMI-1");

    h.screens->list = {externalMain, laptopPanel};
    h.screens->announce();
    EXPECT_EQ(announced.size(), 1);
    EXPECT_EQ(h.manager->preferredScreen().name, "eDP-1");
    EXPECT_EQ(h.manager->preferredDisplayID, 33u) << "the pin survives the unplug";

    h.screens->list = {externalMain, laptopPanel, sideMonitor};
    h.screens->announce();
    EXPECT_EQ(announced.size(), 2);
    EXPECT_EQ(h.manager->preferredScreen().name, "HDMI-1");
}

TEST(ScreenManagerTest, QtScreenSignalsOfOneChangeAreAnnouncedOnce)
{
    QtScreenList list;
    int changes = 0;
    QObject::connect(&list, &ScreenList::changed, [&] { ++changes; });
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);

    // What Qt emits while it handles one reconfiguration from the windowing system; a screen
    // announced again must not double its own announcements.
    emit qApp->screenAdded(screen);
    emit screen->geometryChanged(screen->geometry());
    emit screen->availableGeometryChanged(screen->availableGeometry());
    emit qApp->primaryScreenChanged(screen);
    EXPECT_EQ(changes, 0) << "announced on the next turn of the event loop";
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 1);

    emit screen->availableGeometryChanged(screen->availableGeometry());
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 2);
    emit qApp->primaryScreenChanged(screen);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 3);
}

TEST(ScreenManagerTest, QtScreensAreDescribedWithTheirIdentity)
{
    ScreenManager manager;
    const std::vector<ScreenInfo> screens = manager.screens();
    ASSERT_EQ(screens.size(), static_cast<size_t>(QGuiApplication::screens().size()));
    QScreen *primary = QGuiApplication::primaryScreen();
    const ScreenInfo chosen = manager.preferredScreen();
    EXPECT_EQ(chosen.screen, primary);
    EXPECT_TRUE(chosen.primary);
    EXPECT_EQ(chosen.name, primary->name());
    EXPECT_EQ(chosen.geometry, primary->geometry());
    EXPECT_EQ(chosen.availableGeometry, primary->availableGeometry());
    EXPECT_EQ(chosen.builtin, DisplayIdentity::isBuiltin(primary->name()));
    // The offscreen platform's default screen reports no name at all: it cannot be pinned.
    if (DisplayIdentity::hasIdentity(*primary)) {
        EXPECT_EQ(chosen.displayID, DisplayIdentity::displayID(*primary));
    } else {
        EXPECT_FALSE(chosen.displayID);
    }
}

TEST(DisplayIdentityTest, BuiltinPanelsAreTheInternalConnectors)
{
    for (const char *name : {"eDP-1", "eDP1", "LVDS-1", "LVDS1", "DSI-1"})
        EXPECT_TRUE(DisplayIdentity::isBuiltin(QString::fromLatin1(name))) << name;
    for (const char *name : {"DP-1", "HDMI-A-0", "VGA-1", "DVI-D-0", "XWAYLAND0", "", "offscreen"})
        EXPECT_FALSE(DisplayIdentity::isBuiltin(QString::fromLatin1(name))) << name;
}

TEST(DisplayIdentityTest, IdentifierIsStableAndTellsMonitorsApart)
{
    const auto id = [](const char *name, const char *maker, const char *model, const char *serial) {
        return DisplayIdentity::displayID(QString::fromLatin1(name), QString::fromLatin1(maker),
                                          QString::fromLatin1(model), QString::fromLatin1(serial));
    };
    // The number is stored in config.json as the pinned display, so it must never change for
    // the same monitor: a golden value guards the derivation.
    EXPECT_EQ(id("DP-1", "Dell", "U2720Q", "ABC123"), id("DP-1", "Dell", "U2720Q", "ABC123"));
    EXPECT_EQ(id("DP-1", "Dell", "U2720Q", "ABC123"), 0xc13c2a3bu);
    EXPECT_NE(id("DP-1", "Dell", "U2720Q", "ABC123"), id("DP-1", "Dell", "U2720Q", "ABC124"));
    EXPECT_NE(id("DP-1", "Dell", "U2720Q", ""), id("DP-2", "Dell", "U2720Q", ""));
    EXPECT_NE(id("ab", "c", "", ""), id("a", "bc", "", ""));
    EXPECT_NE(id("", "", "", ""), 0u);
}

// Real QScreens with connector names come only from the offscreen platform's screen file, which
// is read at start-up: the test runs itself again in a child process with that file.
TEST(ScreenManagerTest, BuiltinPanelIsChosenAmongRealScreens)
{
    if (qEnvironmentVariableIsSet("CUEBROW_SCREEN_CHILD")) {
        ScreenManager manager;
        ASSERT_EQ(manager.screens().size(), 2u);
        const ScreenInfo chosen = manager.preferredScreen();
        EXPECT_EQ(chosen.name, "eDP-1");
        EXPECT_TRUE(chosen.builtin);
        ASSERT_TRUE(chosen.displayID);
        EXPECT_EQ(chosen.geometry, QRect(0, 0, 1512, 982));

        for (const ScreenInfo &screen : manager.screens()) {
            if (screen.name == "DP-1")
                manager.preferredDisplayID = screen.displayID;
        }
        EXPECT_EQ(manager.preferredScreen().geometry, QRect(1512, 0, 1920, 1080));
        return;
    }

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("screens.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"screens":[
        {"name":"DP-1","x":1512,"y":0,"width":1920,"height":1080,"logicalDpi":96,"dpr":1},
        {"name":"eDP-1","x":0,"y":0,"width":1512,"height":982,"logicalDpi":96,"dpr":1}]})");
    file.close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUEBROW_SCREEN_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               QStringLiteral("offscreen:configfile=") + file.fileName());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=ScreenManagerTest.BuiltinPanelIsChosenAmongRealScreens")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
}
