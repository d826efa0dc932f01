#include "sources/obsidian/PluginInstaller.h"
#include "sources/obsidian/VaultDiscovery.h"

#include "platform/BundleInfo.h"
#include "sources/obsidian/VaultAccessPrompt.h"
#include "sources/SourceTestSupport.h"
#include "support/TempHome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

const QString writtenVaultList =
    QStringLiteral("Library/Application Support/obsidian/obsidian.json");
const QString successForNotes =
    QStringLiteral("Plugin installed in \"Notes\".\nRestart Obsidian to activate it.");
const QString accessMessage =
    QStringLiteral("Cuebrow needs access to your Obsidian vault to install the plugin. Please try "
                   "again and select the vault folder when prompted.");
const QByteArray enabledAlone = "[\n  \"obsidian-cuebrow\"\n]";

class RecordingPrompt final : public VaultAccessPrompt
{
public:
    struct Call
    {
        QString title;
        QString message;
        QString startFolder;
    };

    bool confirmVaultFolder(const QString &title, const QString &message,
                            const QString &startFolder) override
    {
        calls.push_back({title, message, startFolder});
        if (onShow)
            onShow();
        return answer;
    }

    bool answer = false;
    std::function<void()> onShow;
    std::vector<Call> calls;
};

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Every file under `folder`, with its bytes: a snapshot to show that nothing was written.
std::map<QString, QByteArray> snapshot(const QString &folder)
{
    std::map<QString, QByteArray> files;
    const QDir root(folder);
    const std::function<void(const QString &)> walk = [&](const QString &path) {
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink()) {
            files[root.relativeFilePath(path) + QLatin1Char('/')] = {};
            for (const QString &name :
                 QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                walk(path + QLatin1Char('/') + name);
        } else {
            files[root.relativeFilePath(path)] = readBytes(path);
        }
    };
    walk(folder);
    return files;
}

class ObsidianVaultTest : public testing::Test
{
public:
    ObsidianVaultTest()
        : m_xdg("XDG_CONFIG_HOME", std::nullopt)
        , m_dataHome("XDG_DATA_HOME", std::nullopt)
        , m_dataDirs("XDG_DATA_DIRS", std::nullopt)
        , m_path("PATH", QFile::encodeName(m_root.path() + QStringLiteral("/bin")))
    {
        QDir().mkpath(m_root.path() + QStringLiteral("/bin"));
        VaultAccessPrompt::install(&prompt);
        VaultDiscovery::setSystemRootForTesting(m_root.path() + QStringLiteral("/system"));
        // Stand-in plugin files, so that copies can be told from the originals.
        writeBytes(pluginSource() + QStringLiteral("/main.js"), "module.exports = 1;\n");
        writeBytes(pluginSource() + QStringLiteral("/manifest.json"), "{\"id\":\"x\"}\n");
        BundleInfo::setResourcesPathForTesting(resources());
    }

    ~ObsidianVaultTest() override
    {
        VaultAccessPrompt::install(nullptr);
        VaultDiscovery::setSystemRootForTesting({});
        BundleInfo::setResourcesPathForTesting(std::nullopt);
    }

    QString resources() const { return m_root.path() + QStringLiteral("/resources"); }
    QString pluginSource() const { return resources() + QStringLiteral("/ObsidianPlugin"); }
    QString systemRoot() const { return m_root.path() + QStringLiteral("/system"); }
    QString vaultPath(const QString &name = QStringLiteral("Notes")) const
    {
        return home.path() + QStringLiteral("/Vaults/") + name;
    }
    QString installedFile(const QString &name) const
    {
        return vaultPath() + QStringLiteral("/.obsidian/plugins/obsidian-cuebrow/") + name;
    }
    QString communityPlugins() const
    {
        return vaultPath() + QStringLiteral("/.obsidian/community-plugins.json");
    }

    // Lists the vault "Notes" (with its ".obsidian" folder unless told otherwise) as open.
    void makeVault(bool withObsidianFolder = true) const
    {
        QDir().mkpath(vaultPath());
        if (withObsidianFolder)
            QDir().mkpath(vaultPath() + QStringLiteral("/.obsidian"));
        home.writeFile(writtenVaultList,
                       QStringLiteral(R"({"vaults":{"a1":{"path":"%1","open":true}}})")
                           .arg(vaultPath())
                           .toUtf8());
    }

    TempHome home;
    RecordingPrompt prompt;

private:
    QTemporaryDir m_root;
    ScopedEnv m_xdg;
    ScopedEnv m_dataHome;
    ScopedEnv m_dataDirs;
    ScopedEnv m_path;
};

} // namespace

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

// --- Installing

