#include "ui/prompter/ReadingStatistics.h"

#include "ui/SystemColors.h"

#include <algorithm>
#include <cmath>

namespace ReadingStatistics {

double readingSpeed(ScrollRate rate)
{
    return tickFactor(rate) * 1.6;
}

QString readingTimeText(double scrollablePoints, ScrollRate rate)
{
    const double raw = scrollablePoints / readingSpeed(rate) / 5;
    const qint64 seconds = 5 * static_cast<qint64>(std::round(raw));
    if (seconds < 60)
        return QStringLiteral("~%1s").arg(std::max<qint64>(seconds, 5));
    const qint64 minutes = seconds / 60;
    const qint64 rest = seconds % 60;
    QString text = QStringLiteral("~%1m").arg(minutes);
    if (rest != 0)
        text += QStringLiteral("%1s").arg(rest);
    return text;
}

QString labelText(qint64 words, double scrollablePoints, ScrollRate rate)
{
    return QStringLiteral("%1 words • %2").arg(words).arg(readingTimeText(scrollablePoints, rate));
}

QColor labelColor(ScrollRate rate)
{
    switch (rate) {
    case ScrollRate::slow:
        return SystemColors::green();
    case ScrollRate::medium:
        return SystemColors::yellow();
    case ScrollRate::fast:
        return SystemColors::red();
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace ReadingStatistics
