#include "sources/applenotes/AppleNotesSource.h"

#include "platform/UrlOpener.h"
#include "render/BlankTrim.h"
#include "sources/applenotes/HtmlToMarkdown.h"

#include <QFutureWatcher>
#include <QProcess>
#include <QStringDecoder>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>
#include <QTimer>
#include <QUrl>

namespace {

std::mutex &osascriptPathMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString &osascriptOverride()
{
    static QString path;
    return path;
}

QString joinLines(std::initializer_list<const char *> lines)
{
    QStringList joined;
    for (const char *line : lines)
        joined.append(QString::fromUtf8(line));
    return joined.join(QLatin1Char('\n'));
}

// Strict UTF-8, trimmed; bytes that are not UTF-8 count as no text at all.
QString decodeStream(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    return text.trimmed();
}

} // namespace

AppleNotesSource::AppleNotesSource(std::optional<AppleNotesConfiguration> configuration)
    : m_configuration(std::move(configuration))
{}

AppleNotesSource::~AppleNotesSource()
{
    m_cancelled->store(true);
}

std::optional<AppleNotesConfiguration> AppleNotesSource::configuration() const
{
    const std::lock_guard lock(m_configurationMutex);
    return m_configuration;
}

void AppleNotesSource::setConfiguration(std::optional<AppleNotesConfiguration> configuration)
{
    const std::lock_guard lock(m_configurationMutex);
    m_configuration = std::move(configuration);
}

// --- The scripts

QString AppleNotesSource::mostRecentNoteScript()
{
    return joinLines({
        "tell application \"Notes\"",
        "    set allNotes to every note",
        "    if (count of allNotes) > 0 then",
        "        set recentNote to last item of allNotes",
        "        return body of recentNote",
        "    else",
        "        return \"\"",
        "    end if",
        "end tell",
    });
}

QString AppleNotesSource::selectedNoteScript(const QString &noteId)
{
    return QStringLiteral("tell application \"Notes\"\n"
                          "    set targetNote to first note whose id is ") +
           appleScriptStringLiteral(noteId) +
           QStringLiteral("\n"
                          "    return body of targetNote\n"
                          "end tell");
}

QString AppleNotesSource::noteListScript()
{
    return joinLines({
        "tell application \"Notes\"",
        "    set output to \"\"",
        "    repeat with n in every note",
        "        set output to output & (id of n) & tab & (name of n) & linefeed",
        "    end repeat",
        "    return output",
        "end tell",
    });
}

QString AppleNotesSource::appleScriptStringLiteral(const QString &text)
{
    // Inside AppleScript quotes only the backslash and the quote are special; a line break is
    // taken as it is. So the id can end the literal early in no way, and run nothing of its own.
    QString literal;
    literal.reserve(text.size() + 2);
    literal.append(QLatin1Char('"'));
    for (const QChar c : text) {
        if (c == u'\\' || c == u'"')
            literal.append(QLatin1Char('\\'));
        literal.append(c);
    }
    literal.append(QLatin1Char('"'));
    return literal;
}

// --- Running osascript

QString AppleNotesSource::osascriptPath()
{
    const std::lock_guard lock(osascriptPathMutex());
    return osascriptOverride().isEmpty() ? QStringLiteral("/usr/bin/osascript")
                                         : osascriptOverride();
}

void AppleNotesSource::setOsascriptPathForTesting(const QString &path)
{
    const std::lock_guard lock(osascriptPathMutex());
    osascriptOverride() = path;
}

AppleNotesSource::ScriptResult AppleNotesSource::runOsascript(const QString &script,
                                                              const CancelFlag *cancelled)
{
    QProcess process;
    process.setProgram(osascriptPath());
    process.setArguments({QStringLiteral("-e"), script});
    // Separate channels: the body is standard output, the reason for a failure standard error.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return {QString(), process.errorString(), -1};

    // Waiting reads both pipes as data arrives, so a body far larger than a pipe's buffer never
    // stalls the script. There is no time limit: Notes may take long to answer. Only a source
    // that goes away stops the wait.
    constexpr int checkCancelMs = 200;
    while (process.state() != QProcess::NotRunning) {
        if (process.waitForFinished(checkCancelMs))
            break;
        if (cancelled && cancelled->load()) {
            process.kill();
            process.waitForFinished(-1);
            return {QString(), QStringLiteral("Cancelled"), -1};
        }
    }

    ScriptResult result;
    result.output = decodeStream(process.readAllStandardOutput());
    result.error = decodeStream(process.readAllStandardError());
    result.exitCode = process.exitCode();
    // A script killed by a signal has not succeeded, whatever code the platform reports for it.
    if (process.exitStatus() == QProcess::CrashExit && result.exitCode == 0)
        result.exitCode = -1;
    return result;
}

std::optional<ContentSourceError> AppleNotesSource::failureOf(const ScriptResult &run)
{
    if (run.exitCode == 0)
        return std::nullopt;
    for (const char *marker : {"-1743", "not allowed", "assistive"}) {
        if (run.error.contains(QLatin1String(marker), Qt::CaseSensitive))
            return ContentSourceError::permissionDenied();
    }
    return ContentSourceError::scriptError(run.error.isEmpty() ? QStringLiteral("Script failed")
                                                               : run.error);
}

// --- Reading

