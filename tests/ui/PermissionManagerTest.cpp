#include "ui/PermissionManager.h"

#include "support/TempHome.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
struct TrustOverride
{
    bool trusted = false;
    int looks = 0;
    TrustOverride()
    {
        PermissionManager::setTrustCheckForTesting([this] {
            ++looks;
            return trusted;
        });
    }
    // Until the poll has looked `count` more times: what it would report by then, it has.
    bool waitForLooks(int count = 3)
    {
        const int target = looks + count;
        return testwait::until([&] { return looks >= target; });
    }
    ~TrustOverride()
    {
        PermissionManager::setTrustCheckForTesting({});
        PermissionManager::setResetToolPathForTesting({});
    }
};
} // namespace

TEST(PermissionManager, EachChangeIsAnnouncedOnceAfterTheFirstLook)
{
    TrustOverride trust;
    PermissionManager manager;
    QSignalSpy spy(&manager, &PermissionManager::permissionStatusDidChange);
    manager.startPolling(0.01);
    ASSERT_TRUE(trust.waitForLooks());
    EXPECT_EQ(spy.count(), 0) << "the state seen at start is no change";

    trust.trusted = true;
    ASSERT_TRUE(testwait::forSignal(spy));
    ASSERT_TRUE(trust.waitForLooks());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<PermissionType>(), PermissionType::accessibility);
    EXPECT_TRUE(spy.at(0).at(1).toBool());

    trust.trusted = false;
    ASSERT_TRUE(testwait::forSignal(spy));
    ASSERT_TRUE(trust.waitForLooks());
    ASSERT_EQ(spy.count(), 2);
    EXPECT_FALSE(spy.at(1).at(1).toBool());
}

TEST(PermissionManager, StartingTwiceLeavesOneTimerAndStopKeepsTheLastState)
{
    TrustOverride trust;
    PermissionManager manager;
    manager.startPolling(1.0);
    manager.startPolling(0.01);
    QCoreApplication::processEvents();
    EXPECT_EQ(manager.findChildren<QTimer *>().size(), 1);
    EXPECT_TRUE(manager.isPolling());
    manager.stopPolling();
    EXPECT_FALSE(manager.isPolling());

    // Stopped: a change is not reported, and nothing looks for one. A poll left running at its
    // last interval would have reported it before a witness polling as often, started after it,
    // does; every look from here on is the witness's.
    QSignalSpy spy(&manager, &PermissionManager::permissionStatusDidChange);
    const int looks = trust.looks;
    PermissionManager witness;
    witness.startPolling(0.01);
    QSignalSpy witnessLooks(witness.findChild<QTimer *>(), &QTimer::timeout);
    QSignalSpy witnessReport(&witness, &PermissionManager::permissionStatusDidChange);
    trust.trusted = true;
    ASSERT_TRUE(testwait::forSignal(witnessReport, 0));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(trust.looks, looks + 1 + witnessLooks.count()) << "one look when it started";
}

TEST(PermissionManager, ResetRunsTheToolOnlyWhenNotTrusted)
{
    TrustOverride trust;
    QTemporaryDir dir;
    const QString marker = dir.filePath("ran");
    const QString tool = dir.filePath("tccutil");
    QFile script(tool);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(marker).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    PermissionManager::setResetToolPathForTesting(tool);

    PermissionManager manager;
    trust.trusted = true;
    manager.resetAndRequestAccessibility();
    EXPECT_FALSE(QFile::exists(marker));

    trust.trusted = false;
    manager.resetAndRequestAccessibility();
    QFile ran(marker);
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    EXPECT_EQ(ran.readAll().trimmed(), QByteArray("reset Accessibility app.cuebrow.Cuebrow"));

    // A missing tool is ignored.
    PermissionManager::setResetToolPathForTesting(dir.filePath("absent"));
    manager.resetAndRequestAccessibility();
}

// The repair asks the installer only where gestures are possible, and always answers in words.
TEST(PermissionManager, TheRepairInstallsOnlyWhereTheSessionAllowsAndSaysWhatHappened)
{
    TrustOverride trust;
    PermissionManager::setResetToolPathForTesting(QStringLiteral("/nonexistent/tccutil"));
    const QString available = QStringLiteral("This session allows Ctrl + scroll and Ctrl + click "
                                             "from every application: they start with the "
                                             "prompter.");
    struct Case
    {
        const char *name;
        bool trusted;
        bool withInstaller;
        QString installerSays;
        QString told;
        int installs;
    };
    const Case cases[] = {
        {"no X11 session", false, true, "installed",
         PermissionManager::notPossibleInThisSessionText(), 0},
        {"X11, the installer answers", true, true, "installed", "installed", 1},
        {"X11, nothing to install yet", true, true, "", available, 1},
        {"X11, no installer", true, false, "", available, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int installs = 0;
        if (c.withInstaller)
            PermissionManager::setGestureInstaller([&] {
                ++installs;
                return c.installerSays;
            });
        trust.trusted = c.trusted;
        PermissionManager manager;
        EXPECT_EQ(manager.resetAndRequestAccessibility(), c.told);
        EXPECT_EQ(installs, c.installs);
        PermissionManager::setGestureInstaller({});
    }
}
