#pragma once

#include "sources/ContentSource.h"

// Reads a whole file as strict UTF-8: a missing file is noContent, an unreadable file or bytes
// that are not UTF-8 fail with the platform's description. Safe from any thread.
ContentReadResult readUtf8File(const QString &path);
