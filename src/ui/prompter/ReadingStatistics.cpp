#include "ui/prompter/ReadingStatistics.h"

#include "ui/SystemColors.h"

#include <algorithm>
#include <cmath>

namespace ReadingStatistics {

QString readingTimeText(double scrollablePoints, double pointsPerSecond)
{
    // Bounded so that a degenerate speed reads as a long time, never as an overflowed number.
    constexpr double maxSeconds = 1e9;
    const double raw = pointsPerSecond > 0 ? scrollablePoints / pointsPerSecond : maxSeconds;
    const qint64 seconds =
        5 * static_cast<qint64>(std::round(std::clamp(raw, 0.0, maxSeconds) / 5));
    if (seconds < 60)
        return QStringLiteral("~%1s").arg(std::max<qint64>(seconds, 5));
    const qint64 minutes = seconds / 60;
    const qint64 rest = seconds % 60;
    QString text = QStringLiteral("~%1m").arg(minutes);
    if (rest != 0)
        text += QStringLiteral("%1s").arg(rest);
    return text;
}

QString labelText(qint64 words, double scrollablePoints, double pointsPerSecond)
{
    const QString unit = words == 1 ? QStringLiteral("word") : QStringLiteral("words");
    return QStringLiteral("%1 %2 • %3")
        .arg(words)
        .arg(unit, readingTimeText(scrollablePoints, pointsPerSecond));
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
