#include "sources/obsidian/VaultDiscovery.h"

#include "sources/obsidian/ObsidianVaultFixture.h"

using namespace vaulttest;

// --- Choosing the vault

TEST_F(ObsidianVaultTest, VaultChoice)
{
    // %1 stands for the folder holding the vaults; the expected name is the vault's folder.
    const struct
    {
        const char *name;
        const char *vaultList;
        QString expected; // empty: no vault
    } cases[] = {
        {"newest closed vault",
         R"({"vaults":{"a":{"path":"%1/Old","ts":100},"b":{"path":"%1/New","ts":200}}})", "New"},
        {"open beats newer",
         R"({"vaults":{"a":{"path":"%1/Open","ts":1,"open":true},"b":{"path":"%1/New","ts":999}}})",
         "Open"},
        {"first of two open",
         R"({"vaults":{"a":{"path":"%1/First","open":true},"b":{"path":"%1/Second","open":true,"ts":5}}})",
         "First"},
        {"equal timestamps keep file order",
         R"({"vaults":{"z":{"path":"%1/First","ts":7},"a":{"path":"%1/Second","ts":7}}})", "First"},
        {"ts that is not a number counts as 0",
         R"({"vaults":{"a":{"path":"%1/Text","ts":"900"},"b":{"path":"%1/One","ts":1}}})", "One"},
        {"open that is not a boolean counts as closed",
         R"({"vaults":{"a":{"path":"%1/Text","open":"true"},"b":{"path":"%1/Newer","ts":1}}})",
         "Newer"},
        {"no timestamps: first listed", R"({"vaults":{"a":{"path":"%1/A"},"b":{"path":"%1/B"}}})",
         "A"},
        {"entry without path is skipped",
         R"({"vaults":{"a":{"ts":500,"open":true},"b":{"path":"%1/Kept","ts":1}}})", "Kept"},
        {"only entry without path", R"({"vaults":{"a":{"ts":500}}})", ""},
        {"path that is not text is skipped",
         R"({"vaults":{"a":{"path":42,"open":true},"b":{"path":"%1/Kept"}}})", "Kept"},
        {"empty path is skipped",
         R"({"vaults":{"a":{"path":"","open":true},"b":{"path":"%1/Kept"}}})", "Kept"},
        {"relative path is skipped",
         R"({"vaults":{"a":{"path":"Notes","open":true},"b":{"path":"%1/Kept"}}})", "Kept"},
        {"path with NUL is skipped",
         R"({"vaults":{"a":{"path":"%1/Cut\u0000/x","open":true},"b":{"path":"%1/Kept"}}})",
         "Kept"},
        {"extra members are ignored",
         R"({"frame":"x","vaults":{"a":{"path":"%1/A","extra":[1]}},"updateDisabled":true})", "A"},
        {"member that is a string", R"({"vaults":{"a":{"path":"%1/A","open":true},"b":"%1/B"}})",
         ""},
        {"no vaults", R"({"vaults":{}})", ""},
        {"vaults missing", R"({"other":{}})", ""},
        {"vaults is an array", R"({"vaults":[{"path":"%1/A"}]})", ""},
        {"top level is an array", R"([{"path":"%1/A"}])", ""},
        {"not JSON", R"({"vaults":)", ""},
        {"empty file", "", ""},
    };
    const QString folder = home.path() + QStringLiteral("/Vaults");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        home.writeFile(writtenVaultList,
                       QString::fromUtf8(c.vaultList).replace("%1", folder).toUtf8());
        const std::optional<QString> vault = VaultDiscovery::findObsidianVault();
        if (c.expected.isEmpty())
            EXPECT_FALSE(vault.has_value()) << vault->toStdString();
        else
            EXPECT_EQ(vault, folder + QLatin1Char('/') + c.expected);
    }
}

