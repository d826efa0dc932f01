#include "sources/ObsidianSource.h"

#include "platform/BundleInfo.h"
#include "platform/SafeFile.h"
#include "settings/AppSupport.h"
#include "settings/JsonFile.h"
#include "settings/StandardOutput.h"
#include "sources/TextFile.h"
#include "sources/VaultAccessPrompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <vector>

#include <sys/stat.h>

using Json = JsonFile::Json;

namespace {

constexpr const char *pluginFiles[] = {"main.js", "manifest.json"};
// The shipped plugin is a few kilobytes.
constexpr qint64 maxPluginFileBytes = 16 * 1024 * 1024;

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

bool itemExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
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

// Where Obsidian keeps its vault list, most likely first: the macOS location (which is where the
// rest of Cuebrow's files live too), then the native, Flatpak and Snap configuration folders.
QStringList vaultListCandidates()
{
    const QString home = AppSupport::homeFolder();
    if (home.isEmpty())
        return {};
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is invalid and is ignored, as every XDG reader does.
    if (configHome.isEmpty() || !QDir::isAbsolutePath(configHome))
        configHome = home + QStringLiteral("/.config");
    return {
        home + QStringLiteral("/Library/Application Support/obsidian/obsidian.json"),
        configHome + QStringLiteral("/obsidian/obsidian.json"),
        home + QStringLiteral("/.var/app/md.obsidian.Obsidian/config/obsidian/obsidian.json"),
        home + QStringLiteral("/snap/obsidian/current/.config/obsidian/obsidian.json"),
    };
}

struct JsonRead
{
    std::optional<Json> value;
    QString error;
    bool missing = false;
};

// The note app's own files are read like ours: never a pipe or a device, at most a sane size,
// and a text that fails to parse for any reason is just unreadable.
JsonRead readJsonFile(const QString &path)
{
    JsonFile::Result file = JsonFile::read(path);
    if (file.ok())
        return {std::move(file.value), {}};
    if (file.status == JsonFile::Result::Status::missing)
        return {std::nullopt, QStringLiteral("Could not read \"%1\": No such file").arg(path),
                true};
    return {std::nullopt, QStringLiteral("Could not read \"%1\": %2").arg(path, file.error)};
}

bool isListOfTexts(const Json &value)
{
    return value.is_array() && std::all_of(value.begin(), value.end(),
                                           [](const Json &item) { return item.is_string(); });
}

QString communityPluginsPath(const QString &vaultPath)
{
    return vaultPath + QStringLiteral("/.obsidian/community-plugins.json");
}

QString pluginFolder(const QString &vaultPath)
{
    return vaultPath + QStringLiteral("/.obsidian/plugins/") +
           QLatin1String(ObsidianSource::pluginId);
}

// A vault path good enough to write under. Obsidian records absolute paths; an empty or relative
// one would put the plugin under "/" or the working folder, and an embedded NUL would cut the
// path short at the system call.
bool isUsableVaultPath(const QString &path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path) && !path.contains(QChar(u'\0'));
}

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

// --- Watching the content file

ObsidianSource::ObsidianSource()
    : ObsidianSource(Reader())
{}

ObsidianSource::ObsidianSource(Reader reader, Stamper stamper)
    : m_reader(std::move(reader))
    , m_stamper(std::move(stamper))
{
    if (!m_reader) {
        m_reader = [] { return readUtf8File(notchFilePath()); };
        if (!m_stamper)
            m_stamper = [] { return fileStamp(notchFilePath()); };
    }
}

