#pragma once

#include "sources/ContentSource.h"

#include <optional>

class Clipboard;

// The script pasted from the clipboard, kept in clipboard-content.md so that it survives a
// restart. The clipboard itself is not watched: the script changes only when the user pastes.
class ClipboardSource final : public ContentSource
{
public:
    // The sentinel delivered when nothing is stored; the prompter shows its placeholder for it.
    static constexpr const char *placeholder = "PLACEHOLDER";

    // `clipboard` (not owned) is the one to paste from; nullptr means Clipboard::current().
    explicit ClipboardSource(Clipboard *clipboard = nullptr);

    // Takes the clipboard's plain text as the new script: stores it, persists it and hands it to
    // the watcher at once. No text, or an empty one, changes nothing and gives nothing.
    std::optional<QString> pasteFromClipboard();

    // The stored script, or noContent when there is none.
    ContentReadResult readContent() override;
    void startWatching(ContentCallback onChange) override;
    void stopWatching() override;

    const QString &currentContent() const { return m_currentContent; }

    static QString contentFilePath();

private:
    static std::optional<QString> loadPersistedContent();
    static void persistContent(const QString &text);

    QString m_currentContent;
    ContentCallback m_watchCallback;
    Clipboard *m_clipboard;
};
