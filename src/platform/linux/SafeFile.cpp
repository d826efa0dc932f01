#include "platform/SafeFile.h"

#include "platform/linux/UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace SafeFile {

namespace {

QString describe(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

int openRetrying(const char *path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Writes all of `bytes` at `offset` onward; returns 0 or the error of the write that failed.
int writeAll(int fd, const QByteArray &bytes, off_t offset)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::pwrite(fd, data, static_cast<size_t>(left), offset);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return EIO;
        data += written;
        offset += written;
        left -= written;
    }
    return 0;
}

int syncRetrying(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// Makes a rename in `folder` durable. Some file systems cannot sync a folder (EINVAL); only a
// real input/output error counts as a failure then.
int syncFolder(const QByteArray &folder)
{
    const UniqueFd fd(openRetrying(folder.constData(), O_RDONLY | O_DIRECTORY));
    if (!fd.valid())
        return 0;
    const int error = syncRetrying(fd.get());
    return error == EIO ? error : 0;
}

mode_t currentUmask()
{
    // umask() can only be read by setting it, which would race with other threads creating
    // files; the kernel reports it here instead.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:"))
                return static_cast<mode_t>(line.mid(6).trimmed().toUInt(nullptr, 8));
        }
    }
    return 022;
}

// The file a path finally names, following symbolic links (also dangling ones), so that a
// link in the user's dot files stays a link and the file it names is replaced.
QString finalTarget(const QString &path)
{
    QString current = path;
    for (int hop = 0; hop < 40; ++hop) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        current = info.symLinkTarget();
        if (current.isEmpty())
            return path;
    }
    return current;
}

bool isOurTemporary(const char *entry, const QByteArray &prefix)
{
    return std::strncmp(entry, prefix.constData(), static_cast<size_t>(prefix.size())) == 0 &&
           std::strlen(entry) == static_cast<size_t>(prefix.size()) + 6;
}