std::optional<ObsidianSource::FileStamp> ObsidianSource::fileStamp(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    const auto ns = [](const timespec &t) { return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    return FileStamp{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                     ns(info.st_mtim), ns(info.st_ctim)};
}

ObsidianSource::~ObsidianSource() = default;

QString ObsidianSource::notchFilePath()
{
    return AppSupport::filePathWithoutCreating(QStringLiteral("cuebrow-content.md"));
}

ContentReadResult ObsidianSource::readContent()
{
    return readUtf8File(notchFilePath());
}

void ObsidianSource::startWatching(ContentCallback onChange)
{
    stopWatching();
    m_watchCallback = std::move(onChange);
    m_isWatching = true;
    m_lastContent.clear();
    m_lastStamp.reset();
    ++m_session;
    m_deliveredThisSession = false;

    startRead(ReadKind::initial);

    m_fileTimer = new QTimer(&m_context);
    m_fileTimer->setInterval(pollIntervalMs);
    QObject::connect(m_fileTimer, &QTimer::timeout, &m_context, [this] { checkForUpdates(); });
    m_fileTimer->start();
}

void ObsidianSource::stopWatching()
{
    if (m_fileTimer) {
        // Deleted later: this may run inside one of the timer's own ticks.
        m_fileTimer->stop();
        m_fileTimer->deleteLater();
        m_fileTimer = nullptr;
    }
    m_isWatching = false;
    m_watchCallback = nullptr;
}

void ObsidianSource::checkForUpdates()
{
    if (!m_watchCallback || m_pollInFlight)
        return;
    startRead(ReadKind::poll);
}

namespace {
// Stamps of a file modified a moment ago may not change with its next write yet.
bool settled(const ObsidianSource::FileStamp &stamp)
{
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    const qint64 nowNs = qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    // Every write moves the modification time, so its age alone tells; a change of metadata
    // only still counts through the change time being part of the stamp.
    return nowNs - stamp.modifiedNs >= ObsidianSource::settledAfterNs;
}
} // namespace

void ObsidianSource::startRead(ReadKind kind)
{
    PendingRead read{kind, m_session, ++m_readSequence, {}, std::nullopt, std::nullopt};
    if (kind == ReadKind::poll) {
        m_pollInFlight = true;
        read.callback = m_watchCallback;
        if (m_deliveredThisSession) {
            read.shown = m_lastContent; // shares the text, copies nothing
            read.shownStamp = m_lastStamp;
        }
    }

    // The watcher lives on the main thread as a child of m_context: its finished signal arrives
    // there, and never once the source is gone. The task holds only the reader and a shared,
    // immutable copy of the shown text.
    auto *watcher = new QFutureWatcher<ReadOutcome>(&m_context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, &m_context, [this, watcher, read] {
        watcher->deleteLater();
        finishRead(read, watcher->result());
    });
    watcher->setFuture(
        QtConcurrent::run([reader = m_reader, stamper = m_stamper, shown = std::move(read.shown),
                           shownStamp = read.shownStamp] {
            const std::optional<FileStamp> stamp = stamper ? stamper() : std::nullopt;
            if (shown && stamp && stamp == shownStamp && settled(*stamp))
                return ReadOutcome{ContentReadResult::success(QString()), true, stamp};
            ContentReadResult result = reader();
            if (shown && result.ok() && result.text() == *shown)
                return ReadOutcome{ContentReadResult::success(QString()), true, stamp};
            return ReadOutcome{std::move(result), false, stamp};
        }));
}

namespace {
// The same text object: a copy of a QString shares its buffer, so this is true exactly when no
// other text was shown in between.
bool sameText(const QString &a, const QString &b)
{
    return a.size() == b.size() && a.constData() == b.constData();
}
} // namespace

void ObsidianSource::finishRead(const PendingRead &read, const ReadOutcome &outcome)
{
    if (read.kind == ReadKind::poll)
        m_pollInFlight = false;
    const bool ownSession = read.session == m_session;
    const ContentReadResult &result = outcome.result;

    if (read.kind == ReadKind::initial) {
        // A stopped or restarted watch does not want what it asked for before.
        if (!ownSession || !m_isWatching || read.sequence < m_newestAppliedRead)
            return;
        m_newestAppliedRead = read.sequence;
        // The first text of a watch is delivered whatever it is, even empty.
        const ContentCallback callback = m_watchCallback;
        m_lastStamp = result.ok() ? outcome.stamp : std::nullopt;
        deliver(result.ok() ? result.text() : QString::fromUtf8(placeholderText), callback);
        return;
    }

    // The stamp stands for the text on screen only while that is the text the read began with.
    const bool shownSinceBegan = read.shown && sameText(*read.shown, m_lastContent);
    // While polling, a file that vanished or cannot be read leaves the last text on screen.
    // Unchanged text needs nothing either; if another text was shown while this read ran, the
    // next tick settles it.
    if (!result.ok()) {
        if (ownSession)
            m_lastStamp.reset();
        return;
    }
    if (outcome.sameAsShown) {
        if (ownSession && shownSinceBegan)
            m_lastStamp = outcome.stamp;
        return;
    }
    // A newer watch has its own reads; a stopped one may still get this last result.
    if (m_isWatching && !ownSession)
        return;
    if (read.sequence < m_newestAppliedRead)
        return;
    m_newestAppliedRead = read.sequence;
    const QString text = result.text();
    m_lastStamp = outcome.stamp;
    // The reading thread found the text different from what was shown when it began; only if
    // something else was shown since must the main thread compare for itself.
    if (!shownSinceBegan && m_deliveredThisSession && text == m_lastContent)
        return;
    deliver(text, read.callback);
}

void ObsidianSource::deliver(const QString &text, const ContentCallback &callback)
{
    m_lastContent = text;
    m_deliveredThisSession = true;
    // A copy: the callback may stop or restart this source, which clears the stored one.
    if (const ContentCallback call = callback)
        call(text);
}

// --- Finding Obsidian and its vault

void ObsidianSource::setSystemRootForTesting(const QString &root)
{
    systemRoot() = root;
}

std::optional<QString> ObsidianSource::obsidianAppPath()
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
    return newestAppImage();
}

