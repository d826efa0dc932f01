#include "platform/MemoryPolicy.h"

#include <cstdlib>
#include <cstring>

#include <malloc.h>

extern char **environ;

namespace MemoryPolicy {

namespace {

// The main arena and one shared by every other thread.
constexpr int arenaMax = 2;
// Blocks from this size up are mapped alone, and heap tops past it are given back.
constexpr int largeBlock = 128 * 1024;

bool userTunedTheAllocator()
{
    for (char **entry = environ; entry && *entry; ++entry) {
        if (std::strncmp(*entry, "GLIBC_TUNABLES=", 15) == 0 ||
            std::strncmp(*entry, "MALLOC_", 7) == 0)
            return true;
    }
    return false;
}

} // namespace

void keepLean()
{
    if (userTunedTheAllocator())
        return;
    mallopt(M_ARENA_MAX, arenaMax);
    // Setting either fixes it, which also ends glibc's raising of the mmap threshold.
    mallopt(M_MMAP_THRESHOLD, largeBlock);
    mallopt(M_TRIM_THRESHOLD, largeBlock);
}

void giveBackFreed()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace MemoryPolicy
