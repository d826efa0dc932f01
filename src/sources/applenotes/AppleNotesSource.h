#pragma once

#include "settings/SettingsTypes.h"
#include "sources/ContentSource.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QTimer;

// One note of Apple Notes, read through AppleScript run by osascript; its HTML body is converted
// to Markdown. While watching, the note is read every three seconds and only a changed text is
// delivered. Failures are delivered as explanatory texts in place of the script.
//
// listNotes() and openAutomationPreferences() stand on their own, for the settings window.
class AppleNotesSource final : public ContentSource
{
public:
    struct NoteListEntry
    {
        QString id;
        QString name;

        friend bool operator==(const NoteListEntry &, const NoteListEntry &) = default;
    };

    // The notes in Notes' order, or why there are none.
    struct NoteListResult
    {
        std::optional<ContentSourceError> error;
        std::vector<NoteListEntry> notes;

        bool ok() const { return !error; }
    };

    // One finished run of osascript: both streams decoded and trimmed, and its exit status.
    struct ScriptResult
    {
        QString output;
        QString error;
        qint32 exitCode = 0;
    };

    static constexpr int pollIntervalMs = 3000;
    static constexpr const char *noNoteMessage =
        "Apple Notes: No note selected.\n\nSelect a note in Settings.";
    static constexpr const char *permissionMessage =
        "Apple Notes: Automation permission required.\n\nGrant permission in System Settings > "
        "Privacy & Security > Automation.\n\nLook for Cuebrow and enable Notes.";
    static constexpr const char *automationPreferencesUrl =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation";

    // Without a configuration the most recent note is read.
    explicit AppleNotesSource(std::optional<AppleNotesConfiguration> configuration = std::nullopt);
    ~AppleNotesSource() override;
    AppleNotesSource(const AppleNotesSource &) = delete;
    AppleNotesSource &operator=(const AppleNotesSource &) = delete;

    std::optional<AppleNotesConfiguration> configuration() const;
    // Takes effect with the next read.
    void setConfiguration(std::optional<AppleNotesConfiguration> configuration);

    // The note's body as Markdown. Blocks until osascript ends; safe from any thread.
    ContentReadResult readContent() override;
    void startWatching(ContentCallback onChange) override;
    void stopWatching() override;

    bool isWatching() const { return static_cast<bool>(m_watchCallback); }
    const QString &lastContent() const { return m_lastContent; }

    // Every note as (id, name). Blocks until osascript ends, so call it off the main thread, or
    // use listNotesAsync(), whose result is ready once osascript has answered.
    static NoteListResult listNotes();
    static QFuture<NoteListResult> listNotesAsync();
    // Opens the Automation list of the privacy settings; whether that worked is not reported.
    static void openAutomationPreferences();

    // The text shown in place of the script for a failed read.
    static QString messageFor(const ContentSourceError &error);

    // The AppleScript programs, lines joined by line feeds.
    static QString mostRecentNoteScript();
    static QString selectedNoteScript(const QString &noteId);
    static QString noteListScript();
    // `text` as an AppleScript string literal, quotes included, that stands for exactly `text`.
    static QString appleScriptStringLiteral(const QString &text);
    // Lines of "id TAB name"; a line without a tab or with an empty id is skipped.
    static std::vector<NoteListEntry> parseNoteList(const QString &output);

    // "/usr/bin/osascript" unless tests put a stand-in there; an empty path restores it.
    static QString osascriptPath();
    static void setOsascriptPathForTesting(const QString &path);

private:
    friend struct AppleNotesSourceProbe;

    using CancelFlag = std::atomic_bool;

    // Runs `script`; a set `cancelled` flag kills the process and ends the run early.
    static ScriptResult runOsascript(const QString &script, const CancelFlag *cancelled = nullptr);
    // The failure a finished run stands for, if any.
    static std::optional<ContentSourceError> failureOf(const ScriptResult &run);
    static ContentReadResult readNote(const std::optional<AppleNotesConfiguration> &configuration,
                                      const CancelFlag *cancelled);

    // One polling step, run by the timer.
    void checkForUpdates();
    void finishRead(quint64 session, const std::optional<AppleNotesConfiguration> &configuration,
                    const ContentCallback &callback, const ContentReadResult &result);

    mutable std::mutex m_configurationMutex;
    std::optional<AppleNotesConfiguration> m_configuration; // read by readContent() on any thread
    QTimer *m_watchTimer = nullptr;                         // child of m_context
    ContentCallback m_watchCallback;
    QString m_lastContent;

    // Receives the results of reads on the main thread. It dies with the source, and with it
    // every result still on its way, so no task keeps the source alive or reaches a dead one.
    QObject m_context;
    // Set when the source goes away: a script still running for it is killed, so that a Notes
    // that never answers cannot keep a pool thread (and the application's exit) waiting.
    std::shared_ptr<CancelFlag> m_cancelled = std::make_shared<CancelFlag>(false);
    // Each startWatching() opens a session; results of an older one are not shown to it.
    quint64 m_session = 0;
    quint64 m_readingSession = 0;
    bool m_deliveredThisSession = false;
};
