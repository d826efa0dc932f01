#pragma once

#include <QString>

// What the statistics say while auto-scroll keeps a pace in words: the pace and the time the
// rest of the script takes at it.
namespace PaceStatus {

// "140 wpm · 3:12 left": minutes and seconds (hours too from an hour on), rounded up to the
// next whole second, so that "0:00 left" means the script has been read.
QString text(int wordsPerMinute, double secondsLeft);
// With the time spent speaking first, in whole seconds gone: "0:42 · 140 wpm · 3:12 left".
QString text(int wordsPerMinute, double secondsLeft, double elapsedSeconds);
// "m:ss" or "h:mm:ss" of `seconds`, rounded up or down to a whole second.
QString clock(double seconds, bool roundUp);

} // namespace PaceStatus
