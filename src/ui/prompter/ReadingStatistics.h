#pragma once

#include "settings/SettingsTypes.h"

#include <QColor>
#include <QString>

// The prompter's statistics label: word count and the time the rest of the script takes to
// scroll through at the speed auto-scroll runs at.
namespace ReadingStatistics {

// "~5s", "~1m40s", "~4m": whole seconds at `pointsPerSecond`, rounded to the nearest 5 (halves
// away from zero), and never less than 5 seconds.
QString readingTimeText(double scrollablePoints, double pointsPerSecond);

// "412 words • ~1m40s", "1 word • ~5s".
QString labelText(qint64 words, double scrollablePoints, double pointsPerSecond);

// Green for slow, yellow for medium, red for fast.
QColor labelColor(ScrollRate rate);

} // namespace ReadingStatistics
