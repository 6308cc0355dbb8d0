// The test programs' entry. Like the program's own entry it closes every
// logging level first; tests that check records open the levels they need.
#include "nelvo/log.h"
#include "nelvo/profile_clock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef BRANNOC_CHECK_THREAD_NAMES
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>

// ./dev tsan runs only the tests whose suite or name holds "Threads", so a
// test that starts a thread without saying so would never meet
// ThreadSanitizer. The plain build counts every thread started while a test
// runs (through the C library's own pthread_create) and fails the program when
// such a test's name lacks the word. The sanitizers bring pthread_create
// interceptors of their own, so their builds leave this out.
namespace {
std::atomic<int> g_threads_started{0};
}

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*body)(void*), void* arg)
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    g_threads_started.fetch_add(1, std::memory_order_relaxed);
    return real(thread, attr, body, arg);
}

namespace {

class ThreadNameCheck : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override { g_threads_started.store(0); }
    void OnTestEnd(const testing::TestInfo& info) override
    {
        const std::string suite = info.test_suite_name();
        const std::string name = info.name();
        if (g_threads_started.load() == 0 || suite.find("Threads") != std::string::npos ||
            name.find("Threads") != std::string::npos)
            return;
        m_unnamed.push_back(suite + "." + name);
    }
    bool report() const
    {
        for (const std::string& test : m_unnamed)
            std::fprintf(stderr, "%s starts a thread: its suite or test name must hold \"Threads\"\n", test.c_str());
        return m_unnamed.empty();
    }

private:
    std::vector<std::string> m_unnamed;
};

} // namespace
#endif

namespace {

// Tests run headless and never touch the real per-user folders. The program
// sets this up itself rather than trusting its caller: ctest hands the tests it
// discovered one by one only the first variable of a list, and a developer may
// run a test program straight from a shell. A driver the caller chose (a test
// under a virtual X server) is kept; the folders are always the test home's.
void use_private_environment()
{
    const std::string home = BRANNOC_TEST_HOME;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
}

} // namespace

int main(int argc, char** argv)
{
    use_private_environment();
    nelvo::log_set_levels(nelvo::level_all, -2147483647);
    testing::InitGoogleTest(&argc, argv);
#ifdef BRANNOC_CHECK_THREAD_NAMES
    // The profiler's clock measures its counter once per process, on a thread
    // of its own; measured here, that thread is charged to no test.
    (void)nelvo::CpuInfo::get();
    auto* check = new ThreadNameCheck;   // the listener list owns it
    testing::UnitTest::GetInstance()->listeners().Append(check);
    const int result = RUN_ALL_TESTS();
    return check->report() ? result : 1;
#else
    return RUN_ALL_TESTS();
#endif
}
