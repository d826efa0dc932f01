#include "sources/clipboard/ClipboardSource.h"

#include "base/StandardOutput.h"
#include "platform/Clipboard.h"
#include "settings/AppSupport.h"
#include "sources/clipboard/ClipboardStore.h"
#include "sources/TextFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThreadPool>

ClipboardSource::ClipboardSource(Clipboard *clipboard)
    : m_clipboard(clipboard)
{}

ClipboardSource::~ClipboardSource()
{
    ClipboardStore::instance().waitUntilStored();
}

QString ClipboardSource::contentFilePath()
{
    return AppSupport::filePathWithoutCreating(AppSupport::Folder::data,
                                               QStringLiteral("clipboard-content.md"));
}

std::optional<QString> ClipboardSource::pasteFromClipboard()
{
    const Clipboard &clipboard = m_clipboard ? *m_clipboard : Clipboard::current();
    return paste(clipboard.plainText());
}

void ClipboardSource::requestClipboardText(
    QObject *context, std::function<void(std::optional<QString>, bool gaveUp)> done) const
{
    const Clipboard &clipboard = m_clipboard ? *m_clipboard : Clipboard::current();
    clipboard.requestPlainText(
        context, [done = std::move(done)](std::optional<QString> text, Clipboard::Outcome outcome) {
            done(std::move(text), outcome == Clipboard::Outcome::gaveUp);
        });
}

std::optional<QString> ClipboardSource::paste(std::optional<QString> text)
{
    // Blanks and line feeds alone are a script too; only no text at all is refused.
    if (!text || text->isEmpty())
        return std::nullopt;
    m_currentContent = *text;
    // A stored script still being read is older than this paste.
    ++*m_generation;
    ClipboardStore::instance().store(*text);
    if (m_watchCallback) {
        const ContentCallback callback = m_watchCallback;
        callback(*text);
    }
    return text;
}

ContentReadResult ClipboardSource::readContent()
{
    if (std::optional<QString> pending = ClipboardStore::instance().pendingText())
        return ContentReadResult::success(std::move(*pending));
    ContentReadResult read = readUtf8File(contentFilePath());
    if (read.ok())
        return read;
    return ContentReadResult::failure(ContentSourceError::noContent());
}

void ClipboardSource::startWatching(ContentCallback onChange)
{
    m_watchCallback = std::move(onChange);
    const int generation = ++*m_generation;
    // The file is about to hold the newest paste, which is what it stands for.
    if (std::optional<QString> pending = ClipboardStore::instance().pendingText()) {
        deliverStored(ContentReadResult::success(std::move(*pending)));
        return;
    }
    // A script of a few megabytes reads in moments; a larger one is read on a pool thread, so
    // that a start never waits on it, and arrives when it is read unless a paste or a stop came
    // first.
    if (QFileInfo(contentFilePath()).size() <= readAtOnceBytes) {
        deliverStored(readUtf8File(contentFilePath()));
        return;
    }
    QThreadPool::globalInstance()->start(
        [this, path = contentFilePath(), generation, alive = std::weak_ptr<int>(m_generation)] {
            ContentReadResult read = readUtf8File(path);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this, generation, alive, read = std::move(read)] {
                    const std::shared_ptr<int> current = alive.lock();
                    if (current && *current == generation)
                        deliverStored(read);
                },
                Qt::QueuedConnection);
        });
}

void ClipboardSource::stopWatching()
{
    m_watchCallback = nullptr;
    ++*m_generation;
}

void ClipboardSource::deliverStored(const ContentReadResult &read)
{
    // The callback may replace or stop this source, so it gets its own copy.
    const ContentCallback callback = m_watchCallback;
    const std::optional<QString> stored = storedText(read);
    if (stored && !stored->isEmpty()) {
        m_currentContent = *stored;
        if (callback)
            callback(*stored);
    } else if (callback) {
        callback(QString::fromLatin1(placeholder));
    }
}

std::optional<QString> ClipboardSource::storedText(const ContentReadResult &read)
{
    if (read.ok()) {
        m_reportedReadFailure.clear();
        return read.text();
    }
    // Said once for as long as the same failure lasts; the file stays until the next paste.
    const std::optional<ContentSourceError> own = read.sourceError();
    const QString why = own && own->kind() == ContentSourceError::Kind::noContent
                            ? QString()
                            : read.errorDescription();
    if (!why.isEmpty() && why != m_reportedReadFailure)
        printLine(
            QStringLiteral("⚠️ The stored script could not be read, so the prompter waits "
                           "for a paste (the file is kept as it is): ") +
            why);
    m_reportedReadFailure = why;
    return std::nullopt;
}
