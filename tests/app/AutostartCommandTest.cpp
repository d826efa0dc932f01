#include "app/AutostartCommand.h"

#include "settings/Autostart.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QString entryValue(const QByteArray &entry, const QByteArray &key)
{
    for (const QByteArray &line : entry.split('\n')) {
        if (line.startsWith(key + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    return {};
}

const QString entryRelativePath = QStringLiteral(".config/autostart/app.cuebrow.Cuebrow.desktop");

} // namespace

TEST(AutostartCommand, OnWritesTheEntryForTheRunningProgramAndOffRemovesIt)
{
    const TempHome home;
    const ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
    const ScopedEnv path("PATH", QByteArray("/usr/bin:/bin"));
    // A stale entry from an older location is replaced.
    home.writeFile(entryRelativePath, "[Desktop Entry]\nExec=/old/place/cuebrow\n");

    EXPECT_EQ(AutostartCommand::runCommand(QStringLiteral("on")), 0);
    EXPECT_TRUE(Autostart::isEnabled());
    const QByteArray entry = home.readFile(entryRelativePath);
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    EXPECT_EQ(entryValue(entry, "Exec"), self);
    EXPECT_EQ(entryValue(entry, "TryExec"), self);
    EXPECT_EQ(entryValue(entry, "Type"), QStringLiteral("Application"));
    EXPECT_EQ(entryValue(entry, "Icon"), QStringLiteral("app.cuebrow.Cuebrow"));
    EXPECT_EQ(entryValue(entry, "StartupWMClass"), QStringLiteral("Cuebrow"));

    EXPECT_EQ(AutostartCommand::runCommand(QStringLiteral("off")), 0);
    EXPECT_FALSE(QFileInfo::exists(home.path() + QLatin1Char('/') + entryRelativePath));
    EXPECT_FALSE(Autostart::isEnabled());
    EXPECT_EQ(AutostartCommand::runCommand(QStringLiteral("off")), 0) << "off without an entry";
    // Only the entry was ever in the folder.
    EXPECT_TRUE(QDir(home.path() + QStringLiteral("/.config/autostart")).isEmpty());
}

TEST(AutostartCommand, FailuresAndOtherValuesSaySoInTheExitStatus)
{
    const TempHome home;
    const ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);

    // ~/.config is a file: the folder cannot be made.
    home.writeFile(QStringLiteral(".config"), "not a folder");
    EXPECT_EQ(AutostartCommand::runCommand(QStringLiteral("on")), 1);
    EXPECT_EQ(home.readFile(QStringLiteral(".config")), "not a folder");
    QFile::remove(home.path() + QStringLiteral("/.config"));

    // Neither on nor off: nothing is written.
    EXPECT_EQ(AutostartCommand::runCommand(QStringLiteral("yes")), 2);
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/.config")));
}
