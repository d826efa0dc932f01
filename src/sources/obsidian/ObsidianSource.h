#pragma once

#include "sources/ContentSource.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QTimer;

// The script that the companion Obsidian plugin writes into cuebrow-content.md. The file is
// polled once a second and every new text is delivered; the source never writes it.
// Finding the note app and its vault is VaultDiscovery's; installing the plugin,
// PluginInstaller's.
class ObsidianSource final : public ContentSource
{
public:
    // Reads the content file once; runs on a pool thread, so it must not refer to the source.
    using Reader = std::function<ContentReadResult()>;

    // What tells one version of a file from another without reading it.
    struct FileStamp
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const FileStamp &) const = default;
    };
    // The content file's stamp, or nothing when it cannot be had; runs on a pool thread.
    using Stamper = std::function<std::optional<FileStamp>()>;
    // A file modified this recently may change again within the same tick of the file system's
    // clock with its stamp unchanged, so its stamp does not stand for its text yet.
    static constexpr qint64 settledAfterNs = 2'000'000'000;

    static constexpr const char *placeholderText =
        "Waiting for content from Obsidian...\n\nUse 'Send to Cuebrow' command in Obsidian.";
    static constexpr int pollIntervalMs = 1000;

    ObsidianSource();
    // Watches through `reader` instead of the real file read (tests make reads slow or failing).
    // With a `stamper`, a poll skips the read while the stamp stays what it was when the text on
    // screen was read and that moment has settled; without one, every poll reads.
    explicit ObsidianSource(Reader reader, Stamper stamper = {});
    ~ObsidianSource() override;
    ObsidianSource(const ObsidianSource &) = delete;
    ObsidianSource &operator=(const ObsidianSource &) = delete;

    // $XDG_DATA_HOME/cuebrow/cuebrow-content.md (default ~/.local/share), where the companion
    // plugin writes, from the current environment.
    static QString notchFilePath();
    // Device, inode, size and the modification and change times of the file `path` leads to.
    static std::optional<FileStamp> fileStamp(const QString &path);

    // The content file's text. No file is noContent; an unreadable file or bytes that are not
    // UTF-8 fail with the platform's description.
    ContentReadResult readContent() override;
    void startWatching(ContentCallback onChange) override;
    void stopWatching() override;

    bool isWatching() const { return m_isWatching; }
    const QString &lastContent() const { return m_lastContent; }

private:
    friend struct ObsidianSourceProbe;

    enum class ReadKind { initial, poll };
    struct PendingRead
    {
        ReadKind kind;
        quint64 session;
        quint64 sequence;
        ContentCallback callback;
        // For a poll: the text shown when the read began, if any, which the reading thread
        // compares against so that the main thread need not compare a long script itself.
        std::optional<QString> shown;
        // The file's stamp when `shown` was read.
        std::optional<FileStamp> shownStamp;
    };
    struct ReadOutcome
    {
        ContentReadResult result;
        // The file still holds `shown`; the text itself is dropped on the reading thread.
        bool sameAsShown = false;
        // Taken just before the read, so a change during the read shows as a newer stamp.
        std::optional<FileStamp> stamp;
    };

    // One polling step, run by the timer.
    void checkForUpdates();
    void startRead(ReadKind kind);
    void finishRead(const PendingRead &read, const ReadOutcome &outcome);
    void deliver(const QString &text, const ContentCallback &callback);

    QTimer *m_fileTimer = nullptr; // child of m_context
    QString m_lastContent;
    ContentCallback m_watchCallback;
    bool m_isWatching = false;

    Reader m_reader;
    Stamper m_stamper;
    // The stamp of the file when m_lastContent was read, or last found unchanged.
    std::optional<FileStamp> m_lastStamp;
    // Receives the results of reads on the main thread. It dies with the source, and with it
    // every result still on its way, so no task keeps the source alive or reaches a dead one.
    QObject m_context;
    // Each startWatching() opens a new session; results of an older one are not shown to it.
    quint64 m_session = 0;
    // Reads are numbered as they start, so a slow read never replaces what a later one showed.
    quint64 m_readSequence = 0;
    quint64 m_newestAppliedRead = 0;
    bool m_deliveredThisSession = false;
    // At most one poll read at a time: a hung file system must not pile up reads.
    bool m_pollInFlight = false;
};
