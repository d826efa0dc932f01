#include "sources/clipboard/ClipboardStore.h"

#include "base/StandardOutput.h"
#include "platform/SafeFile.h"
#include "settings/AppSupport.h"

ClipboardStore &ClipboardStore::instance()
{
    static ClipboardStore store;
    return store;
}

ClipboardStore::~ClipboardStore()
{
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ClipboardStore::store(const QString &text)
{
    const QString name = QStringLiteral("clipboard-content.md");
    Job job{text, AppSupport::filePathWithoutCreating(AppSupport::Folder::data, name),
            AppSupport::folderPathWithoutCreating(AppSupport::Folder::data)};
    if (!job.path.startsWith(job.folder + QLatin1Char('/')))
        job.folder.clear();
    {
        const std::lock_guard lock(m_mutex);
        // Started on the first store: most runs never paste.
        if (!m_thread.joinable()) {
            try {
                m_thread = std::thread([this] { run(); });
            } catch (const std::system_error &) {
            }
        }
        if (m_thread.joinable()) {
            m_waiting = std::move(job);
            m_wake.notify_all();
            return;
        }
    }
    // No thread to be had: the text is written here, as it always can be.
    write(job);
}

void ClipboardStore::waitUntilStored()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_waiting && !m_writing; });
}

std::optional<QString> ClipboardStore::pendingText() const
{
    const std::lock_guard lock(m_mutex);
    if (m_waiting)
        return m_waiting->text;
    if (m_writing)
        return m_writing->text;
    return std::nullopt;
}

void ClipboardStore::setBeforeWriteForTesting(std::function<void(const QString &)> hook)
{
    const std::lock_guard lock(m_mutex);
    m_beforeWrite = std::move(hook);
}

void ClipboardStore::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || m_waiting; });
        // At the end too: what was pasted is stored before the process goes.
        if (!m_waiting)
            return;
        m_writing = std::move(m_waiting);
        m_waiting.reset();
        const Job job = *m_writing;
        const std::function<void(const QString &)> beforeWrite = m_beforeWrite;
        lock.unlock();
        if (beforeWrite)
            beforeWrite(job.text);
        write(job);
        lock.lock();
        m_writing.reset();
        if (!m_waiting)
            m_idle.notify_all();
    }
}

void ClipboardStore::write(const Job &job)
{
    // A failure to create the folder shows up as the write's own failure.
    if (!job.folder.isEmpty())
        SafeFile::createPrivateFolder(job.folder);
    // The pasted script stays in use for this run whatever happens; the line only tells that it
    // will not come back after a restart, while the script stored before stays as it was.
    const SafeFile::WriteResult written = SafeFile::writeAtomically(job.path, job.text.toUtf8());
    if (!written.ok)
        printLine(QStringLiteral("❌ Failed to save pasted text: ") + written.error);
}
