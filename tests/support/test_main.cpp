// The test programs' entry. Like the program's own entry it closes every
// logging level first; tests that check records open the levels they need.
#include "nelvo/log.h"
#include "nelvo/profile_clock.h"
#include "nelvo/profiler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
//
// Each test process gets per-user folders of its own below the test home,
// removed once its tests end: what the engine keeps there by design (a
// single-instance lock file a product name, the empty data folders of the test
// applications, the settings store, the profiler's report) would otherwise pile
// up run after run or be written by every process of a folder at once, and
// the shards running side by side would share one settings store. A process
// the program starts again from itself (a death test's child) finds the
// folders in its environment and uses them as they are. Answers the folder to
// remove, empty when this process did not make it.
constexpr char kProcessHome[] = "BRANNOC_TEST_PROCESS_HOME";

std::string use_private_environment()
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string folders;
    std::string made;
    if (const char* inherited = std::getenv(kProcessHome); inherited && inherited[0] == '/') {
        folders = inherited;
    } else {
        std::string pattern = std::string(BRANNOC_TEST_HOME) + "/process-XXXXXX";
        std::filesystem::create_directories(BRANNOC_TEST_HOME);
        if (!mkdtemp(pattern.data())) {
            std::perror("test home: cannot make the process's folder");
            std::exit(1);
        }
        folders = made = pattern;
        for (const char* folder : {"/data", "/config", "/run"})
            std::filesystem::create_directory(folders + folder);
        setenv(kProcessHome, folders.c_str(), 1);
    }
    setenv("XDG_DATA_HOME", (folders + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folders + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folders + "/run").c_str(), 1);
    // The profiler's report goes there too, not beside the program, where
    // every test process of the folder would write it.
    nelvo::Profiler::set_report_file_for_testing(folders + "/profile.log");
    return made;
}

void remove_private_folders(const std::string& folders)
{
    if (folders.empty())
        return;
    // A test may have left a folder without write permission.
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(folders, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(folders, ignored);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string private_folders = use_private_environment();
    nelvo::log_set_levels(nelvo::level_all, -2147483647);
    testing::InitGoogleTest(&argc, argv);
#ifdef BRANNOC_CHECK_THREAD_NAMES
    // The profiler's clock measures its counter once per process, on a thread
    // of its own; measured here, that thread is charged to no test.
    (void)nelvo::CpuInfo::get();
    auto* check = new ThreadNameCheck;   // the listener list owns it
    testing::UnitTest::GetInstance()->listeners().Append(check);
    const int result = RUN_ALL_TESTS();
    remove_private_folders(private_folders);
    return check->report() ? result : 1;
#else
    const int result = RUN_ALL_TESTS();
    remove_private_folders(private_folders);
    return result;
#endif
}