// A writer holds an exclusive lock on its temporary file until it has renamed it. A lock that
// can be taken means the writer is gone (the kernel drops the lock of a killed process), so the
// file is a leftover.
void removeLeftovers(const QByteArray &folder, const QByteArray &prefix)
{
    const UniqueFd folderFd(openRetrying(folder.constData(), O_RDONLY | O_DIRECTORY));
    if (!folderFd.valid())
        return;
    DIR *dir = ::fdopendir(::dup(folderFd.get()));
    if (!dir)
        return;
    std::vector<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        if (isOurTemporary(entry->d_name, prefix))
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);

    for (const QByteArray &name : names) {
        const UniqueFd fd(::openat(folderFd.get(), name.constData(),
                                   O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened
        {
        };
        if (!fd.valid() || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
            continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue; // a live writer's
        struct stat named
        {
        };
        if (::fstatat(folderFd.get(), name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlinkat(folderFd.get(), name.constData(), 0);
    }
}

// The temporary file, open, locked and still linked under its name.
int createTemporary(QByteArray &name, const QByteArray &folder, const QByteArray &prefix)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        QByteArray pattern = folder + '/' + prefix + "XXXXXX";
        UniqueFd fd(::mkostemp(pattern.data(), O_CLOEXEC));
        if (!fd.valid())
            return -1;
        // Between creating and locking, a cleaner may have taken the file for a leftover and
        // unlinked it; then start over with a fresh name.
        int locked;
        do {
            locked = ::flock(fd.get(), LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        struct stat info
        {
        };
        if (locked == 0 && ::fstat(fd.get(), &info) == 0 && info.st_nlink > 0) {
            name = pattern;
            return fd.release();
        }
    }
    errno = EAGAIN;
    return -1;
}

WriteResult failure(int error)
{
    return {false, describe(error)};
}

// The folder refuses a new file, but the file itself may be written. The file never gets
// shorter or passes through a state a reader would misread: one write puts the new text over the
// old, padded with blanks to the old length (JSON and Markdown readers skip trailing blanks), and
// space for a longer text is reserved first without changing the length, so a kill or a full
// disk at any point leaves either the old text or the new one.
WriteResult writeInPlace(const QByteArray &target, const QByteArray &bytes, int folderError)
{
    const UniqueFd fd(openRetrying(target.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid())
        return failure(folderError);
    struct stat info
    {
    };
    if (::fstat(fd.get(), &info) != 0)
        return failure(errno);
    if (!S_ISREG(info.st_mode))
        return {false, QStringLiteral("Not a regular file")};
    const off_t oldSize = info.st_size;
    QByteArray text = bytes;
    if (text.size() < oldSize)
        text.append(QByteArray(static_cast<qsizetype>(oldSize - text.size()), ' '));
    if (text.size() > oldSize) {
        int error = 0;
        while (::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, text.size()) != 0) {
            error = errno;
            if (error != EINTR)
                break;
            error = 0;
        }
        // A file system without reservations: the free space is checked instead.
        if (error == EOPNOTSUPP) {
            struct statfs space
            {
            };
            if (::fstatfs(fd.get(), &space) == 0 &&
                static_cast<unsigned long long>(space.f_bavail) * space.f_bsize <
                    static_cast<unsigned long long>(text.size() - oldSize))
                return failure(ENOSPC);
        } else if (error) {
            return failure(error);
        }
    }
    if (const int error = writeAll(fd.get(), text, 0))
        return failure(error);
    if (const int error = syncRetrying(fd.get()))
        return failure(error);
    return {true, {}};
}

} // namespace

WriteResult writeAtomically(const QString &path, const QByteArray &bytes, NewFileMode mode)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return {false, QStringLiteral("No usable location for \"%1\"").arg(path)};
    const QString targetPath = finalTarget(path);
    const QFileInfo targetInfo(targetPath);
    const QByteArray target = encoded(targetPath);
    const QByteArray folder = encoded(targetInfo.absolutePath());
    const QByteArray prefix = '.' + encoded(targetInfo.fileName()) + temporaryMarker;

    // Only a regular file is ever replaced: renaming over a pipe or a device that a link names
    // (config.json -> /dev/zero) would put our text in place of a system's device.
    struct stat existing
    {
    };
    if (::stat(target.constData(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return {false, S_ISDIR(existing.st_mode) ? describe(EISDIR)
                                                 : QStringLiteral("Not a regular file")};

    removeLeftovers(folder, prefix);

    QByteArray temporary;
    UniqueFd fd(createTemporary(temporary, folder, prefix));
    if (!fd.valid()) {
        const int error = errno;
        if (error == EACCES || error == EPERM)
            return writeInPlace(target, bytes, error);
        return failure(error);
    }
    const auto abandon = [&](int error) {
        ::unlink(temporary.constData());
        return failure(error);
    };

    // The new file takes the old one's mode and owner; a new file gets the asked-for mode.
    struct stat old
    {
    };
    if (::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (::fchmod(fd.get(), old.st_mode & 07777) != 0)
            return abandon(errno);
        if (::geteuid() == 0 && ::fchown(fd.get(), old.st_uid, old.st_gid) != 0)
            return abandon(errno);
    } else if (mode == NewFileMode::standard) {
        if (::fchmod(fd.get(), 0666 & ~currentUmask()) != 0)
            return abandon(errno);
    }

    if (const int error = writeAll(fd.get(), bytes, 0))
        return abandon(error);
    if (const int error = syncRetrying(fd.get()))
        return abandon(error);
    // Renamed while still locked, so no cleaner can take it for a leftover first.
    if (::rename(temporary.constData(), target.constData()) != 0)
        return abandon(errno);
    const int folderError = syncFolder(folder);
    const int closeError = fd.close();
    if (folderError)
        return failure(folderError);
    if (closeError)
        return failure(closeError);
    return {true, {}};
}

ReadResult readRegularFile(const QString &path, qint64 maxBytes)
{
    using Status = ReadResult::Status;
    if (path.isEmpty())
        return {Status::missing, {}, {}};
    // Without blocking: opening a pipe would otherwise wait for a writer for ever.
    const UniqueFd fd(openRetrying(encoded(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid()) {
        const int error = errno;
        if (error == ENOENT)
            return {Status::missing, {}, {}};
        return {Status::failed, {}, describe(error)};
    }
    // Checked on what was opened, not on the name, which may have been swapped meanwhile.
    struct stat info
    {
    };
    if (::fstat(fd.get(), &info) != 0)
        return {Status::failed, {}, describe(errno)};
    if (S_ISDIR(info.st_mode))
        return {Status::failed, {}, describe(EISDIR)};
    if (!S_ISREG(info.st_mode))
        return {Status::failed, {}, QStringLiteral("Not a regular file")};
    const auto tooLarge = [maxBytes] {
        return ReadResult{Status::failed,
                          {},
                          QStringLiteral("The file is larger than %1 bytes").arg(maxBytes),
                          true};
    };
    if (maxBytes >= 0 && info.st_size > maxBytes)
        return tooLarge();

    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return {Status::failed, {}, describe(errno)};
        }
        if (got == 0)
            break;
        // A file that grows while it is read is still held to the limit.
        if (maxBytes >= 0 && bytes.size() + got > maxBytes)
            return tooLarge();
        bytes.append(buffer, static_cast<qsizetype>(got));
    }
    return {Status::ok, std::move(bytes), {}};
}

QString createPrivateFolder(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return QStringLiteral("No usable location for \"%1\"").arg(path);
    const QString clean = QDir::cleanPath(path);
    qsizetype from = 1;
    for (;;) {
        const qsizetype slash = clean.indexOf(QLatin1Char('/'), from);
        const QString part = slash < 0 ? clean : clean.left(slash);
        const QByteArray name = encoded(part);
        if (::mkdir(name.constData(), 0700) != 0) {
            const int error = errno;
            struct stat info
            {
            };
            // A read-only file system answers EROFS even for a folder that exists.
            if (::stat(name.constData(), &info) != 0)
                return describe(error);
            if (!S_ISDIR(info.st_mode))
                return describe(ENOTDIR);
        }
        if (slash < 0)
            return {};
        from = slash + 1;
    }
}

QString homeFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("HOME");
    if (!fromEnvironment.isEmpty() && QDir::isAbsolutePath(fromEnvironment) &&
        QFileInfo(fromEnvironment).isDir())
        return QDir::cleanPath(fromEnvironment);

    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd *found = nullptr;
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (found && found->pw_dir) {
        const QString fromDatabase = QFile::decodeName(found->pw_dir);
        if (QDir::isAbsolutePath(fromDatabase))
            return QDir::cleanPath(fromDatabase);
    }
    // A HOME that does not exist yet is still the user's choice; anything relative is not.
    if (!fromEnvironment.isEmpty() && QDir::isAbsolutePath(fromEnvironment))
        return QDir::cleanPath(fromEnvironment);
    return {};
}

} // namespace SafeFile
