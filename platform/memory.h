#pragma once
// Handing freed memory back to the system. The allocator keeps what a
// program frees for its next allocations, and memory freed in the middle
// of its heap stays with the process until the heap's top is freed too; a
// program that has just let go of a large set of objects (a level left)
// asks for the free pages to go back, so that its resident size falls
// again.
namespace platform {

// Returns the allocator's free pages to the system where the allocator
// can (glibc's); does nothing elsewhere. Takes a few milliseconds for a
// heap of a few hundred megabytes.
void ReleaseFreeMemory();

} // namespace platform