TEST_F(ObsidianVaultTest, InstallFailuresBeforeCopying)
{
    const struct
    {
        const char *name;
        std::function<void(ObsidianVaultTest &)> setUp;
        QString message;
        size_t prompts;
    } cases[] = {
        {"no resources folder",
         [](ObsidianVaultTest &) { BundleInfo::setResourcesPathForTesting(QString()); },
         "Could not find app resources.", 0},
        {"no plugin in the resources",
         [](ObsidianVaultTest &t) { QDir(t.pluginSource()).removeRecursively(); },
         "Plugin source not found.", 0},
        {"no vault",
         [](ObsidianVaultTest &t) { QFile::remove(t.home.path() + '/' + writtenVaultList); },
         "Could not find an Obsidian vault. Make sure Obsidian is installed and has at least one "
         "vault.",
         0},
        {"vault not confirmed",
         [](ObsidianVaultTest &t) { QDir(t.vaultPath() + "/.obsidian").removeRecursively(); },
         accessMessage, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        makeVault();
        prompt.calls.clear();
        c.setUp(*this);
        const auto before = snapshot(home.path());
        const PluginInstallResult result = PluginInstaller::installPlugin();
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(prompt.calls.size(), c.prompts);
        EXPECT_EQ(snapshot(home.path()), before);
        BundleInfo::setResourcesPathForTesting(resources());
        QDir().mkpath(pluginSource());
        writeBytes(pluginSource() + QStringLiteral("/main.js"), "module.exports = 1;\n");
        writeBytes(pluginSource() + QStringLiteral("/manifest.json"), "{\"id\":\"x\"}\n");
    }
}

TEST_F(ObsidianVaultTest, AccessPromptAsksForTheVaultThenInstallsAndEnables)
{
    makeVault(/*withObsidianFolder=*/false);
    prompt.answer = true;
    const PluginInstallResult result = PluginInstaller::installPlugin();

    ASSERT_EQ(prompt.calls.size(), 1u);
    EXPECT_EQ(prompt.calls[0].title, "Grant Access to Obsidian Vault");
    EXPECT_EQ(prompt.calls[0].message, "Cuebrow needs access to your Obsidian vault to install the "
                                       "plugin.\nPlease select your vault folder.");
    EXPECT_EQ(prompt.calls[0].startFolder, vaultPath());

    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.message, successForNotes);
    EXPECT_EQ(readBytes(installedFile("main.js")), "module.exports = 1;\n");
    EXPECT_EQ(readBytes(installedFile("manifest.json")), "{\"id\":\"x\"}\n");
    EXPECT_EQ(readBytes(communityPlugins()), enabledAlone);
    EXPECT_TRUE(VaultDiscovery::isPluginInstalled());
    EXPECT_TRUE(VaultDiscovery::isPluginEnabled());
}

TEST_F(ObsidianVaultTest, MissingSourceFileStopsWithoutRetryAndKeepsWhatWasCopied)
{
    const struct
    {
        const char *missing;
        const char *message;
        bool mainJsCopied;
    } cases[] = {
        {"main.js", "Source file not found: main.js", false},
        {"manifest.json", "Source file not found: manifest.json", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.missing);
        makeVault();
        QDir(vaultPath() + "/.obsidian/plugins").removeRecursively();
        writeBytes(pluginSource() + QStringLiteral("/main.js"), "module.exports = 1;\n");
        writeBytes(pluginSource() + QStringLiteral("/manifest.json"), "{}");
        QFile::remove(pluginSource() + '/' + c.missing);
        prompt.calls.clear();

        const PluginInstallResult result = PluginInstaller::installPlugin();
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message, c.message);
        EXPECT_TRUE(prompt.calls.empty());
        EXPECT_EQ(QFileInfo::exists(installedFile("main.js")), c.mainJsCopied);
        EXPECT_FALSE(QFileInfo::exists(communityPlugins()));
    }
}

