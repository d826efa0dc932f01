#include "sources/ClipboardSource.h"

#include "platform/Clipboard.h"
#include "settings/AppSupport.h"
#include "sources/TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

ClipboardSource::ClipboardSource(Clipboard *clipboard)
    : m_clipboard(clipboard)
{}

QString ClipboardSource::contentFilePath()
{
    return AppSupport::filePathWithoutCreating(QStringLiteral("clipboard-content.md"));
}

std::optional<QString> ClipboardSource::pasteFromClipboard()
{
    const Clipboard &clipboard = m_clipboard ? *m_clipboard : Clipboard::current();
    std::optional<QString> text = clipboard.plainText();
    // Blanks and line feeds alone are a script too; only no text at all is refused.
    if (!text || text->isEmpty())
        return std::nullopt;
    m_currentContent = *text;
    persistContent(*text);
    if (m_watchCallback) {
        const ContentCallback callback = m_watchCallback;
        callback(*text);
    }
    return text;
}

ContentReadResult ClipboardSource::readContent()
{
    if (auto text = loadPersistedContent())
        return ContentReadResult::success(*text);
    return ContentReadResult::failure(ContentSourceError::noContent());
}

void ClipboardSource::startWatching(ContentCallback onChange)
{
    m_watchCallback = std::move(onChange);
    // The callback may replace or stop this source, so it gets its own copy.
    const ContentCallback callback = m_watchCallback;
    const std::optional<QString> stored = loadPersistedContent();
    if (stored && !stored->isEmpty()) {
        m_currentContent = *stored;
        if (callback)
            callback(*stored);
    } else if (callback) {
        callback(QString::fromLatin1(placeholder));
    }
}

void ClipboardSource::stopWatching()
{
    m_watchCallback = nullptr;
}

std::optional<QString> ClipboardSource::loadPersistedContent()
{
    const ContentReadResult result = readUtf8File(contentFilePath());
    if (!result.ok())
        return std::nullopt;
    return result.text();
}

void ClipboardSource::persistContent(const QString &text)
{
    const QString path = contentFilePath();
    QDir().mkpath(QFileInfo(path).path());
    // A failure to store is not reported: the pasted script stays in use for this run.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(text.toUtf8());
    file.commit();
}
