#pragma once

#include <QString>

#include <mutex>
#include <utility>

// Work handed to a pool thread in a way ThreadSanitizer can follow. The pools' own queue locks
// are inside Qt, which is not built for it, so a worker's first look at the task it was given
// would otherwise be reported as racing the task's construction.
namespace ThreadHandOver {

inline std::mutex &lock()
{
    static std::mutex handOver;
    return handOver;
}

// Calls `start` with `task` wrapped so that it runs only once `start` has returned: the hand-over
// happens under the lock, and the worker takes the same lock before it begins.
template<typename Start, typename Task> decltype(auto) start(Start &&start, Task task)
{
    const std::lock_guard handingOver(lock());
    return std::forward<Start>(start)([task = std::move(task)]() mutable {
        {
            const std::lock_guard seen(lock());
        }
        return task();
    });
}

// A copy that shares nothing with the caller's text: a shared one is released on whichever
// thread lets go last, through a reference count that Qt changes out of ThreadSanitizer's sight.
// One copy of a script per change costs little.
inline QString ownCopy(const QString &text)
{
    return QString(text.constData(), text.size());
}

} // namespace ThreadHandOver
