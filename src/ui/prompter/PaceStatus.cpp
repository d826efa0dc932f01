#include "ui/prompter/PaceStatus.h"

#include <cmath>

namespace PaceStatus {

QString clock(double seconds, bool roundUp)
{
    const double whole = roundUp ? std::ceil(seconds - 1e-9) : std::floor(seconds + 1e-9);
    const qint64 total = std::isfinite(seconds) && seconds > 0 ? qint64(whole) : 0;
    const qint64 hours = total / 3600;
    const qint64 minutes = total / 60 % 60;
    const qint64 rest = total % 60;
    return hours > 0 ? QStringLiteral("%1:%2:%3")
                           .arg(hours)
                           .arg(minutes, 2, 10, QLatin1Char('0'))
                           .arg(rest, 2, 10, QLatin1Char('0'))
                     : QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}

QString text(int wordsPerMinute, double secondsLeft)
{
    return QStringLiteral("%1 wpm · %2 left").arg(wordsPerMinute).arg(clock(secondsLeft, true));
}

QString text(int wordsPerMinute, double secondsLeft, double elapsedSeconds)
{
    return QStringLiteral("%1 · %2").arg(clock(elapsedSeconds, false),
                                         text(wordsPerMinute, secondsLeft));
}

} // namespace PaceStatus
