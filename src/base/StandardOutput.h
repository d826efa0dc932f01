#pragma once

#include <QString>

// The app's status lines ("Failed to load config: ...") go to standard output, one line each,
// flushed at once so that a supervising process sees them even when stdout is a pipe. Any
// thread.
void printLine(const QString &line);
