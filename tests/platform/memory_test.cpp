// Freed memory handed back: the resident size falls once the pages that a
// large set of small objects took are free again.
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>

namespace memory_test {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOwnAllocator = true;  // the sanitizers' allocator keeps its own pages
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kOwnAllocator = true;
#else
constexpr bool kOwnAllocator = false;
#endif
#else
constexpr bool kOwnAllocator = false;
#endif

// The resident size, in bytes, from /proc.
long Resident()
{
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file)
        return -1;
    long size = 0, resident = -1;
    if (std::fscanf(file, "%ld %ld", &size, &resident) != 2)
        resident = -1;
    std::fclose(file);
    return resident * sysconf(_SC_PAGESIZE);
}

} // namespace

TEST(ReleaseFreeMemory, ResidentSizeFallsOnceSmallObjectsAreFreed)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "only glibc's allocator hands pages back";
#endif
    if (kOwnAllocator)
        GTEST_SKIP() << "the sanitizers' allocator keeps its own pages";
    // 64 MB in blocks of 1 KB, each written so that its pages are resident;
    // the last one stays, so that the heap's top is not free and freeing
    // alone gives nothing back.
    constexpr std::size_t count = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks(count);
    for (auto& block : blocks) {
        block.reset(new char[1024]);
        std::memset(block.get(), 1, 1024);
    }
    std::unique_ptr<char[]> last(new char[1024]);
    for (auto& block : blocks)
        block.reset();
    const long before = Resident();
    ASSERT_GT(before, 0);
    platform::ReleaseFreeMemory();
    const long after = Resident();
    EXPECT_LT(after, before - 32L * 1024 * 1024) << "before " << before << ", after " << after;
}

} // namespace memory_test
