#include "scroll/SpeakingClock.h"

#include <algorithm>
#include <chrono>

SpeakingClock::SpeakingClock(Clock now)
    : m_now(std::move(now))
{
    if (!m_now)
        m_now = [] {
            return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count());
        };
}

void SpeakingClock::start()
{
    if (m_started)
        return;
    m_started = true;
    m_stopped = false;
    m_startedAt = m_now();
}

void SpeakingClock::stop()
{
    if (!m_started || m_stopped)
        return;
    m_stopped = true;
    m_stoppedAt = m_now();
}

void SpeakingClock::reset()
{
    m_started = m_stopped = false;
}

double SpeakingClock::elapsedSeconds() const
{
    if (!m_started)
        return 0;
    const qint64 end = m_stopped ? m_stoppedAt : m_now();
    return std::max<qint64>(end - m_startedAt, 0) / 1000.0;
}
