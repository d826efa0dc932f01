#pragma once

#include <cstdint>
#include <functional>
#include <memory>

// One frame's time on the host clock, in ticks of DisplayLink::hostClockFrequency().
struct DisplayLinkTimestamp
{
    std::uint64_t hostTime = 0;
};

// The display's refresh callback: once started, calls its output callback once per refresh on a
// thread of its own, with the time the frame is due on screen.
//
// start(), stop(), setOutputCallback() and destruction belong to the thread that created the
// link; the output callback runs on the link's thread and must not call back into the link.
class DisplayLink
{
public:
    // `now` is when the callback runs; `outputTime` is when the frame is due, which is what
    // animation should be timed by: it advances by whole periods even when the thread wakes late.
    using OutputCallback = std::function<void(const DisplayLinkTimestamp &now,
                                              const DisplayLinkTimestamp &outputTime)>;
    // Makes a link for a display refreshing at `refreshRate` Hz; nullptr when none can be made.
    using Factory = std::function<std::unique_ptr<DisplayLink>(double refreshRate)>;

    static constexpr double defaultRefreshRate = 60.0;

    DisplayLink() = default;
    DisplayLink(const DisplayLink &) = delete;
    DisplayLink &operator=(const DisplayLink &) = delete;
    // Destroying a running link stops it first.
    virtual ~DisplayLink() = default;

    // Replaces the callback; takes effect from the next frame (a frame being delivered finishes
    // with the old one).
    virtual void setOutputCallback(OutputCallback callback) = 0;
    // Starts the frames; does nothing when running.
    virtual void start() = 0;
    // Stops the frames and returns once none is being delivered any more; nothing when stopped.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // The rate the frames come at, in Hz.
    virtual double refreshRate() const = 0;
    // Host-clock ticks per second; the same for every link of one implementation.
    virtual std::uint64_t hostClockFrequency() const = 0;

    // A link for a screen that reports `refreshRate` Hz (QScreen::refreshRate()), from the
    // factory installed for tests if any, else the platform's own. nullptr when none can be made:
    // the caller falls back to something else.
    static std::unique_ptr<DisplayLink> create(double refreshRate);
    // The platform's own link, whatever factory is installed; nullptr when the platform cannot
    // run one (on Linux: no thread can be started for it).
    static std::unique_ptr<DisplayLink> createSystemLink(double refreshRate);
    // Installs `factory` for create(); an empty one restores the platform's.
    static void setFactoryForTesting(Factory factory);

    // The rate a link runs at for a reported rate: 60 Hz for screens that do not know theirs
    // (they report 0).
    static double effectiveRefreshRate(double reportedRefreshRate);
};
