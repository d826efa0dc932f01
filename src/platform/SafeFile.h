#pragma once

#include <QByteArray>
#include <QString>

// The one way Cuebrow writes and reads a file of its own (settings, scripts, the event log) or of
// the note app (vault list, plugin list, plugin files).
namespace SafeFile {

struct WriteResult
{
    bool ok = false;
    QString error; // the platform's description when !ok
};

// Who may read a file that a write creates; a file that is replaced keeps its own mode.
enum class NewFileMode {
    privateToUser, // 0600: the user's settings and scripts
    standard,      // 0666 less the umask: files in other programs' folders (a vault)
};

// Replaces `path` with `bytes` as a whole: a temporary file in the same folder, every write
// checked, synced, renamed over the old file, the folder synced. On any failure the old file
// stays byte for byte. A folder that refuses new files while the file itself is writable gets
// the bytes in place instead, in one write that never shortens the file: a shorter text is
// padded with blanks to the old length, so a kill at any point leaves the old or the new text. A
// symbolic link is followed, so the file it names is replaced; anything but a regular file (a pipe,
// a device, a folder) is never replaced. Temporary files that a killed run left behind for the same
// file are removed on the way.
WriteResult writeAtomically(const QString &path, const QByteArray &bytes,
                            NewFileMode mode = NewFileMode::privateToUser);

struct ReadResult
{
    enum class Status { ok, missing, failed };
    Status status = Status::failed;
    QByteArray bytes;
    QString error;         // the platform's description when failed
    bool tooLarge = false; // failed because the file is larger than the bound asked for

    bool ok() const { return status == Status::ok; }
};

inline constexpr qint64 noSizeLimit = -1;
// A settings file or a list of vaults or plugins is a few kilobytes; megabytes of it are not a
// real one and are refused rather than parsed.
inline constexpr qint64 maxJsonBytes = 2 * 1024 * 1024;

// Reads a regular file whole without ever blocking on a pipe or reading a device: the file is
// opened without blocking and checked on the open descriptor. A file larger than `maxBytes`
// (when given) fails. A missing file (also a dangling link) is `missing`.
ReadResult readRegularFile(const QString &path, qint64 maxBytes = noSizeLimit);

// Creates `path` with its missing parents, each private to the user (0700); folders that exist
// keep their mode. Returns an empty text on success, else the platform's description.
QString createPrivateFolder(const QString &path);

// The user's home folder: HOME when it names an absolute, existing folder, else the one the user
// database records. Empty when neither is usable (never "/" by accident).
QString homeFolder();

// Temporary files of writeAtomically are named "." + file name + this + six random characters.
inline constexpr const char *temporaryMarker = ".cuebrow-tmp-";

} // namespace SafeFile
