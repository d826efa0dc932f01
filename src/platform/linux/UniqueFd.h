#pragma once

#include <cerrno>
#include <utility>

#include <unistd.h>

// A file descriptor closed on every path out; moving it hands the descriptor on. Where the
// close's own error matters (a file just written), close() it by hand and look at what it says.
class UniqueFd
{
public:
    explicit UniqueFd(int fd = -1)
        : m_fd(fd)
    {}
    ~UniqueFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    UniqueFd(UniqueFd &&other) noexcept
        : m_fd(other.release())
    {}
    UniqueFd &operator=(UniqueFd &&other) noexcept
    {
        if (this != &other) {
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = other.release();
        }
        return *this;
    }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Hands the descriptor to the caller, who closes it from now on.
    int release() { return std::exchange(m_fd, -1); }
    // Closes now and reports the close's own error (0 when it succeeded).
    int close()
    {
        const int fd = release();
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int m_fd;
};
