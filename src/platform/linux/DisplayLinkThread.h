#pragma once

#include "platform/DisplayLink.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// The display link on Linux: X11 offers no refresh callback to a plain client, so a thread of
// the link's own sleeps until absolute steady-clock deadlines one refresh period apart. Absolute
// deadlines keep the period exact over time: a late wake-up delays one frame, not all after it.
//
// The thread is started with the link and parked while the link is stopped, so that a link that
// exists can always run: a system out of threads fails the creation, where the caller can still
// choose another engine, never a later start().
class DisplayLinkThread final : public DisplayLink
{
public:
    // nullptr (with a warning) when the thread cannot be started.
    static std::unique_ptr<DisplayLinkThread> create(double refreshRate);
    ~DisplayLinkThread() override;

    void setOutputCallback(OutputCallback callback) override;
    void start() override;
    void stop() override;
    bool isRunning() const override;
    double refreshRate() const override { return m_refreshRate; }
    std::uint64_t hostClockFrequency() const override;

private:
    explicit DisplayLinkThread(double refreshRate);
    void run();
    // One run of frames, from a start until a stop or the end; called and returns with `lock`
    // held.
    void deliverFrames(std::unique_lock<std::mutex> &lock);

    const double m_refreshRate;
    const double m_periodNanoseconds;

    // Held while a frame is delivered, so that replacing the callback never races a frame.
    std::mutex m_callbackMutex;
    OutputCallback m_callback;

    mutable std::mutex m_stateMutex;
    // To the thread: start, stop or quit.
    std::condition_variable m_wakeUp;
    // From the thread: it has left a run of frames.
    std::condition_variable m_parked;
    bool m_running = false;
    bool m_inRun = false;
    bool m_quit = false;
    std::thread m_thread;
};
