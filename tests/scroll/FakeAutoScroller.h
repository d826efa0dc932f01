#pragma once

#include "scroll/AutoScroller.h"

#include <vector>

// An engine that steps only when the test says so, and remembers what it was told.
class FakeAutoScroller final : public AutoScroller
{
public:
    bool isRunning() const override { return m_running; }
    void start() override { m_running = true; }
    void stop() override { m_running = false; }
    void updatePixelsPerSecond(double pixelsPerSecond) override
    {
        speeds.push_back(pixelsPerSecond);
    }

    // A step as a real engine announces it, whether running or not: a late one, say.
    void step(double deltaY) { emit scrollRequested(deltaY); }

    // Every speed handed over, in order.
    std::vector<double> speeds;

private:
    bool m_running = false;
};
