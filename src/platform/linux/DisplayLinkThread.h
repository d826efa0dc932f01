#pragma once

#include "platform/DisplayLink.h"

#include <condition_variable>
#include <mutex>
#include <thread>

// The display link on Linux: X11 offers no refresh callback to a plain client, so a thread of
// the link's own sleeps until absolute steady-clock deadlines one refresh period apart. Absolute
// deadlines keep the period exact over time: a late wake-up delays one frame, not all after it.
class DisplayLinkThread final : public DisplayLink
{
public:
    explicit DisplayLinkThread(double refreshRate);
    ~DisplayLinkThread() override;

    void setOutputCallback(OutputCallback callback) override;
    void start() override;
    void stop() override;
    bool isRunning() const override;
    double refreshRate() const override { return m_refreshRate; }
    std::uint64_t hostClockFrequency() const override;

private:
    void run();

    const double m_refreshRate;
    const double m_periodNanoseconds;

    // Held while a frame is delivered, so that replacing the callback never races a frame.
    std::mutex m_callbackMutex;
    OutputCallback m_callback;

    std::mutex m_stateMutex;
    std::condition_variable m_wakeUp;
    bool m_stopRequested = false;
    std::thread m_thread;
};
