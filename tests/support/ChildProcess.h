#pragma once

// Runs a piece of a test in a forked child, for what a test process must not do to itself:
// fill a file system, lose its privileges, be killed mid-write. The child's standard output
// and a report of its own come back to the parent, which makes the assertions.

#include <QByteArray>
#include <QString>

#include "support/ChildExit.h"
#include "support/Wait.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ChildProcess {

// Exit status of a child that could not set up what it needed (no mount namespace, say).
inline constexpr int cannotSetUp = 77;

struct Outcome
{
    bool finished = false; // false: killed after the timeout
    int exitCode = -1;
    std::string output; // what the child printed on standard output
    std::string report; // what the body put in its report
};

namespace detail {
inline std::string readAll(int fd)
{
    std::string text;
    char buffer[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    return text;
}

inline int anonymousFile()
{
    char name[] = "/tmp/cuebrow-child-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd >= 0)
        ::unlink(name);
    return fd;
}
} // namespace detail

// Runs `body` in a child process; its return value is the child's exit code.
inline Outcome run(const std::function<int(std::string &report)> &body,
                   int timeoutSeconds = testwait::limitMs() / 1000)
{
    const int outputFd = detail::anonymousFile();
    const int reportFd = detail::anonymousFile();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A group of its own, so that a timeout ends whatever it started too.
        ::setpgid(0, 0);
        ::dup2(outputFd, STDOUT_FILENO);
        std::string report;
        const int code = body(report);
        std::fflush(nullptr);
        if (::write(reportFd, report.data(), report.size()) < 0)
            ::_exit(cannotSetUp + 1);
        ::_exit(code);
    }
    Outcome outcome;
    int status = 0;
    if (!childexit::waitFor(pid, std::chrono::seconds(timeoutSeconds), status)) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    outcome.finished = WIFEXITED(status);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.output = detail::readAll(outputFd);
    outcome.report = detail::readAll(reportFd);
    ::close(outputFd);
    ::close(reportFd);
    return outcome;
}

// In the child: a private mount namespace with a fresh tmpfs of `options` ("size=64k") over
// the existing folder `path`. False when this process may not mount (not root, no namespaces).
inline bool mountPrivateTmpfs(const QString &path, const char *options)
{
    if (::unshare(CLONE_NEWNS) != 0)
        return false;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    return ::mount("tmpfs", path.toLocal8Bit().constData(), "tmpfs", 0, options) == 0;
}

inline bool remountReadOnly(const QString &path)
{
    return ::mount(nullptr, path.toLocal8Bit().constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                   nullptr) == 0;
}

// In the child: fills the file system that holds `folder` until a write fails for lack of
// space, then frees `leaveFreeBytes` again (whole pages).
inline bool fillFileSystem(const QString &folder, long leaveFreeBytes)
{
    const QByteArray path = (folder + QStringLiteral("/filler")).toLocal8Bit();
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const std::string block(4096, 'f');
    off_t size = 0;
    for (;;) {
        const ssize_t written = ::write(fd, block.data(), block.size());
        if (written <= 0)
            break;
        size += written;
    }
    const bool full = errno == ENOSPC;
    const off_t kept = (size / 4096) * 4096 - leaveFreeBytes;
    const bool truncated = ::ftruncate(fd, kept > 0 ? kept : 0) == 0;
    ::close(fd);
    return full && truncated;
}

// In the child, when it runs as root: gives `paths` to the unprivileged user and becomes that
// user, so that permission bits apply. False when not root or when that fails.
inline bool becomeUnprivileged(std::initializer_list<QString> paths)
{
    constexpr uid_t nobody = 65534;
    if (::geteuid() != 0)
        return false;
    for (const QString &path : paths) {
        if (::chown(path.toLocal8Bit().constData(), nobody, nobody) != 0)
            return false;
    }
    return ::setgroups(0, nullptr) == 0 && ::setgid(nobody) == 0 && ::setuid(nobody) == 0;
}

} // namespace ChildProcess
