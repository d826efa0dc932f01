#pragma once

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <poll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace childexit {

// Waits until the child `pid` ends, woken by its end (a pidfd), for at most `timeout`. True
// with its wait status in `status`; false when the time ran out first (the child still runs).
// Without pidfds (a kernel before 5.3) it waits for the end with no limit of its own.
inline bool waitFor(pid_t pid, std::chrono::milliseconds timeout, int &status)
{
    const int pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{pidfd, POLLIN, 0};
            const int n = ::poll(&ready, 1, int(std::max<long long>(left.count(), 0)));
            if (n > 0)
                break;
            if (n == 0 || errno != EINTR) {
                ::close(pidfd);
                return false;
            }
        }
        ::close(pidfd);
    }
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

} // namespace childexit
