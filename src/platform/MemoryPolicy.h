#pragma once

// How the process's allocator hands memory back. A prompter runs all day beside a recording
// program that needs the memory more.
namespace MemoryPolicy {

// Call first in main, before any thread starts. Keeps the heap close to what is in use: few
// per-thread arenas (each new layout is built on a pool thread and freed on another, which
// otherwise leaves every arena holding its own high-water mark), and large blocks (layout data,
// images) mapped on their own and returned when freed, instead of the threshold creeping up to
// the largest block ever freed. Leaves alone what the user set in the environment
// (GLIBC_TUNABLES, MALLOC_ARENA_MAX and the like).
void keepLean();

// Hands the free pages inside the heap back to the system: what a script or a layout freed
// stays resident otherwise, as small blocks freed among others still in use never reach the
// heap's top. Takes each arena's lock in turn: call it off the main thread, after freeing much.
void giveBackFreed();

} // namespace MemoryPolicy
