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
    return DisplayLinkThread::create(refreshRate);
}

std::unique_ptr<DisplayLinkThread> DisplayLinkThread::create(double refreshRate)
{
    std::unique_ptr<DisplayLinkThread> link(new DisplayLinkThread(refreshRate));
    try {
        link->m_thread = std::thread(&DisplayLinkThread::run, link.get());
    } catch (const std::system_error &error) {
        qWarning("Display link: cannot start its thread: %s", error.what());
        return nullptr;
    }
    return link;
}

DisplayLinkThread::DisplayLinkThread(double refreshRate)
    : m_refreshRate(effectiveRefreshRate(refreshRate))
    , m_periodNanoseconds(1e9 / m_refreshRate)
{}

DisplayLinkThread::~DisplayLinkThread()
{
    {
        const std::lock_guard guard(m_stateMutex);
        m_quit = true;
        m_running = false;
    }
    m_wakeUp.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void DisplayLinkThread::setOutputCallback(OutputCallback callback)
{
    const std::lock_guard guard(m_callbackMutex);
    m_callback = std::move(callback);
}

void DisplayLinkThread::start()
{
    {
        const std::lock_guard guard(m_stateMutex);
        if (m_running)
            return;
        m_running = true;
    }
    m_wakeUp.notify_one();
}

void DisplayLinkThread::stop()
{
    std::unique_lock lock(m_stateMutex);
    if (!m_running)
        return;
    m_running = false;
    m_wakeUp.notify_one();
    // The frame being delivered finishes first: after stop() returns, none follows.
    m_parked.wait(lock, [this] { return !m_inRun; });
}

bool DisplayLinkThread::isRunning() const
{
    const std::lock_guard guard(m_stateMutex);
    return m_running;
}

std::uint64_t DisplayLinkThread::hostClockFrequency() const
{
    return static_cast<std::uint64_t>(Clock::period::den / Clock::period::num);
}

void DisplayLinkThread::run()
{
    std::unique_lock lock(m_stateMutex);
    for (;;) {
        m_wakeUp.wait(lock, [this] { return m_running || m_quit; });
        if (m_quit)
            return;
        m_inRun = true;
        deliverFrames(lock);
        m_inRun = false;
        m_parked.notify_all();
    }
}

void DisplayLinkThread::deliverFrames(std::unique_lock<std::mutex> &lock)
{
    const Clock::time_point origin = Clock::now();
    // Deadlines are computed from the origin and a frame number rather than added up, so that
    // the rounding of a fractional period (16 666 666.67 ns at 60 Hz) never accumulates.
    const auto deadlineOf = [&](std::uint64_t frame) {
        return origin + std::chrono::nanoseconds(
                            std::llround(static_cast<double>(frame) * m_periodNanoseconds));
    };

    std::uint64_t frame = 1;
    for (;;) {
        const Clock::time_point deadline = deadlineOf(frame);
        if (m_wakeUp.wait_until(lock, deadline, [this] { return !m_running || m_quit; }))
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
