#pragma once

#include "scroll/AutoScroller.h"

#include <QTimer>

#include <chrono>
#include <cstdint>
#include <memory>

// Auto-scroll on a 60 Hz timer of the main thread, for when no display link can be made. Every
// fire counts as exactly 1/60 s, whatever time really passed.
class TimerScroller final : public AutoScroller
{
    Q_OBJECT

public:
    TimerScroller() = default;

    bool isRunning() const override { return m_timer != nullptr; }
    void start() override;
    void stop() override;
    void updatePixelsPerSecond(double pixelsPerSecond) override
    {
        m_pixelsPerSecond = pixelsPerSecond;
    }

private:
    void fire();
    void scheduleNextFire();
    void tick();

    // Owned by the engine, so that it cannot fire once the engine is gone.
    std::unique_ptr<QTimer> m_timer;
    double m_pixelsPerSecond = 20.0;
    double m_scrollRemainder = 0.0;

    // Fires are due at whole multiples of 1/60 s from here (see scheduleNextFire()).
    std::chrono::steady_clock::time_point m_scheduleOrigin;
    std::uint64_t m_scheduledFires = 0;
};
