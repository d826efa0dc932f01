#include "ui/prompter/PaceStatus.h"

#include <cmath>

namespace PaceStatus {

QString text(int wordsPerMinute, double secondsLeft)
{
    const qint64 total =
        std::isfinite(secondsLeft) && secondsLeft > 0 ? qint64(std::ceil(secondsLeft - 1e-9)) : 0;
    const qint64 hours = total / 3600;
    const qint64 minutes = total / 60 % 60;
    const qint64 seconds = total % 60;
    const QString time =
        hours > 0 ? QStringLiteral("%1:%2:%3")
                        .arg(hours)
                        .arg(minutes, 2, 10, QLatin1Char('0'))
                        .arg(seconds, 2, 10, QLatin1Char('0'))
                  : QStringLiteral("%1:%2").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1 wpm · %2 left").arg(wordsPerMinute).arg(time);
}

} // namespace PaceStatus