TEST_F(ObsidianVaultTest, EnablingKeepsOtherPluginsAndLeavesListsItCannotReadAlone)
{
    const struct
    {
        const char *name;
        std::optional<QByteArray> before;
        std::optional<QByteArray> after; // nullopt: unchanged
        bool warns;
    } cases[] = {
        {"no list yet", std::nullopt, enabledAlone, false},
        {"empty list", "[]", enabledAlone, false},
        {"other plugin", R"(["calendar"])", "[\n  \"calendar\",\n  \"obsidian-cuebrow\"\n]", false},
        {"non-ASCII id", "[\"caf\xC3\xA9\"]", "[\n  \"caf\xC3\xA9\",\n  \"obsidian-cuebrow\"\n]",
         false},
        {"already listed", R"(["calendar","obsidian-cuebrow"])", std::nullopt, false},
        {"not JSON", "[\"calendar\"", std::nullopt, true},
        {"object", R"({"calendar":true})", std::nullopt, true},
        {"list with a number", R"(["calendar",3])", std::nullopt, true},
        {"text", R"("calendar")", std::nullopt, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        makeVault();
        QFile::remove(communityPlugins());
        if (c.before)
            writeBytes(communityPlugins(), *c.before);

        testing::internal::CaptureStdout();
        const PluginInstallResult result = PluginInstaller::installPlugin();
        const std::string out = testing::internal::GetCapturedStdout();

        EXPECT_TRUE(result.success);
        EXPECT_EQ(result.message, successForNotes);
        EXPECT_EQ(readBytes(communityPlugins()), c.after ? *c.after : c.before.value_or(""));
        if (c.warns)
            EXPECT_EQ(out.rfind("Warning: Could not enable plugin in config: ", 0), 0u) << out;
        else
            EXPECT_EQ(out, "");
    }
}

TEST_F(ObsidianVaultTest, UnwritableListWarnsAndStillSucceeds)
{
    makeVault();
    QDir().mkpath(communityPlugins()); // a folder where the list belongs
    testing::internal::CaptureStdout();
    const PluginInstallResult result = PluginInstaller::installPlugin();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(result.success);
    EXPECT_EQ(out.rfind("Warning: Could not enable plugin in config: ", 0), 0u) << out;
    EXPECT_TRUE(QFileInfo(communityPlugins()).isDir());
}

TEST_F(ObsidianVaultTest, InstallingTwiceReplacesTheFilesAndLeavesTheListAlone)
{
    makeVault();
    ASSERT_TRUE(PluginInstaller::installPlugin().success);
    writeBytes(installedFile("main.js"), "edited by hand");
    QFile::remove(installedFile("manifest.json"));
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
    {
        QFile list(communityPlugins());
        ASSERT_TRUE(list.open(QIODevice::ReadWrite));
        ASSERT_TRUE(list.setFileTime(old, QFileDevice::FileModificationTime));
    }

    const PluginInstallResult again = PluginInstaller::installPlugin();
    EXPECT_TRUE(again.success);
    EXPECT_EQ(again.message, successForNotes);
    EXPECT_EQ(readBytes(installedFile("main.js")), "module.exports = 1;\n");
    EXPECT_EQ(readBytes(installedFile("manifest.json")), "{\"id\":\"x\"}\n");
    EXPECT_EQ(readBytes(communityPlugins()), enabledAlone);
    EXPECT_EQ(QFileInfo(communityPlugins()).lastModified().toSecsSinceEpoch(),
              old.toSecsSinceEpoch());
    EXPECT_TRUE(prompt.calls.empty());
}

TEST_F(ObsidianVaultTest, CopyFailureAsksForAccessThenTriesOnceMore)
{
    // A folder where main.js belongs cannot be deleted, so the first copy fails.
    const struct
    {
        const char *name;
        bool answer;
        bool clearObstacle; // the user sorts the vault out while the prompt is open
        bool success;
    } cases[] = {
        {"declined", false, false, false},
        {"confirmed, still blocked", true, false, false},
        {"confirmed, fixed meanwhile", true, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        makeVault();
        QDir(vaultPath() + "/.obsidian/plugins").removeRecursively();
        QFile::remove(communityPlugins());
        writeBytes(installedFile("main.js/keep"), "x");
        prompt.calls.clear();
        prompt.answer = c.answer;
        prompt.onShow = [&] {
            if (c.clearObstacle)
                QDir(installedFile("main.js")).removeRecursively();
        };

        const PluginInstallResult result = PluginInstaller::installPlugin();
        EXPECT_EQ(prompt.calls.size(), 1u);
        EXPECT_EQ(result.success, c.success);
        if (c.success) {
            EXPECT_EQ(result.message, successForNotes);
            EXPECT_EQ(readBytes(installedFile("main.js")), "module.exports = 1;\n");
            EXPECT_EQ(readBytes(communityPlugins()), enabledAlone);
        } else {
            EXPECT_TRUE(result.message.startsWith("Failed to install plugin: "))
                << result.message.toStdString();
            EXPECT_GT(result.message.size(), QStringLiteral("Failed to install plugin: ").size());
            EXPECT_FALSE(QFileInfo::exists(communityPlugins()));
        }
    }
    prompt.onShow = nullptr;
}

TEST_F(ObsidianVaultTest, UncreatablePluginFolderFailsThroughThePrompt)
{
    makeVault();
    writeBytes(vaultPath() + "/.obsidian/plugins", "a file, not a folder");
    const PluginInstallResult result = PluginInstaller::installPlugin();
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.message.startsWith("Failed to install plugin: "))
        << result.message.toStdString();
    EXPECT_EQ(prompt.calls.size(), 1u);
}

TEST_F(ObsidianVaultTest, InstallsTheShippedPlugin)
{
    BundleInfo::setResourcesPathForTesting(std::nullopt);
    const QString shipped = BundleInfo::resourcesPath() + QStringLiteral("/ObsidianPlugin");
    ASSERT_TRUE(QFileInfo::exists(shipped + "/main.js")) << shipped.toStdString();
    makeVault();
    EXPECT_TRUE(PluginInstaller::installPlugin().success);
    for (const char *name : {"main.js", "manifest.json"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(readBytes(installedFile(name)), readBytes(shipped + '/' + name));
        EXPECT_FALSE(readBytes(installedFile(name)).isEmpty());
    }
}
