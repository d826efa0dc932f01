#pragma once

#include <QString>

// Moving one of the user's files to another folder without ever losing it.
namespace FileMove {

// Moves the file (or symbolic link) `from` to `to`, which must not exist; `to`'s folder must.
// On one file system this is a rename. Across file systems the bytes are copied to a temporary
// file beside `to`, synced, renamed into place and the folder synced, and only then is `from`
// removed. An existing `to` is never replaced.
struct Result
{
    bool moved = false; // `to` holds the file; when false, `from` is untouched and no partial
                        // copy is left behind
    QString error;      // why not; or, moved, why the original could not be removed after the copy
};
Result moveFile(const QString &from, const QString &to);

// Removes `path` only when it is an empty folder; true when it is gone.
bool removeEmptyFolder(const QString &path);

} // namespace FileMove
