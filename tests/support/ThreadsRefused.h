#pragma once

#include <pthread.h>

#include <cstddef>

// While it exists, the system refuses every new thread of this process: the default stack asked
// for is larger than the address space, so creating a thread fails as it does when the system
// is out of them. Threads that already run are not touched.
class ThreadsRefused
{
public:
    ThreadsRefused()
    {
        pthread_getattr_default_np(&m_saved);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, std::size_t(1) << 50);
        pthread_setattr_default_np(&huge);
        pthread_attr_destroy(&huge);
    }
    ~ThreadsRefused()
    {
        pthread_setattr_default_np(&m_saved);
        pthread_attr_destroy(&m_saved);
    }
    ThreadsRefused(const ThreadsRefused &) = delete;
    ThreadsRefused &operator=(const ThreadsRefused &) = delete;

private:
    pthread_attr_t m_saved;
};
