#include "sources/ClipboardSource.h"

#include "platform/Clipboard.h"
#include "platform/SafeFile.h"
#include "settings/AppSupport.h"
#include "settings/StandardOutput.h"
#include "sources/TextFile.h"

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
    // The folder is created on the way; a failure there shows up as the write's own failure.
    AppSupport::folderPath();
    // The pasted script stays in use for this run whatever happens; the line only tells that it
    // will not come back after a restart, while the script stored before stays as it was.
    const SafeFile::WriteResult written =
        SafeFile::writeAtomically(contentFilePath(), text.toUtf8());
    if (!written.ok)
        printLine(QStringLiteral("❌ Failed to save pasted text: ") + written.error);
}
