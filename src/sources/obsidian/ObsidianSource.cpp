#include "sources/obsidian/ObsidianSource.h"

#include "settings/AppSupport.h"
#include "sources/TextFile.h"

#include <QFile>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QTimer>

#include <ctime>

#include <sys/stat.h>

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
    return AppSupport::filePathWithoutCreating(AppSupport::Folder::data,
                                               QStringLiteral("cuebrow-content.md"));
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
