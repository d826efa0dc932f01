#include "settings/AppSupport.h"

#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

#include <pwd.h>
#include <unistd.h>

using AppSupport::Folder;

// Only paths are computed here: nothing is created outside the test's HOME.
TEST(AppSupport, FoldersFollowTheXdgVariables)
{
    TempHome home;
    const QString h = home.path();
    struct Case
    {
        const char *name;
        std::optional<QByteArray> configHome, dataHome;
        QString config, data;
    };
    const Case cases[] = {
        {"unset: the defaults under HOME", std::nullopt, std::nullopt, h + "/.config/cuebrow",
         h + "/.local/share/cuebrow"},
        {"empty: the defaults", QByteArray(""), QByteArray(""), h + "/.config/cuebrow",
         h + "/.local/share/cuebrow"},
        {"absolute: used, cleaned", QFile::encodeName(h + "/conf//"),
         QFile::encodeName(h + "/data"), h + "/conf/cuebrow", h + "/data/cuebrow"},
        {"relative: ignored", QByteArray("conf"), QByteArray("./data"), h + "/.config/cuebrow",
         h + "/.local/share/cuebrow"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedEnv config("XDG_CONFIG_HOME", c.configHome);
        const ScopedEnv data("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(AppSupport::folderPathWithoutCreating(Folder::config), c.config);
        EXPECT_EQ(AppSupport::folderPathWithoutCreating(Folder::data), c.data);
        EXPECT_EQ(AppSupport::filePathWithoutCreating(Folder::config, "config.json"),
                  c.config + "/config.json");
    }
    EXPECT_FALSE(QFileInfo::exists(h + "/.config")) << "nothing was created";
    EXPECT_FALSE(QFileInfo::exists(h + "/Library"));
}

// Without HOME the files belong in the user's home from the user database, never at the root
// of the file system.
TEST(AppSupport, WithoutHomeTheFilesStayInTheUsersHome)
{
    TempHome home;
    const passwd *entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    const QString expected =
        QDir::cleanPath(QFile::decodeName(entry->pw_dir)) + "/.config/cuebrow/config.json";

    qunsetenv("HOME");
    const QString path = AppSupport::folderPathWithoutCreating(Folder::config) + "/config.json";
    qputenv("HOME", QFile::encodeName(home.path()));
    EXPECT_EQ(path, expected);
    EXPECT_FALSE(path.startsWith(QStringLiteral("/.config")));
}

// Creating a file's folder makes the XDG folder private; nothing else appears in the home.
TEST(AppSupport, FilePathCreatesOnlyItsOwnPrivateFolder)
{
    TempHome home;
    const QString path = AppSupport::filePath(Folder::data, "clipboard-content.md");
    EXPECT_EQ(path, home.dataFolder() + "/clipboard-content.md");
    EXPECT_TRUE(QFileInfo(home.dataFolder()).isDir());
    EXPECT_EQ(QFileInfo(home.dataFolder()).permissions() & 0x0077, 0) << "private to the user";
    EXPECT_FALSE(QFileInfo::exists(home.configFolder()));
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/Library"));
}

// An earlier version's file that could not be moved stays the one in use until the move
// succeeds: the user's settings and scripts are never silently replaced by defaults.
TEST(AppSupport, AnUnmovedEarlierFileStaysInUseUntilTheNewOneExists)
{
    TempHome home;
    struct Case
    {
        const char *name;
        Folder folder;
        QString legacy; // relative to HOME
        QString current;
    };
    const Case cases[] = {
        {"config.json", Folder::config, TempHome::legacyFile("config.json"),
         TempHome::configFile("config.json")},
        {"analytics.json", Folder::data, TempHome::legacyFile("analytics.json"),
         TempHome::dataFile("analytics.json")},
        {"cuebrow.conf", Folder::config, ".config/Cuebrow/Cuebrow.conf",
         TempHome::configFile("cuebrow.conf")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString legacy = home.writeFile(c.legacy, "old");
        EXPECT_EQ(AppSupport::legacyFilePath(c.name), legacy);
        EXPECT_EQ(AppSupport::filePath(c.folder, c.name), legacy);
        EXPECT_FALSE(QFileInfo::exists(home.path() + "/" + c.current)) << "no empty new file";
        const QString current = home.writeFile(c.current, "new");
        EXPECT_EQ(AppSupport::filePath(c.folder, c.name), current);
    }
}