TEST_F(ObsidianVaultTest, VaultListLocations)
{
    const QString good = QStringLiteral(R"({"vaults":{"a":{"path":"/vaults/%1"}}})");
    const struct
    {
        const char *name;
        std::vector<std::pair<QString, QString>>
            lists;                               // path under HOME -> vault name ("!" = broken)
        std::optional<QByteArray> xdgConfigHome; // "~" is replaced by HOME
        QString expected;
    } cases[] = {
        {"native config folder",
         {{".config/obsidian/obsidian.json", "Native"}},
         std::nullopt,
         "Native"},
        {"XDG_CONFIG_HOME",
         {{"xdg/obsidian/obsidian.json", "Xdg"}, {".config/obsidian/obsidian.json", "Native"}},
         "~/xdg",
         "Xdg"},
        {"relative XDG_CONFIG_HOME is ignored",
         {{".config/obsidian/obsidian.json", "Native"}},
         "xdg",
         "Native"},
        {"Flatpak",
         {{".var/app/md.obsidian.Obsidian/config/obsidian/obsidian.json", "Flatpak"}},
         std::nullopt,
         "Flatpak"},
        {"Snap",
         {{"snap/obsidian/current/.config/obsidian/obsidian.json", "Snap"}},
         std::nullopt,
         "Snap"},
        {"written path first",
         {{writtenVaultList, "Written"}, {".config/obsidian/obsidian.json", "Native"}},
         std::nullopt,
         "Written"},
        {"native before Flatpak and Snap",
         {{"snap/obsidian/current/.config/obsidian/obsidian.json", "Snap"},
          {".var/app/md.obsidian.Obsidian/config/obsidian/obsidian.json", "Flatpak"},
          {".config/obsidian/obsidian.json", "Native"}},
         std::nullopt,
         "Native"},
        // A broken list is Obsidian's current one; another installation's would be a guess.
        {"broken first list",
         {{writtenVaultList, "!"}, {".config/obsidian/obsidian.json", "Native"}},
         std::nullopt,
         ""},
        {"no list", {}, std::nullopt, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempHome caseHome;
        std::optional<QByteArray> xdg = c.xdgConfigHome;
        if (xdg)
            xdg->replace("~", QFile::encodeName(caseHome.path()));
        ScopedEnv env("XDG_CONFIG_HOME", xdg);
        for (const auto &[path, vault] : c.lists)
            caseHome.writeFile(path, vault == "!" ? QByteArray("{") : good.arg(vault).toUtf8());
        const std::optional<QString> found = VaultDiscovery::findObsidianVault();
        if (c.expected.isEmpty())
            EXPECT_FALSE(found.has_value()) << found->toStdString();
        else
            EXPECT_EQ(found, QStringLiteral("/vaults/") + c.expected);
    }
}

// --- Finding the application

TEST_F(ObsidianVaultTest, ObsidianApplicationLookupOrder)
{
    // "/..." is under the system root, "~/..." under HOME, "bin/..." an executable on PATH.
    const struct
    {
        const char *name;
        QStringList items;
        QString expected; // same notation; empty: not found
    } cases[] = {
        {"nothing installed", {}, ""},
        {"/Applications",
         {"/Applications/Obsidian.app/", "/opt/Obsidian/"},
         "/Applications/Obsidian.app"},
        {"~/Applications",
         {"~/Applications/Obsidian.app/", "bin/obsidian"},
         "~/Applications/Obsidian.app"},
        {"Homebrew cask",
         {"/opt/homebrew-cask/Caskroom/obsidian/", "bin/obsidian"},
         "/opt/homebrew-cask/Caskroom/obsidian"},
        {"on PATH before packages",
         {"bin/obsidian", "/opt/Obsidian/", "/var/lib/flatpak/app/md.obsidian.Obsidian/"},
         "bin/obsidian"},
        {"system Flatpak",
         {"/var/lib/flatpak/app/md.obsidian.Obsidian/", "/snap/obsidian/"},
         "/var/lib/flatpak/app/md.obsidian.Obsidian"},
        {"user Flatpak",
         {"~/.local/share/flatpak/app/md.obsidian.Obsidian/", "/snap/obsidian/"},
         "~/.local/share/flatpak/app/md.obsidian.Obsidian"},
        {"Snap", {"/snap/obsidian/", "/opt/Obsidian/"}, "/snap/obsidian"},
        {"/opt/Obsidian",
         {"/opt/Obsidian/", "~/Applications/Obsidian-1.5.3.AppImage"},
         "/opt/Obsidian"},
        {"newest AppImage",
         {"~/Applications/Obsidian-1.9.3.AppImage", "~/Applications/Obsidian-1.10.0.AppImage",
          "~/Applications/Obsidian-1.10.0-beta.AppImage", "~/Applications/Other.AppImage"},
         "~/Applications/Obsidian-1.10.0.AppImage"},
        {"lower-case AppImage",
         {"~/Applications/obsidian-1.4.16.AppImage"},
         "~/Applications/obsidian-1.4.16.AppImage"},
        {"folder named like an AppImage", {"~/Applications/Obsidian.AppImage/"}, ""},
    };
    const auto resolve = [&](const QString &item) {
        QString path = item;
        if (path.startsWith(QLatin1String("~/")))
            return home.path() + path.mid(1);
        if (path.startsWith(QLatin1String("bin/")))
            return QFile::decodeName(qgetenv("PATH")) + path.mid(3);
        return systemRoot() + path;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(systemRoot()).removeRecursively();
        QDir(home.path() + QStringLiteral("/Applications")).removeRecursively();
        QDir(home.path() + QStringLiteral("/.local")).removeRecursively();
        QFile::remove(resolve(QStringLiteral("bin/obsidian")));
        for (const QString &item : c.items) {
            QString path = resolve(item);
            if (path.endsWith(QLatin1Char('/'))) {
                QDir().mkpath(path);
                continue;
            }
            writeBytes(path, "#!/bin/sh\n");
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const std::optional<QString> found = VaultDiscovery::obsidianAppPath();
        if (c.expected.isEmpty())
            EXPECT_FALSE(found.has_value()) << found->toStdString();
        else
            EXPECT_EQ(found, resolve(c.expected));
    }
}

TEST_F(ObsidianVaultTest, AnInstallationKnownOnlyByItsDesktopEntryIsFound)
{
    const QByteArray entry = "[Desktop Entry]\nType=Application\nName=Obsidian\n"
                             "Exec=/home/me/Apps/Obsidian-1.5.3.AppImage %u\nIcon=obsidian\n";
    const QByteArray hidden = entry + "Hidden=true\n";
    // "/..." is under the system root, "~/..." under HOME, "data/..." under XDG_DATA_HOME.
    const struct
    {
        const char *name;
        std::vector<std::pair<QString, QByteArray>> entries;
        QString expected; // empty: not found
        bool dataHome = false;
    } cases[] = {
        {"the user's own entry",
         {{"~/.local/share/applications/obsidian.desktop", entry}},
         "~/.local/share/applications/obsidian.desktop"},
        {"an exported user Flatpak",
         {{"~/.local/share/flatpak/exports/share/applications/md.obsidian.Obsidian.desktop",
           entry}},
         "~/.local/share/flatpak/exports/share/applications/md.obsidian.Obsidian.desktop"},
        {"an exported system Flatpak",
         {{"/var/lib/flatpak/exports/share/applications/md.obsidian.Obsidian.desktop", entry}},
         "/var/lib/flatpak/exports/share/applications/md.obsidian.Obsidian.desktop"},
        {"a package's entry",
         {{"/usr/share/applications/obsidian.desktop", entry}},
         "/usr/share/applications/obsidian.desktop"},
        {"XDG_DATA_HOME is the user's folder",
         {{"data/applications/obsidian.desktop", entry},
          {"~/.local/share/applications/obsidian.desktop", entry}},
         "data/applications/obsidian.desktop",
         true},
        {"the user's hidden entry removes the package's",
         {{"~/.local/share/applications/obsidian.desktop", hidden},
          {"/usr/share/applications/obsidian.desktop", entry}},
         ""},
        {"not an application",
         {{"/usr/share/applications/obsidian.desktop", "[Desktop Entry]\nType=Link\n"}},
         ""},
        {"another program's entry", {{"/usr/share/applications/other.desktop", entry}}, ""},
    };
    const auto resolve = [&](const QString &item) {
        if (item.startsWith(QLatin1String("~/")))
            return home.path() + item.mid(1);
        if (item.startsWith(QLatin1String("data/")))
            return home.path() + QStringLiteral("/xdg-") + item;
        return systemRoot() + item;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(systemRoot()).removeRecursively();
        QDir(home.path() + QStringLiteral("/.local")).removeRecursively();
        QDir(home.path() + QStringLiteral("/xdg-data")).removeRecursively();
        ScopedEnv dataHome(
            "XDG_DATA_HOME",
            c.dataHome ? std::optional<QByteArray>(QFile::encodeName(home.path() + "/xdg-data"))
                       : std::nullopt);
        for (const auto &[path, bytes] : c.entries)
            writeBytes(resolve(path), bytes);
        const std::optional<QString> found = VaultDiscovery::obsidianAppPath();
        if (c.expected.isEmpty())
            EXPECT_FALSE(found.has_value()) << found->toStdString();
        else
            EXPECT_EQ(found, resolve(c.expected));
    }
}

// --- Plugin status

TEST_F(ObsidianVaultTest, PluginStatus)
{
    const struct
    {
        const char *name;
        std::optional<QByteArray> communityPlugins;
        bool mainJs;
        bool installed;
        bool enabled;
    } cases[] = {
        {"nothing yet", std::nullopt, false, false, false},
        {"copied, not enabled", std::nullopt, true, true, false},
        {"enabled among others", R"(["calendar", "obsidian-cuebrow"])", true, true, true},
        {"listed without files", R"(["obsidian-cuebrow"])", false, false, true},
        {"only other plugins", R"(["calendar"])", true, true, false},
        {"id in other case", R"(["Obsidian-Cuebrow"])", true, true, false},
        {"list with a non-text entry", R"([1, "obsidian-cuebrow"])", true, true, false},
        {"object instead of list", R"({"obsidian-cuebrow": true})", true, true, false},
        {"single text", R"("obsidian-cuebrow")", true, true, false},
        {"not JSON", R"(["obsidian-cuebrow")", true, true, false},
    };
    makeVault();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(communityPlugins());
        QFile::remove(installedFile(QStringLiteral("main.js")));
        if (c.communityPlugins)
            writeBytes(communityPlugins(), *c.communityPlugins);
        if (c.mainJs)
            writeBytes(installedFile(QStringLiteral("main.js")), "x");
        EXPECT_EQ(VaultDiscovery::isPluginInstalled(), c.installed);
        EXPECT_EQ(VaultDiscovery::isPluginEnabled(), c.enabled);
    }
}

TEST_F(ObsidianVaultTest, NoVaultMeansNeitherInstalledNorEnabled)
{
    EXPECT_FALSE(VaultDiscovery::isPluginInstalled());
    EXPECT_FALSE(VaultDiscovery::isPluginEnabled());
}
