#include "sources/obsidian/PluginInstaller.h"

#include "base/StandardOutput.h"
#include "platform/BundleInfo.h"
#include "platform/SafeFile.h"
#include "sources/obsidian/ObsidianFiles.h"
#include "sources/obsidian/VaultAccessPrompt.h"
#include "sources/obsidian/VaultDiscovery.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace ObsidianFiles;

namespace {

constexpr const char *pluginFiles[] = {"main.js", "manifest.json"};
// The shipped plugin is a few kilobytes.
constexpr qint64 maxPluginFileBytes = 16 * 1024 * 1024;

QString successMessage(const QString &vaultPath)
{
    const QString name = QFileInfo(QDir::cleanPath(vaultPath)).fileName();
    return QStringLiteral("Plugin installed in \"%1\".\nRestart Obsidian to activate it.")
        .arg(name);
}

struct CopyOutcome
{
    enum class Status { copied, sourceMissing, failed };
    Status status;
    // The missing file's name, or the failure's description.
    QString detail;
};

// Replaces the plugin's files in `targetDir` with those of `sourceDir`, stopping at the first
// problem. With `checkSources`, a missing source file is told apart from a failed copy.
CopyOutcome copyPluginFiles(const QString &sourceDir, const QString &targetDir, bool checkSources)
{
    using Status = CopyOutcome::Status;
    if (!QDir().mkpath(targetDir))
        return {Status::failed,
                QStringLiteral("Could not create the folder \"%1\".").arg(targetDir)};
    for (const char *name : pluginFiles) {
        const QString fileName = QLatin1String(name);
        const QString source = sourceDir + QLatin1Char('/') + fileName;
        const QString target = targetDir + QLatin1Char('/') + fileName;
        if (checkSources && !QFileInfo::exists(source))
            return {Status::sourceMissing, fileName};
        // Each file is replaced whole, so a failed copy leaves the installed one as it was
        // rather than none at all.
        const SafeFile::ReadResult bytes = SafeFile::readRegularFile(source, maxPluginFileBytes);
        if (!bytes.ok()) {
            const QString reason = bytes.status == SafeFile::ReadResult::Status::missing
                                       ? QStringLiteral("No such file")
                                       : bytes.error;
            return {
                Status::failed,
                QStringLiteral("Could not copy \"%1\" to \"%2\": %3").arg(source, target, reason)};
        }
        const SafeFile::WriteResult written =
            SafeFile::writeAtomically(target, bytes.bytes, SafeFile::NewFileMode::standard);
        if (!written.ok)
            return {Status::failed, QStringLiteral("Could not copy \"%1\" to \"%2\": %3")
                                        .arg(source, target, written.error)};
    }
    return {Status::copied, {}};
}

} // namespace

PluginInstallResult PluginInstaller::installPlugin()
{
    const QString resources = BundleInfo::resourcesPath();
    if (resources.isEmpty())
        return {false, QStringLiteral("Could not find app resources.")};

    const QString sourceDir = resources + QStringLiteral("/ObsidianPlugin");
    if (!itemExists(sourceDir))
        return {false, QStringLiteral("Plugin source not found.")};

    const std::optional<QString> vault = VaultDiscovery::findObsidianVault();
    if (!vault)
        return {false, QStringLiteral("Could not find an Obsidian vault. Make sure Obsidian is "
                                      "installed and has at least one vault.")};

    // A missing ".obsidian" reads as not writable, so the user confirms the vault first.
    if (!QFileInfo(*vault + QStringLiteral("/.obsidian")).isWritable() &&
        !requestVaultAccess(*vault))
        return {false, QStringLiteral("Cuebrow needs access to your Obsidian vault to install the "
                                      "plugin. Please try again and select the vault folder when "
                                      "prompted.")};

    const CopyOutcome outcome = copyPluginFiles(sourceDir, pluginFolder(*vault), true);
    switch (outcome.status) {
    case CopyOutcome::Status::copied:
        return finishInstallation(*vault);
    case CopyOutcome::Status::sourceMissing:
        return {false, QStringLiteral("Source file not found: ") + outcome.detail};
    case CopyOutcome::Status::failed:
        break;
    }
    if (!requestVaultAccess(*vault))
        return {false, QStringLiteral("Failed to install plugin: ") + outcome.detail};
    return installPluginFiles(sourceDir, *vault);
}

PluginInstallResult PluginInstaller::installPluginFiles(const QString &sourceDir,
                                                        const QString &vaultPath)
{
    const CopyOutcome outcome = copyPluginFiles(sourceDir, pluginFolder(vaultPath), false);
    if (outcome.status != CopyOutcome::Status::copied)
        return {false, QStringLiteral("Failed to install plugin: ") + outcome.detail};
    return finishInstallation(vaultPath);
}

PluginInstallResult PluginInstaller::finishInstallation(const QString &vaultPath)
{
    // Copied but not switched on is not installed for the user: Obsidian would not load it.
    const QString failure = enablePluginInConfig(vaultPath);
    if (!failure.isEmpty())
        return {false, QStringLiteral("Failed to install plugin: Could not enable plugin in "
                                      "config: ") +
                           failure};
    return {true, successMessage(vaultPath)};
}

bool PluginInstaller::requestVaultAccess(const QString &vaultPath)
{
    return VaultAccessPrompt::current().confirmVaultFolder(
        QStringLiteral("Grant Access to Obsidian Vault"),
        QStringLiteral("Cuebrow needs access to your Obsidian vault to install the plugin.\n"
                       "Please select your vault folder."),
        vaultPath);
}

QString PluginInstaller::enablePluginInConfig(const QString &vaultPath)
{
    const auto warn = [](const QString &description) {
        printLine(QStringLiteral("Warning: Could not enable plugin in config: ") + description);
    };

    const QString path = communityPluginsPath(vaultPath);
    Json ids = Json::array();
    // No list yet (a dangling link too) starts an empty one.
    JsonRead existing = readJson(path);
    if (!existing.value && !existing.missing) {
        warn(existing.error);
        return {};
    }
    if (existing.value) {
        if (!isListOfTexts(*existing.value)) {
            warn(QStringLiteral("\"%1\" does not hold a list of plugin ids.").arg(path));
            return {};
        }
        ids = std::move(*existing.value);
    }
    if (std::find(ids.begin(), ids.end(), Json(pluginId)) != ids.end())
        return {};
    ids.push_back(pluginId);

    // Replaced whole: a failed write (a full disk) leaves the user's list of plugins as it was.
    const SafeFile::WriteResult written = SafeFile::writeAtomically(
        path, QByteArray::fromStdString(ids.dump(2)), SafeFile::NewFileMode::standard);
    if (written.ok)
        return {};
    warn(written.error);
    return written.error;
}
