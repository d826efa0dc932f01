#pragma once

#include <QtGlobal>

#include <functional>

// The time spent speaking a script: from the first start of auto-scroll on it, pauses
// included (the speaker goes on talking), until the script ends or starts over.
class SpeakingClock
{
public:
    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;

    // The steady clock unless a test gives its own.
    explicit SpeakingClock(Clock now = {});

    // Starts the time, once: later starts change nothing until reset().
    void start();
    // Holds the time where it is (the script has ended); start() does not go on from there.
    void stop();
    void reset();
    bool isStarted() const { return m_started; }
    double elapsedSeconds() const;

private:
    Clock m_now;
    bool m_started = false;
    bool m_stopped = false;
    qint64 m_startedAt = 0;
    qint64 m_stoppedAt = 0;
};
