#pragma once

#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Writes the pasted script to its file on a thread of its own, so that a paste of megabytes
// returns to the event loop at once while the write and its sync go on beside it.
//
// Stores happen one after another in the order asked for. A store still waiting when a newer
// one is asked for is dropped: only the newest text matters on disk, and each write replaces the
// file whole (SafeFile), so no text is ever torn. A failure prints the same line a store on the
// main thread would.
class ClipboardStore
{
public:
    // The one store of the process: every source writes the same file.
    static ClipboardStore &instance();

    ClipboardStore() = default;
    // Finishes the store in progress and the one waiting.
    ~ClipboardStore();
    ClipboardStore(const ClipboardStore &) = delete;
    ClipboardStore &operator=(const ClipboardStore &) = delete;

    // Returns at once; `text` goes to the clipboard script's file, whose place is taken from
    // the environment here, on the caller's thread.
    void store(const QString &text);
    // Blocks until every store asked for so far is on disk (or has failed and said so).
    void waitUntilStored();
    // The text of the newest store not finished yet.
    std::optional<QString> pendingText() const;
    // Called on the storing thread before each write, with its text; tests hold a store there.
    void setBeforeWriteForTesting(std::function<void(const QString &)> hook);

private:
    struct Job
    {
        QString text;
        QString path;
        // Created first when the file is to be in it.
        QString folder;
    };
    void run();
    static void write(const Job &job);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    // Guarded by m_mutex.
    std::optional<Job> m_waiting;
    std::optional<Job> m_writing;
    bool m_quit = false;
    std::function<void(const QString &)> m_beforeWrite;
    std::thread m_thread;
};
