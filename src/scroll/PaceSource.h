#pragma once

// What auto-scroll asks of the script on screen to keep a pace in words per minute: the speed
// and the time left with the words at the reader's line. Both are 0 without words.
class PaceSource
{
public:
    virtual ~PaceSource() = default;

    virtual double pointsPerSecond(double wordsPerMinute) const = 0;
    virtual double secondsLeft(double wordsPerMinute) const = 0;
};
