#pragma once

#include "platform/BundleInfo.h"
#include "sources/obsidian/VaultAccessPrompt.h"
#include "sources/obsidian/VaultDiscovery.h"
#include "sources/SourceTestSupport.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

// A private HOME, system root, PATH and plugin resources for finding the note app and its vault
// and installing into it; the vault prompt records what it is asked and answers as told.
namespace vaulttest {

inline const QString writtenVaultList =
    QStringLiteral("Library/Application Support/obsidian/obsidian.json");
inline const QString successForNotes =
    QStringLiteral("Plugin installed in \"Notes\".\nRestart Obsidian to activate it.");
inline const QString accessMessage =
    QStringLiteral("Cuebrow needs access to your Obsidian vault to install the plugin. Please try "
                   "again and select the vault folder when prompted.");
inline const QByteArray enabledAlone = "[\n  \"obsidian-cuebrow\"\n]";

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

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Every file under `folder`, with its bytes: a snapshot to show that nothing was written.
inline std::map<QString, QByteArray> snapshot(const QString &folder)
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

} // namespace vaulttest

using vaulttest::ObsidianVaultTest;
