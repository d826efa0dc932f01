#include "platform/linux/DisplayLinkThread.h"

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>

namespace {

using Clock = std::chrono::steady_clock;
static_assert(Clock::is_steady);

std::uint64_t hostTimeOf(Clock::time_point time)
{
    return static_cast<std::uint64_t>(time.time_since_epoch().count());
}

} // namespace

std::unique_ptr<DisplayLink> DisplayLink::createSystemLink(double refreshRate)
{
    return std::make_unique<DisplayLinkThread>(refreshRate);
}

DisplayLinkThread::DisplayLinkThread(double refreshRate)
    : m_refreshRate(effectiveRefreshRate(refreshRate))
    , m_periodNanoseconds(1e9 / m_refreshRate)
{}

DisplayLinkThread::~DisplayLinkThread()
{
    stop();
}

void DisplayLinkThread::setOutputCallback(OutputCallback callback)
{
    const std::lock_guard guard(m_callbackMutex);
    m_callback = std::move(callback);
}

void DisplayLinkThread::start()
{
    if (m_thread.joinable())
        return;
    m_stopRequested = false; // no thread runs now, so no lock is needed
    try {
        m_thread = std::thread(&DisplayLinkThread::run, this);
    } catch (const std::system_error &error) {
        // Out of threads: stay stopped; the owner sees no frames, as with a display that sleeps.
        qWarning("Display link: cannot start its thread: %s", error.what());
    }
}

void DisplayLinkThread::stop()
{
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard guard(m_stateMutex);
        m_stopRequested = true;
    }
    m_wakeUp.notify_one();
    m_thread.join();
}

bool DisplayLinkThread::isRunning() const
{
    return m_thread.joinable();
}

std::uint64_t DisplayLinkThread::hostClockFrequency() const
{
    return static_cast<std::uint64_t>(Clock::period::den / Clock::period::num);
}

void DisplayLinkThread::run()
{
    const Clock::time_point origin = Clock::now();
    // Deadlines are computed from the origin and a frame number rather than added up, so that
    // the rounding of a fractional period (16 666 666.67 ns at 60 Hz) never accumulates.
    const auto deadlineOf = [&](std::uint64_t frame) {
        return origin + std::chrono::nanoseconds(
                            std::llround(static_cast<double>(frame) * m_periodNanoseconds));
    };

    std::uint64_t frame = 1;
    std::unique_lock lock(m_stateMutex);
    for (;;) {
        const Clock::time_point deadline = deadlineOf(frame);
        if (m_wakeUp.wait_until(lock, deadline, [this] { return m_stopRequested; }))
            return;
        lock.unlock();
        const Clock::time_point now = Clock::now();
        {
            const std::lock_guard guard(m_callbackMutex);
            if (m_callback)
                m_callback(DisplayLinkTimestamp{hostTimeOf(now)},
                           DisplayLinkTimestamp{hostTimeOf(deadline)});
        }
        // A frame whose deadline has already passed (the thread was descheduled, or a callback
        // ran long) is dropped, as a display drops it: the next one is the next in the future.
        const double elapsed =
            std::chrono::duration<double, std::nano>(Clock::now() - origin).count();
        const auto due = static_cast<std::uint64_t>(elapsed / m_periodNanoseconds) + 1;
        frame = std::max(frame + 1, due);
        lock.lock();
    }
}
