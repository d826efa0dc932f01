#include "scroll/TimerScroller.h"

#include "scroll/ScrollStep.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::duration<double> fireInterval(1.0 / 60.0);

} // namespace

void TimerScroller::start()
{
    if (m_timer)
        return;
    m_timer = std::make_unique<QTimer>();
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setSingleShot(true);
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { fire(); });
    m_scheduleOrigin = Clock::now();
    m_scheduledFires = 0;
    scheduleNextFire();
}

void TimerScroller::stop()
{
    m_timer.reset();
}

void TimerScroller::fire()
{
    tick();
    scheduleNextFire();
}

// QTimer counts whole milliseconds, and neither 16 ms (62.5 Hz) nor 17 ms (58.8 Hz) is 1/60 s;
// as every fire is taken as 1/60 s, either would scroll at the wrong speed. So each fire is
// re-armed for the next multiple of 1/60 s since the start: single fires land within half a
// millisecond of it, and on average the timer runs at exactly 60 Hz.
void TimerScroller::scheduleNextFire()
{
    const Clock::time_point now = Clock::now();
    ++m_scheduledFires;
    Clock::time_point due =
        m_scheduleOrigin + std::chrono::duration_cast<Clock::duration>(
                               fireInterval * static_cast<double>(m_scheduledFires));
    if (due + fireInterval < now) {
        // Far behind (the main thread was busy): start counting again rather than fire a burst.
        m_scheduleOrigin = now;
        m_scheduledFires = 1;
        due = now + std::chrono::duration_cast<Clock::duration>(fireInterval);
    }
    const double milliseconds = std::chrono::duration<double, std::milli>(due - now).count();
    m_timer->start(static_cast<int>(std::max(0.0, std::round(milliseconds))));
}

void TimerScroller::tick()
{
    if (!(m_pixelsPerSecond > 0.0))
        return;
    const std::optional<double> step = takeScrollStep(m_scrollRemainder, m_pixelsPerSecond / 60.0);
    if (!step)
        return;
    // Announced on a later turn of the event loop, not inside the fire, as the display-link
    // engine does: receivers see the same order of events from either engine.
    QMetaObject::invokeMethod(
        this, [this, step = *step] { emit scrollRequested(step); }, Qt::QueuedConnection);
}
