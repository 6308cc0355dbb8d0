// Clocks, threads and GUIDs.
#include "platform/debug.h"
#include "platform/thread.h"
#include "platform/time.h"

#include "nelvo/exception.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace time_thread_test {

namespace {

using namespace platform;

// Checks time, threads and GUIDs through the platform calls. A ScopedClock puts a FakeClock behind
// the free time functions, so wrapping can be tested without waiting, while the system clock test
// really sleeps. The GUID test swaps the random source in the same spirit and has to put the
// previous one back itself.
TEST(FakeClock, TickDifferencesWrapAt32Bits)
{
    // Five milliseconds below 2^32 the tick count reads 0xFFFFFFFB. Ten later it has wrapped to 5,
    // and 5 - 0xFFFFFFFB in 32-bit arithmetic is 10 again.
    FakeClock clock((std::uint64_t(1) << 32) - 5);
    ScopedClock use(clock);
    std::uint32_t before = GetTickCount();
    EXPECT_EQ(before, 0xFFFFFFFBu);
    clock.Advance(10);
    std::uint32_t after = timeGetTime();
    EXPECT_EQ(after, 5u);
    EXPECT_EQ(TickDifference(after, before), 10u);
    Sleep(7);   // the fake clock's sleep only moves it
    EXPECT_EQ(TickDifference(GetTickCount(), before), 17u);
    // The counter is 64 bits wide and does not wrap with the ticks: 2^32 - 5 + 10 + 7
    // milliseconds, times 1000000 for nanoseconds.
    EXPECT_EQ(QueryPerformanceCounter(), static_cast<std::int64_t>(((std::uint64_t(1) << 32) + 12) * 1000000));
}

TEST(FakeClock, ManyThreadsAdvanceItTogether)
{
    FakeClock clock(0);
    std::vector<Thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back("advance", [&clock]() {
            for (int step = 0; step < 1000; ++step)
                clock.Sleep(1);
        });
    for (Thread& thread : threads)
        thread.Join();
    EXPECT_EQ(clock.Milliseconds(), 4000u);
}

TEST(SystemClock, NeverGoesBackAcrossASleep)
{
    EXPECT_EQ(QueryPerformanceFrequency(), 1000000000);
    std::uint32_t tick = GetTickCount();
    std::int64_t count = QueryPerformanceCounter();
    for (int i = 0; i < 3; ++i) {
        Sleep(2);
        std::uint32_t next_tick = GetTickCount();
        std::int64_t next_count = QueryPerformanceCounter();
        EXPECT_GE(next_count - count, 2000000) << "a sleep lasts at least its time";
        EXPECT_GE(TickDifference(next_tick, tick), 1u);
        // A tick count that went back by 1 would give 0xFFFFFFFF, which passes the check above, so
        // the upper half of the range is ruled out here.
        EXPECT_LT(TickDifference(next_tick, tick), 0x80000000u) << "the tick count went back";
        tick = next_tick;
        count = next_count;
    }
}

TEST(Threads, RunsItsBodyUnderItsNameAndIsJoined)
{
    std::atomic<bool> ran{false};
    // Neither body_id nor name is atomic: the thread writes them and the test reads them only
    // after Join, which orders the two.
    DWORD body_id = 0;
    char name[32] = {};
    Thread thread("ResourceLoadingThread", [&]() {
        body_id = CurrentThreadId();
        pthread_getname_np(pthread_self(), name, sizeof name);
        ran = true;
    });
    EXPECT_TRUE(thread.Joinable());
    EXPECT_TRUE(thread.SetPriority(THREAD_PRIORITY_ABOVE_NORMAL));
    thread.Join();
    EXPECT_FALSE(thread.Joinable());
    EXPECT_TRUE(ran);
    EXPECT_NE(body_id, 0u);
    EXPECT_NE(body_id, CurrentThreadId());
    // Linux keeps 15 characters of a thread name plus the null, so the last six are cut off.
    EXPECT_STREQ(name, "ResourceLoading");
    thread.Join();   // a second join does nothing
}

TEST(ThreadDeathTest, DestroyingAnUnjoinedThreadStopsTheProcess)
{
    // This style runs the test program afresh for the dying child instead of only forking, which
    // is more reliable when threads are involved.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH({ Thread thread("forgotten", []() {}); }, "without Join");
}

TEST(Guid, TwoAreDifferentAndComeFromTheSource)
{
    GUID first = CreateGuid();
    GUID second = CreateGuid();
    EXPECT_NE(std::memcmp(&first, &second, sizeof first), 0);

    RandomSource previous = SetGuidSourceForTesting([](void* buffer, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i)
            static_cast<unsigned char*>(buffer)[i] = static_cast<unsigned char>(i);
        return true;
    });
    GUID counted = CreateGuid();
    // The bytes lie in memory as given: the words are little-endian.
    EXPECT_EQ(counted.Data1, 0x03020100u);
    EXPECT_EQ(counted.Data2, 0x0504u);
    EXPECT_EQ(counted.Data3, 0x0706u);
    EXPECT_EQ(counted.Data4[0], 8);
    EXPECT_EQ(counted.Data4[7], 15);

    SetGuidSourceForTesting([](void*, std::size_t) { return false; });
    EXPECT_THROW(CreateGuid(), nelvo::Exception);
    // The source outlives this test, so without this step later CreateGuid calls would go on
    // failing.
    SetGuidSourceForTesting(previous);
    EXPECT_NO_THROW(CreateGuid());
}

} // namespace

} // namespace time_thread_test
