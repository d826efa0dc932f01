#pragma once

#include <QString>

// Removes list markers at line starts exactly as replacing every match of
//   bullets:  (?m)^\s*[-*+]\s+
//   numbers:  (?m)^\s*\d+\.\s+
// by nothing would (ICU semantics: \s is White_Space, \d is \p{Nd}, a line starts after
// \n, \v, \f, \r, U+0085, U+2028 or U+2029 but not between \r and \n). The regular expressions
// take quadratic time on long runs of blank lines, because every line start inside the run
// scans the whole run again; this scan skips such a run once it has failed there.
namespace ListMarkerStripper {

enum class Marker { bullet, number };

QString strip(const QString &text, Marker marker);

} // namespace ListMarkerStripper