ContentReadResult AppleNotesSource::readContent()
{
    return readNote(configuration(), m_cancelled.get());
}

ContentReadResult
AppleNotesSource::readNote(const std::optional<AppleNotesConfiguration> &configuration,
                           const CancelFlag *cancelled)
{
    const QString script =
        configuration ? selectedNoteScript(configuration->noteId) : mostRecentNoteScript();
    const ScriptResult run = runOsascript(script, cancelled);
    if (const std::optional<ContentSourceError> failure = failureOf(run))
        return ContentReadResult::failure(*failure);
    if (run.output.isEmpty())
        return ContentReadResult::failure(ContentSourceError::noContent());
    return ContentReadResult::success(convertHtmlToMarkdown(run.output));
}

QString AppleNotesSource::messageFor(const ContentSourceError &error)
{
    switch (error.kind()) {
    case ContentSourceError::Kind::noContent:
        return QString::fromUtf8(noNoteMessage);
    case ContentSourceError::Kind::permissionDenied:
        return QString::fromUtf8(permissionMessage);
    default:
        return QStringLiteral("Apple Notes: ") + error.errorDescription();
    }
}

// --- Listing

std::vector<AppleNotesSource::NoteListEntry> AppleNotesSource::parseNoteList(const QString &output)
{
    std::vector<NoteListEntry> notes;
    if (output.isEmpty())
        return notes;
    for (const QStringView line : QStringView(output).split(QLatin1Char('\n'))) {
        const QList<QStringView> parts = line.split(QLatin1Char('\t'));
        if (parts.size() < 2)
            continue;
        NoteListEntry entry{BlankTrim::trimmed(parts[0].toString()),
                            BlankTrim::trimmed(parts[1].toString())};
        if (entry.id.isEmpty())
            continue;
        notes.push_back(std::move(entry));
    }
    return notes;
}

AppleNotesSource::NoteListResult AppleNotesSource::listNotes()
{
    const ScriptResult run = runOsascript(noteListScript());
    if (std::optional<ContentSourceError> failure = failureOf(run))
        return {std::move(failure), {}};
    return {std::nullopt, parseNoteList(run.output)};
}

QFuture<AppleNotesSource::NoteListResult> AppleNotesSource::listNotesAsync()
{
    return QtConcurrent::run(&AppleNotesSource::listNotes);
}

void AppleNotesSource::openAutomationPreferences()
{
    const QUrl url(QString::fromLatin1(automationPreferencesUrl));
    if (url.isValid())
        UrlOpener::open(url);
}

// --- Watching

void AppleNotesSource::startWatching(ContentCallback onChange)
{
    stopWatching();
    m_watchCallback = std::move(onChange);
    ++m_session;
    m_deliveredThisSession = false;

    m_watchTimer = new QTimer(&m_context);
    m_watchTimer->setInterval(pollIntervalMs);
    QObject::connect(m_watchTimer, &QTimer::timeout, &m_context, [this] { checkForUpdates(); });
    m_watchTimer->start();

    // The first text comes at once, not after the first tick.
    checkForUpdates();
}

void AppleNotesSource::stopWatching()
{
    if (m_watchTimer) {
        // Deleted later: this may run inside one of the timer's own ticks (from the callback).
        m_watchTimer->stop();
        m_watchTimer->deleteLater();
        m_watchTimer = nullptr;
    }
    m_watchCallback = nullptr;
    // So that the next watch delivers the current note again.
    m_lastContent.clear();
}

void AppleNotesSource::checkForUpdates()
{
    // One read at a time per watch: while Notes is slow to answer, ticks do not pile up
    // osascript processes.
    if (!m_watchCallback || m_readingSession == m_session)
        return;
    m_readingSession = m_session;
    const quint64 session = m_session;
    const ContentCallback callback = m_watchCallback;
    const std::optional<AppleNotesConfiguration> configuration = this->configuration();

    // The watcher lives on the main thread as a child of m_context: its result arrives there,
    // and never once the source is gone. The task holds nothing of the source but its flag.
    auto *watcher = new QFutureWatcher<ContentReadResult>(&m_context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, &m_context,
                     [this, watcher, session, configuration, callback] {
                         watcher->deleteLater();
                         finishRead(session, configuration, callback, watcher->result());
                     });
    watcher->setFuture(QtConcurrent::run([configuration, cancelled = m_cancelled] {
        return readNote(configuration, cancelled.get());
    }));
}

void AppleNotesSource::finishRead(quint64 session,
                                  const std::optional<AppleNotesConfiguration> &configuration,
                                  const ContentCallback &callback, const ContentReadResult &result)
{
    if (m_readingSession == session)
        m_readingSession = 0;
    // A stopped or restarted watch does not want what it asked for before, and a note that is
    // no longer selected is not shown: the next tick reads the selected one.
    if (session != m_session || !m_watchCallback || configuration != this->configuration())
        return;
    const QString text = result.ok() ? result.text() : messageFor(*result.sourceError());
    // The first text of a watch is shown whatever it is: an empty note must replace the script
    // of the source shown before.
    if (m_deliveredThisSession && text == m_lastContent)
        return;
    m_lastContent = text;
    m_deliveredThisSession = true;
    // A copy: the callback may stop or restart this source, which clears the stored one.
    if (const ContentCallback call = callback)
        call(text);
}