std::optional<QString> ObsidianSource::findObsidianVault()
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

    const JsonRead list = readJsonFile(*listPath);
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

bool ObsidianSource::isPluginInstalled()
{
    const std::optional<QString> vault = findObsidianVault();
    return vault && QFileInfo::exists(pluginFolder(*vault) + QStringLiteral("/main.js"));
}

bool ObsidianSource::isPluginEnabled()
{
    const std::optional<QString> vault = findObsidianVault();
    if (!vault)
        return false;
    const JsonRead plugins = readJsonFile(communityPluginsPath(*vault));
    if (!plugins.value || !isListOfTexts(*plugins.value))
        return false;
    const Json &ids = *plugins.value;
    return std::find(ids.begin(), ids.end(), Json(pluginId)) != ids.end();
}

// --- Installing the plugin

ObsidianSource::InstallResult ObsidianSource::installPlugin()
{
    const QString resources = BundleInfo::resourcesPath();
    if (resources.isEmpty())
        return {false, QStringLiteral("Could not find app resources.")};

    const QString sourceDir = resources + QStringLiteral("/ObsidianPlugin");
    if (!itemExists(sourceDir))
        return {false, QStringLiteral("Plugin source not found.")};

    const std::optional<QString> vault = findObsidianVault();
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

ObsidianSource::InstallResult ObsidianSource::installPluginFiles(const QString &sourceDir,
                                                                 const QString &vaultPath)
{
    const CopyOutcome outcome = copyPluginFiles(sourceDir, pluginFolder(vaultPath), false);
    if (outcome.status != CopyOutcome::Status::copied)
        return {false, QStringLiteral("Failed to install plugin: ") + outcome.detail};
    return finishInstallation(vaultPath);
}

ObsidianSource::InstallResult ObsidianSource::finishInstallation(const QString &vaultPath)
{
    // Copied but not switched on is not installed for the user: Obsidian would not load it.
    const QString failure = enablePluginInConfig(vaultPath);
    if (!failure.isEmpty())
        return {false, QStringLiteral("Failed to install plugin: Could not enable plugin in "
                                      "config: ") +
                           failure};
    return {true, successMessage(vaultPath)};
}

bool ObsidianSource::requestVaultAccess(const QString &vaultPath)
{
    return VaultAccessPrompt::current().confirmVaultFolder(
        QStringLiteral("Grant Access to Obsidian Vault"),
        QStringLiteral("Cuebrow needs access to your Obsidian vault to install the plugin.\n"
                       "Please select your vault folder."),
        vaultPath);
}

QString ObsidianSource::enablePluginInConfig(const QString &vaultPath)
{
    const auto warn = [](const QString &description) {
        printLine(QStringLiteral("Warning: Could not enable plugin in config: ") + description);
    };

    const QString path = communityPluginsPath(vaultPath);
    Json ids = Json::array();
    // No list yet (a dangling link too) starts an empty one.
    JsonRead existing = readJsonFile(path);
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
