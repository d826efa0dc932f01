#pragma once

#include "settings/SettingsTypes.h"

#include <QColor>
#include <QString>

// The prompter's statistics label: word count and the time the rest of the script takes to
// scroll through at the reading speed of the chosen rate.
namespace ReadingStatistics {

// Points per second a reader covers at `rate`: the auto-scroll speed at scroll speed 4.
double readingSpeed(ScrollRate rate);

// "~5s", "~1m40s", "~4m": whole seconds, rounded to the nearest 5 (halves away from zero), and
// never less than 5 seconds.
QString readingTimeText(double scrollablePoints, ScrollRate rate);

// "412 words • ~1m40s".
QString labelText(qint64 words, double scrollablePoints, ScrollRate rate);

// Green for slow, yellow for medium, red for fast.
QColor labelColor(ScrollRate rate);

} // namespace ReadingStatistics
