#pragma once

#include "platform/DisplayLink.h"
#include "scroll/DisplayLinkScrollerDelegate.h"

#include <QObject>

#include <memory>
#include <mutex>
#include <optional>

// Auto-scroll driven by the display's refresh: each frame adds speed × the real time since the
// previous frame, and every 0.1 point or more is handed to the delegate on the main thread.
//
// Create, use and destroy it on the main thread; frames run on the link's own thread and touch
// only the speed (under m_lock), the remainder and the last timestamp.
class DisplayLinkScroller
{
public:
    // `refreshRate` is the prompter's screen's rate in Hz (QScreen::refreshRate()); 0 when
    // unknown, which runs at 60 Hz. Prints one line and stays unavailable when no display link
    // can be made.
    explicit DisplayLinkScroller(double refreshRate = 0.0);
    ~DisplayLinkScroller();
    DisplayLinkScroller(const DisplayLinkScroller &) = delete;
    DisplayLinkScroller &operator=(const DisplayLinkScroller &) = delete;

    void setDelegate(WeakScrollerDelegate delegate) { m_delegate = delegate; }
    DisplayLinkScrollerDelegate *delegate() const { return m_delegate.get(); }

    bool isAvailable() const { return m_displayLink != nullptr; }
    bool isRunning() const { return m_isRunning; }
    void start();
    // Forgets the last frame's time, so the first frame after the next start counts 1/60 s;
    // a remainder below 0.1 point is kept for the next steps.
    void stop();
    void updatePixelsPerSecond(double pixelsPerSecond);

private:
    void setupDisplayLink(double refreshRate);
    void tick(DisplayLinkTimestamp timestamp);
    void deliver(double step) const;

    WeakScrollerDelegate m_delegate;
    std::unique_ptr<DisplayLink> m_displayLink;
    bool m_isRunning = false;
    double m_pixelsPerSecond = 20.0;
    double m_scrollRemainder = 0.0;
    std::optional<DisplayLinkTimestamp> m_lastTimestamp;
    std::mutex m_lock;
    // Receives the queued steps on the main thread. It goes with the engine, and Qt drops the
    // calls still queued for it then: that is what makes a late step find no engine.
    QObject m_context;
};
