#include "sources/obsidian/PluginInstaller.h"

#include "sources/obsidian/ObsidianVaultFixture.h"

#include <QDateTime>

using namespace vaulttest;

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
