#pragma once

#include "support/ScopedEnv.h"
#include "support/Wait.h"

#include "sources/ContentSource.h"
#include "sources/obsidian/ObsidianSource.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

// Reaches the private polling step, so tests tick by hand instead of waiting for the timer.
struct ObsidianSourceProbe
{
    static void tick(ObsidianSource &source) { source.checkForUpdates(); }
    static bool pollInFlight(const ObsidianSource &source) { return source.m_pollInFlight; }
    // Stops the real one-second timer, for tests that number every read.
    static void holdTimer(ObsidianSource &source)
    {
        if (source.m_fileTimer)
            source.m_fileTimer->stop();
    }
};

// Runs the event loop until `done` holds; false once the tests' one wait limit has passed.
inline bool waitUntil(const std::function<bool()> &done)
{
    return testwait::until(done);
}

// Lets queued results arrive without waiting for anything in particular: only for checking,
// after the awaited event, that nothing more arrived.
inline void settle(int rounds = 20)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// Collects what a source delivers.
struct Received
{
    std::shared_ptr<QStringList> texts = std::make_shared<QStringList>();

    ContentSource::ContentCallback callback() const
    {
        return [texts = texts](const QString &text) { texts->append(text); };
    }
    qsizetype count() const { return texts->size(); }
    QString last() const { return texts->isEmpty() ? QString() : texts->last(); }
};

// A reader whose calls block until the test releases them, one by one and in any order, so that
// overlapping reads can be arranged exactly. Calls are numbered from 1.
class GatedReader
{
public:
    ObsidianSource::Reader reader()
    {
        return [state = m_state] {
            std::unique_lock lock(state->mutex);
            const int call = ++state->calls;
            state->changed.notify_all();
            state->changed.wait(lock,
                                [&] { return state->closed || state->results.contains(call); });
            const auto found = state->results.find(call);
            return found != state->results.end() ? found->second
                                                 : ContentReadResult::success(QString());
        };
    }

    void release(int call, const ContentReadResult &result)
    {
        std::lock_guard lock(m_state->mutex);
        m_state->results.emplace(call, result);
        m_state->changed.notify_all();
    }
    void release(int call, const QString &text) { release(call, ContentReadResult::success(text)); }

    // Waits until the reader has been entered `count` times.
    bool waitForCalls(int count)
    {
        std::unique_lock lock(m_state->mutex);
        return m_state->changed.wait_for(lock, std::chrono::seconds(10),
                                         [&] { return m_state->calls >= count; });
    }
    int calls() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->calls;
    }

    // Unblocks every call still waiting, so no pool thread is left behind at the end of a test.
    ~GatedReader()
    {
        std::lock_guard lock(m_state->mutex);
        m_state->closed = true;
        m_state->changed.notify_all();
    }

private:
    struct State
    {
        mutable std::mutex mutex;
        std::condition_variable changed;
        int calls = 0;
        bool closed = false;
        std::map<int, ContentReadResult> results;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
