#pragma once

#include "sources/ContentSource.h"

#include <QtGlobal>

// The largest script read: far above any real one (a 100 MB script reads and scrolls), far below
// what a broken or hostile file could make the app allocate (a UTF-16 copy doubles it).
inline constexpr qint64 maxScriptBytes = 256 * 1024 * 1024;

// Reads a whole file as strict UTF-8: a missing file is noContent; an unreadable file, one larger
// than maxScriptBytes or bytes that are not UTF-8 fail with a description. Safe from any thread.
ContentReadResult readUtf8File(const QString &path);
