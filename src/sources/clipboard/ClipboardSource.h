#pragma once

#include "sources/ContentSource.h"

#include <functional>
#include <memory>
#include <optional>

class Clipboard;
class QObject;

// The script pasted from the clipboard, kept in clipboard-content.md so that it survives a
// restart. The clipboard itself is not watched: the script changes only when the user pastes.
class ClipboardSource final : public ContentSource
{
public:
    // The sentinel delivered when nothing is stored; the prompter shows its placeholder for it.
    static constexpr const char *placeholder = "PLACEHOLDER";

    // `clipboard` (not owned) is the one to paste from; nullptr means Clipboard::current().
    explicit ClipboardSource(Clipboard *clipboard = nullptr);
    // Waits for the pasted text to be stored: what was pasted comes back after a restart.
    ~ClipboardSource() override;

    // Takes the clipboard's plain text as the new script: keeps it and hands it to the watcher at
    // once, while it is written to its file beside the caller (ClipboardStore). No text, or an
    // empty one, changes nothing and gives nothing.
    std::optional<QString> pasteFromClipboard();
    // The same with text already read from the clipboard (which may take a while to answer).
    std::optional<QString> paste(std::optional<QString> text);
    // Asks this source's clipboard for its text without waiting for it
    // (Clipboard::requestPlainText).
    void requestClipboardText(QObject *context,
                              std::function<void(std::optional<QString>, bool gaveUp)> done) const;

    // The stored script, or noContent when there is none; a paste still being written counts
    // as stored.
    ContentReadResult readContent() override;
    void startWatching(ContentCallback onChange) override;
    void stopWatching() override;

    const QString &currentContent() const { return m_currentContent; }

    static QString contentFilePath();

    // A stored script up to this size is read at once; a larger one on a pool thread.
    static constexpr qint64 readAtOnceBytes = 4 * 1024 * 1024;

private:
    std::optional<QString> storedText(const ContentReadResult &read);
    void deliverStored(const ContentReadResult &read);

    QString m_currentContent;
    ContentCallback m_watchCallback;
    Clipboard *m_clipboard;
    // Counts starts, stops and pastes, so that a stored script read in the background is only
    // delivered to the start that asked for it; gone with the source, so a late read finds out.
    std::shared_ptr<int> m_generation = std::make_shared<int>(0);
    // The read failure last told, so that it is told once while it lasts.
    QString m_reportedReadFailure;
};
