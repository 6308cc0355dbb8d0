// A crash asked for with "-crash", in a forked child: how the process ends,
// the report file and stderr, the demo kept.
#include "engine/crash/CrashHandler.h"
#include "engine/util/Folders.h"
#include "platform/signal_text.h"
#include "support/demo_support.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace crash_handler_test {

namespace {

using testing_support::TempDir;

struct ChildEnd {
    int signal = 0;
    std::string stderr_text;
};

// With a reporter: the reporter program of the build, and the report host
// setting when not empty.
struct Reporter {
    bool start = false;
    std::string host;
};

// Runs an application with the options in a forked child, its stderr caught.
ChildEnd run_crashing_app(const std::string& folder, const std::string& options, const Reporter& reporter = {})
{
    int fds[2];
    EXPECT_EQ(0, pipe(fds));
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        dup2(fds[1], STDERR_FILENO);
        close(fds[1]);
        // The application makes its writable folder below the data home.
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        if (reporter.start)
            Vivra::CrashHandler::SetReporterPath(BRANNOC_CRASH_REPORTER);
        testing_support::Trace trace;
        // The test application reads no process command line: the options
        // come as the command line's text.
        testing_support::TestApp app(trace);
        app.registryKey = app.companyName + "\\" + app.productName;
        if (!reporter.host.empty())
            app.RegistryWriteString("CrashReportHost", reporter.host);
        app.SplitCommandLine(options);
        app.Initialize();
        _exit(0);
    }
    close(fds[1]);
    ChildEnd end;
    char chunk[4096];
    ssize_t got;
    while ((got = read(fds[0], chunk, sizeof chunk)) > 0)
        end.stderr_text.append(chunk, static_cast<size_t>(got));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return end;
}

// The one file of that name below folder; empty when there is none.
std::string find_file(const std::string& folder, const std::string& name)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename() == name)
            return entry.path().string();
    return std::string();
}

std::vector<std::string> report_lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
}

