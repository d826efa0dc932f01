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

    // Stopped: a change is not reported, and nothing looks for one.
    QSignalSpy spy(&manager, &PermissionManager::permissionStatusDidChange);
    trust.trusted = true;
    const int looks = trust.looks;
    QTest::qWait(60);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(trust.looks, looks);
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
