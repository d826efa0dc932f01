#include "sources/obsidian/VaultDiscovery.h"

#include "base/DesktopEntry.h"
#include "settings/AppSupport.h"
#include "sources/obsidian/ObsidianFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

using namespace ObsidianFiles;

namespace {

QString &systemRoot()
{
    static QString root;
    return root;
}

// A fixed folder of the system, moved under the test root when one is set.
QString systemPath(const QString &absolutePath)
{
    return systemRoot() + absolutePath;
}

// Compares names with their runs of digits as numbers ("1.10.0" after "1.9.3"), ignoring case.
// Written out because QCollator's numeric mode does nothing in the C locale.
bool versionLess(const QString &a, const QString &b)
{
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const qsizetype startA = i;
            const qsizetype startB = j;
            while (i < a.size() && isDigit(a[i]))
                ++i;
            while (j < b.size() && isDigit(b[j]))
                ++j;
            const qulonglong numberA = a.mid(startA, i - startA).toULongLong();
            const qulonglong numberB = b.mid(startB, j - startB).toULongLong();
            if (numberA != numberB)
                return numberA < numberB;
            continue;
        }
        const QChar charA = a[i].toCaseFolded();
        const QChar charB = b[j].toCaseFolded();
        if (charA != charB)
            return charA < charB;
        ++i;
        ++j;
    }
    if ((a.size() - i) != (b.size() - j))
        return (a.size() - i) < (b.size() - j);
    return a < b;
}

// The highest-versioned Obsidian AppImage in ~/Applications, or nothing.
std::optional<QString> newestAppImage()
{
    const QDir folder(AppSupport::homeFolder() + QStringLiteral("/Applications"));
    // Name filters ignore case unless asked otherwise, so "obsidian-1.5.3.appimage" counts too.
    QStringList names = folder.entryList({QStringLiteral("Obsidian*.AppImage")}, QDir::Files);
    if (names.isEmpty())
        return std::nullopt;
    return folder.filePath(*std::max_element(names.begin(), names.end(), versionLess));
}

// An absolute path from an XDG variable, else the fallback: relative values are ignored, as every
// XDG reader does.
QString xdgFolder(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    return !value.isEmpty() && QDir::isAbsolutePath(value) ? value : fallback;
}

// The folders of desktop entries, most significant first: the user's own, the Flatpak exports,
// the system data folders, Snap's.
QStringList desktopEntryFolders()
{
    const QString home = AppSupport::homeFolder();
    const QString dataHome = xdgFolder("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    QStringList folders{dataHome + QStringLiteral("/applications"),
                        dataHome + QStringLiteral("/flatpak/exports/share/applications"),
                        systemPath(QStringLiteral("/var/lib/flatpak/exports/share/applications"))};
    QStringList dataDirs;
    for (const QString &folder :
         qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            dataDirs << folder;
    }
    if (dataDirs.isEmpty())
        dataDirs = {systemPath(QStringLiteral("/usr/local/share")),
                    systemPath(QStringLiteral("/usr/share"))};
    for (const QString &folder : dataDirs)
        folders << folder + QStringLiteral("/applications");
    folders << systemPath(QStringLiteral("/var/lib/snapd/desktop/applications"));
    return folders;
}

// The note app's desktop entry when that is all there is of it (an AppImage registered by hand,
// an exported Flatpak whose folders sit elsewhere): the names its packages give the entry. As
// desktops do, the first entry of a name decides, and one marked hidden removes the program.
std::optional<QString> desktopEntry()
{
    const QStringList names{QStringLiteral("obsidian.desktop"),
                            QStringLiteral("md.obsidian.Obsidian.desktop"),
                            QStringLiteral("obsidian_obsidian.desktop")};
    QStringList decided;
    for (const QString &folder : desktopEntryFolders()) {
        for (const QString &name : names) {
            if (decided.contains(name))
                continue;
            const QString path = folder + QLatin1Char('/') + name;
            if (!QFileInfo::exists(path))
                continue;
            decided << name;
            const QHash<QString, QString> keys = DesktopEntry::read(path);
            if (keys.value(QStringLiteral("Hidden")) == QLatin1String("true") ||
                keys.value(QStringLiteral("Type")) != QLatin1String("Application") ||
                keys.value(QStringLiteral("Exec")).isEmpty())
                continue;
            return path;
        }
    }
    return std::nullopt;
}