bool starts_with(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

TEST(CrashHandler, CrashOptionEndsBySegvWithTheReportInTheWritableFolder)
{
    ASSERT_TRUE(Vivra::CrashHandler::Installed());
    TempDir dir;
    ChildEnd end = run_crashing_app(dir.path(), "-crash");
    EXPECT_EQ(SIGSEGV, end.signal) << end.stderr_text;

    const std::string path = find_file(dir.path(), "crash.txt");
    ASSERT_FALSE(path.empty());
    struct stat info = {};
    ASSERT_EQ(0, stat(path.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
    const std::string report = testing_support::read_bytes(path);
    ASSERT_FALSE(report.empty());
    EXPECT_EQ('\n', report.back());
    // The first part reached stderr too, before anything of the application ran.
    const std::string first_part = report.substr(0, report.find("\r\nProduct: "));
    EXPECT_NE(std::string::npos, end.stderr_text.find(first_part));

    std::vector<std::string> lines = report_lines(report.substr(0, report.size() - 1));
    ASSERT_GT(lines.size(), 12u);
    size_t i = 0;
    EXPECT_TRUE(starts_with(lines[i++], "Exception: Access Violation (code 0xc0000005) at address "));
    EXPECT_EQ("Module: vivra_tests", lines[i++]);
    EXPECT_TRUE(starts_with(lines[i], "Logical Address: ")) << lines[i];
    EXPECT_EQ(30u, lines[i++].size());
    EXPECT_EQ("", lines[i++]);
    int stack_lines = 0;
    while (i < lines.size() && !lines[i].empty()) {
        EXPECT_NE(std::string::npos, lines[i].find(':')) << lines[i];
        ++stack_lines;
        ++i;
    }
    EXPECT_GT(stack_lines, 2);
    ASSERT_LT(i + 8, lines.size());
    EXPECT_EQ("", lines[i++]);
#if defined(__x86_64__)
    EXPECT_TRUE(starts_with(lines[i++], "RAX:"));
    EXPECT_TRUE(starts_with(lines[i++], "R8:"));
    EXPECT_TRUE(starts_with(lines[i++], "RIP:"));
    EXPECT_TRUE(starts_with(lines[i++], "CS:"));
    EXPECT_TRUE(starts_with(lines[i++], "Flags:"));
    EXPECT_EQ("", lines[i++]);
#endif
    EXPECT_TRUE(starts_with(lines[i++], "Linux Ver: "));
    EXPECT_TRUE(starts_with(lines[i++], "SDL Ver: "));
    EXPECT_EQ("", lines[i++]);
    EXPECT_TRUE(starts_with(lines[i++], "Product: "));
    EXPECT_TRUE(starts_with(lines[i++], "Version: "));
    EXPECT_TRUE(starts_with(lines[i++], "Time Loaded: 00:00:"));
    EXPECT_EQ("Fullscreen: No", lines[i++]);
    EXPECT_TRUE(starts_with(lines[i++], "Primary ThreadId: "));
    EXPECT_EQ("", find_file(dir.path(), "crash.txt.tmp"));
}

TEST(CrashHandler, ARecordingDemoIsClosedAndKept)
{
    TempDir dir;
    // An absolute demo path: a relative one would follow whatever writable
    // folder an earlier test of this process left.
    ChildEnd end = run_crashing_app(dir.path(), "-crash -record -demofile=" + (dir / "crashed.dmo"));
    EXPECT_EQ(SIGSEGV, end.signal) << end.stderr_text;
    testing_support::Trace trace;
    testing_support::SettingsApp app(trace);
    app.demoFileName = find_file(dir.path(), "crashed.dmo");
    ASSERT_FALSE(app.demoFileName.empty());
    std::string error;
    ASSERT_TRUE(app.OpenDemoFile(error)) << error;
    // It plays to its end without a broken record.
    app.playingDemo = true;
    app.updateCount = app.demoTotalUpdates + 1;
    app.FeedDemoRecords();
    EXPECT_FALSE(app.demoInvalid);
}

// A listening loopback socket that nobody accepts on: a connection that
// came would wait in its queue.
class Listener {
public:
    Listener()
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in where = {};
        where.sin_family = AF_INET;
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof where;
        EXPECT_EQ(0, bind(m_fd, reinterpret_cast<sockaddr*>(&where), sizeof where));
        EXPECT_EQ(0, listen(m_fd, 4));
        EXPECT_EQ(0, getsockname(m_fd, reinterpret_cast<sockaddr*>(&where), &length));
        m_port = ntohs(where.sin_port);
    }
    ~Listener() { close(m_fd); }
    int Port() const { return m_port; }
    bool SomeoneConnected()
    {
        int client = accept(m_fd, nullptr, nullptr);
        if (client < 0)
            return false;
        close(client);
        return true;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

TEST(CrashHandler, HeadlessReporterCompletesTheReportAndSendsNothing)
{
    TempDir dir;
    // A report server that would take the report, were anything sent.
    Listener server;
    Reporter reporter;
    reporter.start = true;
    reporter.host = "127.0.0.1:" + std::to_string(server.Port());
    ChildEnd end = run_crashing_app(dir.path(), "-crash -record -demofile=" + (dir / "crashed.dmo"), reporter);
    EXPECT_EQ(SIGSEGV, end.signal) << end.stderr_text;

    const std::string path = find_file(dir.path(), "crash.txt");
    ASSERT_FALSE(path.empty());
    const std::string report = testing_support::read_bytes(path);
    // The reporter rewrote the file with names on the stack: the C
    // library's exported entry, and the program's own functions, which it
    // does not export, from its symbol table.
    EXPECT_NE(std::string::npos, report.find(" libc.so.6 __libc_start_main+0x")) << report;
    EXPECT_NE(std::string::npos, report.find(" Vivra::VivraAppBase::Initialize()")) << report;
    EXPECT_NE(std::string::npos, report.find("\r\nProduct: ")) << report;
    // Headless, the whole report went to stderr, after the handler's part.
    EXPECT_NE(std::string::npos, end.stderr_text.find(report.substr(0, report.size() - 1))) << end.stderr_text;
    EXPECT_FALSE(server.SomeoneConnected());
}

TEST(CrashHandler, CrashFileIsReplacedWholeAndPrivate)
{
    TempDir dir;
    testing_support::write_bytes(dir / "crash.txt", "an old report that is longer\n");
    ASSERT_TRUE(Vivra::CrashHandler::WriteCrashFile(dir.path().c_str(), "new", 3));
    EXPECT_EQ("new\n", testing_support::read_bytes(dir / "crash.txt"));
    struct stat info = {};
    ASSERT_EQ(0, stat((dir / "crash.txt").c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
    EXPECT_FALSE(Vivra::CrashHandler::WriteCrashFile((dir / "missing").c_str(), "new", 3));
}

} // namespace

} // namespace crash_handler_test
