#include "platform/FileMove.h"

#include "platform/linux/UniqueFd.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileMove {

namespace {

QString describe(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// rename(2) that refuses to replace; file systems without that flag get a check first (the
// single running instance is the only writer of these names while it starts).
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    struct stat existing = {};
    if (::lstat(to.constData(), &existing) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

int syncFolder(const QByteArray &folder)
{
    const UniqueFd fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        return errno;
    // Some file systems cannot sync a folder; the data itself is synced already.
    ::fsync(fd.get());
    return 0;
}

// Copies a regular file's bytes, mode and modification time into a new temporary file beside
// `to`, synced; returns 0 and its path, or an error with nothing left behind.
int copyToTemporary(const QByteArray &from, const QByteArray &to, QByteArray &temporary)
{
    const UniqueFd in(::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!in.valid())
        return errno;
    struct stat info = {};
    if (::fstat(in.get(), &info) != 0)
        return errno;
    // A pipe or a device under a file's name is not copied (a read could block or never end).
    if (!S_ISREG(info.st_mode))
        return EINVAL;
    const QFileInfo target(QFile::decodeName(to));
    temporary = QFile::encodeName(target.path() + QStringLiteral("/.") + target.fileName() +
                                  QStringLiteral(".cuebrow-move-XXXXXX"));
    UniqueFd out(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!out.valid())
        return errno;
    int error = 0;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t written = ::write(out.get(), buffer + done, size_t(got - done));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                error = errno;
                break;
            }
            done += written;
        }
        if (error)
            break;
    }
    if (!error && ::fchmod(out.get(), info.st_mode & 07777) != 0)
        error = errno;
    const timespec times[2] = {info.st_atim, info.st_mtim};
    if (!error)
        ::futimens(out.get(), times);
    if (!error && ::fsync(out.get()) != 0)
        error = errno;
    // The close's own error counts: it may be the first word of a full disk.
    if (const int closed = out.close(); closed != 0 && !error)
        error = closed;
    if (error)
        ::unlink(temporary.constData());
    return error;
}

// A link whose target is relative to its own folder; empty for an absolute one.
QByteArray relativeLinkTarget(const QByteArray &link)
{
    char target[4096];
    const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
    if (length <= 0 || target[0] == '/')
        return {};
    return QByteArray(target, length);
}

// Makes at `to` a link to what `from` links to, with a relative target made absolute, since
// the new folder is elsewhere.
int copyLink(const QByteArray &from, const QByteArray &to)
{
    char target[4096];
    const ssize_t length = ::readlink(from.constData(), target, sizeof target - 1);
    if (length < 0)
        return errno;
    QByteArray resolved(target, length);
    if (!resolved.startsWith('/'))
        resolved = QFile::encodeName(QFileInfo(QFile::decodeName(from)).path()) + '/' + resolved;
    return ::symlink(resolved.constData(), to.constData()) == 0 ? 0 : errno;
}

} // namespace

Result moveFile(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    struct stat info = {};
    if (::lstat(source.constData(), &info) != 0)
        return {false, describe(errno)};
    // A relative link would point elsewhere from the new folder: it is made anew instead.
    int error = S_ISLNK(info.st_mode) && !relativeLinkTarget(source).isEmpty()
                    ? EXDEV
                    : renameNoReplace(source, target);
    if (error == 0) {
        syncFolder(QFile::encodeName(QFileInfo(to).path()));
        return {true, {}};
    }
    if (error != EXDEV)
        return {false, describe(error)};

    if (S_ISLNK(info.st_mode)) {
        error = copyLink(source, target);
    } else {
        QByteArray temporary;
        error = copyToTemporary(source, target, temporary);
        if (!error) {
            error = renameNoReplace(temporary, target);
            if (error)
                ::unlink(temporary.constData());
        }
    }
    if (error)
        return {false, describe(error)};
    syncFolder(QFile::encodeName(QFileInfo(to).path()));
    // The copy is safe on disk; only now does the original go. Should that fail, both exist and
    // the new one is in use: nothing is lost either way.
    if (::unlink(source.constData()) != 0)
        return {true, describe(errno)};
    return {true, {}};
}

bool removeEmptyFolder(const QString &path)
{
    // rmdir(2) itself refuses a folder that holds anything.
    return ::rmdir(QFile::encodeName(path).constData()) == 0;
}

} // namespace FileMove