// Where Obsidian keeps its vault list, most likely first: the macOS location (which is where the
// rest of Cuebrow's files live too), then the native, Flatpak and Snap configuration folders.
QStringList vaultListCandidates()
{
    const QString home = AppSupport::homeFolder();
    if (home.isEmpty())
        return {};
    const QString configHome = xdgFolder("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    return {
        home + QStringLiteral("/Library/Application Support/obsidian/obsidian.json"),
        configHome + QStringLiteral("/obsidian/obsidian.json"),
        home + QStringLiteral("/.var/app/md.obsidian.Obsidian/config/obsidian/obsidian.json"),
        home + QStringLiteral("/snap/obsidian/current/.config/obsidian/obsidian.json"),
    };
}

// A vault path good enough to write under. Obsidian records absolute paths; an empty or relative
// one would put the plugin under "/" or the working folder, and an embedded NUL would cut the
// path short at the system call.
bool isUsableVaultPath(const QString &path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path) && !path.contains(QChar(u'\0'));
}

} // namespace

void VaultDiscovery::setSystemRootForTesting(const QString &root)
{
    systemRoot() = root;
}

std::optional<QString> VaultDiscovery::obsidianAppPath()
{
    const QString home = AppSupport::homeFolder();
    const QStringList macLocations{
        systemPath(QStringLiteral("/Applications/Obsidian.app")),
        home + QStringLiteral("/Applications/Obsidian.app"),
        systemPath(QStringLiteral("/opt/homebrew-cask/Caskroom/obsidian")),
    };
    for (const QString &path : macLocations) {
        if (QFileInfo::exists(path))
            return path;
    }

    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("obsidian"));
    if (!onPath.isEmpty())
        return onPath;

    const QStringList linuxLocations{
        systemPath(QStringLiteral("/var/lib/flatpak/app/md.obsidian.Obsidian")),
        home + QStringLiteral("/.local/share/flatpak/app/md.obsidian.Obsidian"),
        systemPath(QStringLiteral("/snap/obsidian")),
        systemPath(QStringLiteral("/opt/Obsidian")),
    };
    for (const QString &path : linuxLocations) {
        if (QFileInfo::exists(path))
            return path;
    }
    if (std::optional<QString> appImage = newestAppImage())
        return appImage;
    return desktopEntry();
}

std::optional<QString> VaultDiscovery::findObsidianVault()
{
    struct VaultInfo
    {
        QString path;
        double timestamp = 0;
        bool isOpen = false;
    };

    // The first list that exists is Obsidian's; a broken one is not replaced by another
    // installation's, whose vault the user may not be using.
    const QStringList candidates = vaultListCandidates();
    const auto listPath = std::find_if(candidates.begin(), candidates.end(),
                                       [](const QString &path) { return itemExists(path); });
    if (listPath == candidates.end())
        return std::nullopt;

    const JsonRead list = readJson(*listPath);
    if (!list.value || !list.value->is_object())
        return std::nullopt;
    const auto vaultsMember = list.value->find("vaults");
    if (vaultsMember == list.value->end() || !vaultsMember->is_object())
        return std::nullopt;

    std::vector<VaultInfo> vaults;
    for (const auto &entry : vaultsMember->items()) {
        const Json &vault = entry.value();
        if (!vault.is_object())
            return std::nullopt;
        const auto path = vault.find("path");
        if (path == vault.end() || !path->is_string())
            continue;
        VaultInfo info;
        info.path = QString::fromStdString(path->get<std::string>());
        if (!isUsableVaultPath(info.path))
            continue;
        if (const auto ts = vault.find("ts"); ts != vault.end() && ts->is_number())
            info.timestamp = ts->get<double>();
        if (const auto open = vault.find("open"); open != vault.end() && open->is_boolean())
            info.isOpen = open->get<bool>();
        vaults.push_back(std::move(info));
    }

    // Several open vaults, or equal timestamps, resolve to the one listed first.
    const auto open = std::find_if(vaults.begin(), vaults.end(),
                                   [](const VaultInfo &vault) { return vault.isOpen; });
    if (open != vaults.end())
        return open->path;
    std::stable_sort(vaults.begin(), vaults.end(), [](const VaultInfo &a, const VaultInfo &b) {
        return a.timestamp > b.timestamp;
    });
    if (vaults.empty())
        return std::nullopt;
    return vaults.front().path;
}

bool VaultDiscovery::isPluginInstalled()
{
    const std::optional<QString> vault = findObsidianVault();
    return vault && QFileInfo::exists(pluginFolder(*vault) + QStringLiteral("/main.js"));
}

bool VaultDiscovery::isPluginEnabled()
{
    const std::optional<QString> vault = findObsidianVault();
    if (!vault)
        return false;
    const JsonRead plugins = readJson(communityPluginsPath(*vault));
    if (!plugins.value || !isListOfTexts(*plugins.value))
        return false;
    const Json &ids = *plugins.value;
    return std::find(ids.begin(), ids.end(), Json(pluginId)) != ids.end();
}
