#pragma once

#include "scroll/DisplayLinkScrollerDelegate.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <memory>

// Auto-scroll on a 60 Hz timer of the main thread, for when no display link can be made. Every
// fire counts as exactly 1/60 s, whatever time really passed.
class TimerScroller
{
public:
    TimerScroller() = default;
    TimerScroller(const TimerScroller &) = delete;
    TimerScroller &operator=(const TimerScroller &) = delete;

    void setDelegate(WeakScrollerDelegate delegate) { m_delegate = delegate; }
    DisplayLinkScrollerDelegate *delegate() const { return m_delegate.get(); }

    bool isRunning() const { return m_timer != nullptr; }
    void start();
    void stop();
    void updatePixelsPerSecond(double pixelsPerSecond) { m_pixelsPerSecond = pixelsPerSecond; }

private:
    void fire();
    void scheduleNextFire();
    void tick();
    void deliver(double step) const;

    WeakScrollerDelegate m_delegate;
    // Owned by the engine, so that it cannot fire once the engine is gone.
    std::unique_ptr<QTimer> m_timer;
    double m_pixelsPerSecond = 20.0;
    double m_scrollRemainder = 0.0;

    // Fires are due at whole multiples of 1/60 s from here (see scheduleNextFire()).
    std::chrono::steady_clock::time_point m_scheduleOrigin;
    std::uint64_t m_scheduledFires = 0;
    // Receives the queued steps; Qt drops those still queued when it goes with the engine.
    QObject m_context;
};
