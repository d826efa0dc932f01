#include "settings/Autostart.h"

#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// An executable file at `path` under the home folder.
QString makeProgram(const TempHome &home, const QString &relativePath)
{
    const QString path = home.writeFile(relativePath, "#!/bin/sh\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

// The Exec value is what a launcher splits and unquotes: each case is a folder name holding
// "cuebrow" and the value's tail after the home folder.
TEST(Autostart, ExecLineQuotesWhatTheLauncherWouldSplitOrExpand)
{
    const TempHome home;
    const ScopedEnv path("PATH", QByteArray("/usr/bin:/bin"));
    const struct
    {
        QString folder;
        QString execTail; // after `"<home>/` (quoted) or `<home>/` (plain)
        bool quoted;
    } cases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain/cuebrow"), false},
        {QStringLiteral("my apps"), QStringLiteral("my apps/cuebrow\""), true},
        {QStringLiteral("cost$HOME"), QStringLiteral("cost\\\\$HOME/cuebrow\""), true},
        {QStringLiteral("say \"hi\""), QStringLiteral("say \\\\\"hi\\\\\"/cuebrow\""), true},
        {QStringLiteral("back\\slash"), QStringLiteral("back\\\\\\\\slash/cuebrow\""), true},
        {QStringLiteral("tick`x`"), QStringLiteral("tick\\\\`x\\\\`/cuebrow\""), true},
        {QStringLiteral("semi;colon"), QStringLiteral("semi;colon/cuebrow\""), true},
        {QStringLiteral("100%"), QStringLiteral("100%%/cuebrow"), false},
        {QStringLiteral("100% sure"), QStringLiteral("100%% sure/cuebrow\""), true},
        {QStringLiteral("café"), QStringLiteral("café/cuebrow"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const QString program = makeProgram(home, c.folder + QStringLiteral("/cuebrow"));
        const QString expected = (c.quoted ? QStringLiteral("\"") : QString()) +
                                 QFileInfo(home.path()).canonicalFilePath() + QLatin1Char('/') +
                                 c.execTail;
        EXPECT_EQ(Autostart::execLine(program), expected);
    }
}

TEST(Autostart, ExecLineIsTheBareNameOnlyWhenPathLeadsToThisProgram)
{
    const TempHome home;
    const QString installed = makeProgram(home, QStringLiteral("prefix/bin/cuebrow"));
    const QString other = makeProgram(home, QStringLiteral("build/bin/cuebrow"));
    const ScopedEnv path("PATH",
                         (home.path() + QStringLiteral("/prefix/bin:/usr/bin")).toLocal8Bit());

    EXPECT_EQ(Autostart::execLine(installed), QStringLiteral("cuebrow"));
    EXPECT_EQ(Autostart::execLine(other), QFileInfo(other).canonicalFilePath());

    // A link on PATH that leads to the program is the program.
    QDir().mkpath(home.path() + QStringLiteral("/links"));
    QFile::link(other, home.path() + QStringLiteral("/links/cuebrow"));
    const ScopedEnv linked("PATH", (home.path() + QStringLiteral("/links")).toLocal8Bit());
    EXPECT_EQ(Autostart::execLine(other), QStringLiteral("cuebrow"));
    EXPECT_EQ(Autostart::execLine(installed), QFileInfo(installed).canonicalFilePath());
}

TEST(Autostart, FollowsXdgConfigHome)
{
    const TempHome home;
    const QString config = home.path() + QStringLiteral("/elsewhere");
    const ScopedEnv xdg("XDG_CONFIG_HOME", config.toLocal8Bit());

    EXPECT_EQ(Autostart::entryPath(),
              config + QStringLiteral("/autostart/app.cuebrow.Cuebrow.desktop"));
    EXPECT_TRUE(Autostart::enable(QCoreApplication::applicationFilePath()).ok);
    EXPECT_TRUE(QFileInfo::exists(Autostart::entryPath()));
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/.config")));
}

TEST(Autostart, MissingFoldersAreTheUsersAloneWhateverTheUmask)
{
    const TempHome home;
    // A folder that exists keeps the mode its owner gave it.
    ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/shared")));
    ASSERT_EQ(::chmod(QFile::encodeName(home.path() + QStringLiteral("/shared")), 0755), 0);
    const ScopedEnv nested("XDG_CONFIG_HOME", (home.path() + "/shared/config").toLocal8Bit());

    const mode_t previous = ::umask(0);
    const bool enabled = Autostart::enable(QCoreApplication::applicationFilePath()).ok;
    ::umask(previous);
    ASSERT_TRUE(enabled);

    const auto modeOf = [&](const char *relative) {
        struct stat info
        {
        };
        ::stat(QFile::encodeName(home.path() + QLatin1Char('/') + QLatin1String(relative)), &info);
        return info.st_mode & 07777;
    };
    EXPECT_EQ(modeOf("shared"), 0755u);
    EXPECT_EQ(modeOf("shared/config"), 0700u);
    EXPECT_EQ(modeOf("shared/config/autostart"), 0700u);
    EXPECT_EQ(modeOf("shared/config/autostart/app.cuebrow.Cuebrow.desktop") & 0022, 0u)
        << "nobody else may change what the session starts";
}

TEST(Autostart, FailuresLeaveEverythingAsItWasAndSaySo)
{
    const TempHome home;
    const ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);

    // ~/.config is a file: the folder cannot be made.
    home.writeFile(QStringLiteral(".config"), "not a folder");
    const Autostart::Result blocked = Autostart::enable(QCoreApplication::applicationFilePath());
    EXPECT_FALSE(blocked.ok);
    EXPECT_TRUE(blocked.message.contains(QStringLiteral("/.config/autostart")))
        << blocked.message.toStdString();
    EXPECT_EQ(home.readFile(QStringLiteral(".config")), "not a folder");
    QFile::remove(home.path() + QStringLiteral("/.config"));

    // A path no entry can hold.
    const QString odd = makeProgram(home, QStringLiteral("line\nbreak/cuebrow"));
    EXPECT_TRUE(Autostart::execLine(odd).isEmpty());
    EXPECT_FALSE(Autostart::enable(odd).ok);
    EXPECT_FALSE(Autostart::isEnabled());
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/.config/autostart")));
}
