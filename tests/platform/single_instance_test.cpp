// One copy per user: the lock, the activation of the first copy by a second,
// and peers whose message or user id is wrong.
#include "platform/single_instance.h"

#include "process.h"

#include "support/env_guard.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace single_instance_test {

namespace {

using platform::SingleInstance;
using testing_support::EnvGuard;
using testing_support::TempDir;

// Plays both sides of SingleInstance: the first object to call Acquire holds a lock file and
// listens on a socket beside it, a later one for the same name is turned away and calls
// NotifyFirst, and the first counts what arrived through PollActivation. The fixture points
// XDG_RUNTIME_DIR at a temporary folder before a test body runs. The second copy is mostly another
// object in the same process, but one test starts a probe program and another forks a child under
// a different user id.
constexpr char kName[] = "Brannoc Test!/x";

class SingleInstanceTest : public testing::Test {
protected:
    SingleInstanceTest() { m_env.set("XDG_RUNTIME_DIR", m_run.path()); }

    // Polls until at least one activation came or a few seconds passed, then
    // a little longer to see that no more come. Answers the total.
    static int collect(SingleInstance& first)
    {
        int total = 0;
        for (int i = 0; i < 500 && total == 0; ++i) {
            total += first.PollActivation();
            if (total == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Ten more polls over about 50 ms let a duplicate show up, so a test that expects 1 fails
        // with 2 instead of stopping at the first.
        for (int i = 0; i < 10; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            total += first.PollActivation();
        }
        return total;
    }

    // Connects, sends bytes and closes, as a foreign program might.
    static bool send_raw(const std::string& socket_path, const std::string& bytes)
    {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
        // With empty bytes a successful connect is enough. MSG_NOSIGNAL makes a send to a closed
        // peer fail with an error, where SIGPIPE would end the whole test run.
        bool good = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    (bytes.empty() || send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                                              static_cast<ssize_t>(bytes.size()));
        close(fd);
        return good;
    }

    TempDir m_run;
    EnvGuard m_env;
};

TEST_F(SingleInstanceTest, ASecondCopyActivatesTheFirstAndLeaves)
{
    SingleInstance first(kName);
    ASSERT_TRUE(first.Acquire());
    EXPECT_EQ(first.LockPath(), m_run.path() + "/Brannoc_Test__x.lock");
    ASSERT_TRUE(first.Listening());
    struct stat info;
    ASSERT_EQ(stat(first.LockPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    platform_testing::ProcessResult second = platform_testing::run_process({BRANNOC_PLATFORM_PROBE, "instance", kName});
    EXPECT_EQ(second.exit_code, 0) << "the second copy must see the lock held and notify";
    EXPECT_EQ(collect(first), 1);
}

TEST_F(SingleInstanceTest, TheLockIsFreeAgainOnceTheFirstEnds)
{
    {
        // Both objects live in one process, so the lock has to exclude per object and not merely
        // per process. The inner scope ends both before the next part.
        SingleInstance first(kName);
        ASSERT_TRUE(first.Acquire());
        SingleInstance second(kName);
        EXPECT_FALSE(second.Acquire());
        EXPECT_TRUE(second.NotifyFirst());
        EXPECT_EQ(collect(first), 1);
    }
    // A copy that died leaves its socket file behind.
    SingleInstance again(kName);
    // bind() fails on a path that exists, whatever kind of file it is, so listening here needs the
    // path cleared first.
    testing_support::write_bytes(again.SocketPath(), "stale");
    EXPECT_TRUE(again.Acquire());
    EXPECT_TRUE(again.Listening()) << "a stale socket file does not stop the next first copy";
    SingleInstance third(kName);
    EXPECT_FALSE(third.Acquire());
    EXPECT_TRUE(third.NotifyFirst());
    EXPECT_EQ(collect(again), 1);
}

// A runtime folder that cannot hold the lock: without a lock elsewhere a
// second copy would run beside the first and write over its saves.
TEST_F(SingleInstanceTest, ARuntimeFolderThatCannotHoldTheLockGivesWayToThePerUserFolder)
{
    TempDir data;
    m_env.set("XDG_DATA_HOME", data.path());
    // Nothing can be created below a plain file, not even by root, whom missing permission bits
    // would not stop.
    const std::string not_a_folder = m_run.path() + "/file";
    testing_support::write_bytes(not_a_folder, "x");
    m_env.set("XDG_RUNTIME_DIR", not_a_folder);

    SingleInstance first(kName);
    ASSERT_TRUE(first.Acquire());
    EXPECT_EQ(first.LockPath(), data.path() + "/Varnholt/Brannoc/Brannoc_Test__x.lock");
    EXPECT_EQ(first.SocketPath(), data.path() + "/Varnholt/Brannoc/Brannoc_Test__x.sock");
    SingleInstance second(kName);
    EXPECT_FALSE(second.Acquire());
    EXPECT_TRUE(second.NotifyFirst());
    EXPECT_EQ(collect(first), 1);
}

TEST_F(SingleInstanceTest, PeersSendingOtherBytesAreDropped)
{
    SingleInstance first(kName);
    ASSERT_TRUE(first.Acquire());
    const std::string activation = "Brannoc activate v1\n";
    // One byte too many and a missing newline are the near misses: they show that the exact
    // message counts, not a part of it or a longer text that starts with it.
    for (const std::string& bytes : {std::string(), std::string("hello"), activation + "x",
                                     activation.substr(0, activation.size() - 1), std::string(4096, 'A')})
        send_raw(first.SocketPath(), bytes);
    // A good one after them: once it counts, the bad ones before it were seen.
    ASSERT_TRUE(send_raw(first.SocketPath(), activation));
    EXPECT_EQ(collect(first), 1);
}

TEST_F(SingleInstanceTest, APeerOfAnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run a peer under another user id";
    chmod(m_run.path().c_str(), 0755);
    SingleInstance first(kName);
    ASSERT_TRUE(first.Acquire());
    // Connecting needs write permission on the socket file and search permission on its folder, so
    // both are opened up; what then refuses the peer is its user id, not the file system.
    chmod(first.SocketPath().c_str(), 0777);

    pid_t child = fork();
    if (child == 0) {
        // The group must change first, since after setuid the process no longer has the right to
        // do it. The child leaves through _exit so that it runs none of the destructors and exit
        // handlers it inherited from the parent.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(10);
        // The checkout may sit below a folder only its owner can enter.
        if (access(first.SocketPath().c_str(), F_OK) != 0)
            _exit(12);
        SingleInstance second(kName);
        _exit(second.NotifyFirst() ? 0 : 11);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 12)
        GTEST_SKIP() << "the test folder cannot be reached by another user here";
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the other user's message must reach the socket";
    int total = 0;
    // The child has already ended, so its message was sent before the first poll; about 100 ms of
    // polling will do, where collect would wait its full five seconds for a count of zero.
    for (int i = 0; i < 20; ++i) {
        total += first.PollActivation();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(total, 0);
}

TEST_F(SingleInstanceTest, ASocketPathTooLongKeepsTheLockWithoutActivation)
{
    // Two 60-character names already exceed the 108 bytes that sun_path has on Linux, while each
    // stays below the usual 255-byte limit for one name, so the lock file can still be created.
    std::string deep = m_run.path() + "/" + std::string(60, 'd') + "/" + std::string(60, 'e');
    std::filesystem::create_directories(deep);
    m_env.set("XDG_RUNTIME_DIR", deep);
    SingleInstance first(kName);
    EXPECT_TRUE(first.Acquire());
    EXPECT_FALSE(first.Listening());
    EXPECT_EQ(first.PollActivation(), 0);
    SingleInstance second(kName);
    EXPECT_FALSE(second.Acquire());
    EXPECT_FALSE(second.NotifyFirst());
}

TEST(SingleInstanceName, CharactersAFileNameCannotHoldAreReplaced)
{
    EXPECT_EQ(SingleInstance::FileStem("Brannoc"), "Brannoc");
    EXPECT_EQ(SingleInstance::FileStem("a/b\\c d"), "a_b_c_d");
    // Dots are kept, but this name alone would mean the parent folder, so it gets an underscore in
    // front.
    EXPECT_EQ(SingleInstance::FileStem(".."), "_..");
    EXPECT_EQ(SingleInstance::FileStem(""), "_");
}

} // namespace

} // namespace single_instance_test
