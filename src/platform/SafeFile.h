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

// Replaces `path` with `bytes` as a whole: the old file stays byte for byte on any failure.
WriteResult writeAtomically(const QString &path, const QByteArray &bytes);

struct ReadResult
{
    enum class Status { ok, missing, failed };
    Status status = Status::failed;
    QByteArray bytes;
    QString error; // the platform's description when failed

    bool ok() const { return status == Status::ok; }
};

inline constexpr qint64 noSizeLimit = -1;

// Reads a regular file whole without ever blocking on a pipe or reading a device; a file larger
// than `maxBytes` (when given) fails. A missing file (also a dangling link) is `missing`.
ReadResult readRegularFile(const QString &path, qint64 maxBytes = noSizeLimit);

} // namespace SafeFile
