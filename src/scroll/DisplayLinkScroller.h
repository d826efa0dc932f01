#pragma once

#include "platform/DisplayLink.h"
#include "scroll/AutoScroller.h"

#include <memory>
#include <mutex>
#include <optional>

// Auto-scroll driven by the display's refresh: each frame adds speed × the real time since the
// previous frame, and every 0.1 point or more is announced on the main thread.
//
// Create, use and destroy it on the main thread; frames run on the link's own thread and touch
// only the speed (under m_lock), the remainder and the last timestamp.
class DisplayLinkScroller final : public AutoScroller
{
    Q_OBJECT

public:
    // `refreshRate` is the prompter's screen's rate in Hz (QScreen::refreshRate()); 0 when
    // unknown, which runs at 60 Hz. Prints one line and stays unavailable when no display link
    // can be made.
    explicit DisplayLinkScroller(double refreshRate = 0.0);
    ~DisplayLinkScroller() override;

    bool isAvailable() const { return m_displayLink != nullptr; }
    bool isRunning() const override { return m_isRunning; }
    void start() override;
    // Forgets the last frame's time, so the first frame after the next start counts 1/60 s;
    // a remainder below 0.1 point is kept for the next steps.
    void stop() override;
    void updatePixelsPerSecond(double pixelsPerSecond) override;

private:
    void setupDisplayLink(double refreshRate);
    void tick(DisplayLinkTimestamp timestamp);

    std::unique_ptr<DisplayLink> m_displayLink;
    bool m_isRunning = false;
    double m_pixelsPerSecond = 20.0;
    double m_scrollRemainder = 0.0;
    std::optional<DisplayLinkTimestamp> m_lastTimestamp;
    std::mutex m_lock;
};
