#pragma once

#include <QString>

// Link and image syntax for the word count, removed exactly as replacing every match of
//   links:   \[([^\]]+)\]\([^)]+\)    by "$1" (the link text)
//   images:  !\[[^\]]*\]\([^)]+\)     by nothing
// would (ICU semantics, matches found left to right without overlap). The expressions take
// quadratic time on brackets that never close ("[[[[…", many lines of "[word"), because every
// "[" scans to the end of the text again; this scan finds each closing bracket once.
namespace LinkStripper {

QString unwrapLinks(const QString &text);
QString removeImages(const QString &text);

} // namespace LinkStripper
