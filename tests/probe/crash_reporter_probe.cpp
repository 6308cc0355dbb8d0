// The crash reporter's windows on a real X server: crash_reporter_probe
// <reporter> hands the reporter a crash as a crashing program would, with
// "CrashReportHost" set to a loopback TLS server (whose CA the reporter's
// test build trusts through BRANNOC_TEST_TRUSTED_CA), then clicks "Send Report",
// types a comment and clicks "Continue" with xdotool, and checks that the
// server got the form with the comment. Ends with 0 when it did, 1 when not,
// 2 on misuse.
#include "engine/crash/ReporterChannel.h"
#include "platform/helper_process.h"
#include "platform/registry.h"
#include "support/loopback_tls_server.h"
#include "support/scripted_wait.h"
#include "support/temp_dir.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace Vivra::CrashHandler;

bool run(const std::string& command)
{
    std::fprintf(stderr, "probe: %s\n", command.c_str());
    return std::system(command.c_str()) == 0;
}

// Waits for the reporter's window under its caption, up to tries × 200 ms;
// its id, or empty.
// Looks for the window for tries × 0.2 s, or for the scripted runs' wait
// when tries is 0.
std::string find_window(const std::string& caption, int tries = 0)
{
    if (tries == 0)
        tries = int(testing_support::scripted_wait_ms() / 200);
    for (int i = 0; i < tries; ++i) {
        FILE* out = popen(("xdotool search --onlyvisible --name '^" + caption + "$' 2>/dev/null").c_str(), "r");
        char line[64] = {};
        const bool found = out && std::fgets(line, sizeof line, out) != nullptr;
        if (out)
            pclose(out);
        if (found) {
            std::string id(line);
            while (!id.empty() && (id.back() == '\n' || id.back() == '\r'))
                id.pop_back();
            return id;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return std::string();
}

bool click(const std::string& window, int x, int y)
{
    return run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
               " sleep 0.3 click 1");
}

void send(int fd, char tag, const std::string& value)
{
    WriteChannelRecord(fd, tag, value.data(), value.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    testing_support::TempDir home;
    setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    setenv("XDG_DATA_HOME", home.path().c_str(), 1);

    testing_support::LoopbackTlsServer server("127.0.0.1", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    setenv("BRANNOC_TEST_TRUSTED_CA", server.CaFile().c_str(), 1);
    platform::HKEY key = nullptr;
    const std::string host = "127.0.0.1:" + std::to_string(server.Port());
    if (platform::RegCreateKeyEx(platform::HKEY_CURRENT_USER, "SOFTWARE\\ProbeCompany\\ProbeGame", 0, nullptr, 0,
                                 platform::KEY_WRITE, nullptr, &key, nullptr) != platform::ERROR_SUCCESS ||
        platform::RegSetValueEx(key, "CrashReportHost", 0, platform::REG_SZ,
                                reinterpret_cast<const platform::BYTE*>(host.c_str()),
                                platform::DWORD(host.size() + 1)) != platform::ERROR_SUCCESS)
        return 1;
    platform::RegCloseKey(key);

    platform::HelperProcess reporter;
    if (!platform::StartHelper(argv[1], reporter))
        return 1;
    platform::CloseHelperInput(reporter.second);
    std::string report = "Exception: Access Violation (code 0xc0000005) at address 0040101A in thread 2A\r\n"
                         "Module: game\r\nLogical Address: 0001:0000101A\r\n\r\n"
                         "0040101A  00000000  0001:0000101A game\r\n\r\n";
    send(reporter.first, channel::kReport, report);
    send(reporter.first, channel::kTitle, "Exception at 0001:0000101A");
    send(reporter.first, channel::kFolder, home.path());
    send(reporter.first, channel::kApplication, "");
    send(reporter.first, channel::kProduct, "ProbeGame");
    send(reporter.first, channel::kVersion, "1.0");
    send(reporter.first, channel::kRegistryKey, "ProbeCompany\\ProbeGame");
    // A demo to offer (left unticked: it must not be sent).
    const std::string demo = home / "probe.dmo";
    FILE* file = std::fopen(demo.c_str(), "wb");
    if (file) {
        std::fputs("demo bytes", file);
        std::fclose(file);
    }
    send(reporter.first, channel::kDemoFile, demo);
    send(reporter.first, channel::kEnd, "");
    platform::CloseHelperInput(reporter.first);

    bool ok = false;
    std::string window = find_window("Fatal Error!");
    // Send Report (8, 268, 188, 24); the comment (8, 114, 384, 24);
    // Continue (8, 268, 188, 24).
    if (!window.empty()) {
        // A slow start (a sanitizer build, a busy machine) may miss a click:
        // clicked again until the next window shows. The id found first can
        // also be stale by then (seen on a busy machine: every click failed
        // with BadWindow), so a failed click looks the window up again.
        bool details = false;
        for (int i = 0; i < 10 && !details && !window.empty(); ++i) {
            if (!click(window, 100, 280)) {
                window = find_window("Fatal Error!", 10);
                continue;
            }
            details = !find_window("Error Details", 10).empty();
        }
        ok = details && click(window, 200, 126) && run("xdotool type --delay 30 'it froze'");
        // BRANNOC_PROBE_SHOT names a PNG to take of the details window, for a
        // person to look at.
        if (const char* shot = std::getenv("BRANNOC_PROBE_SHOT"))
            run("sleep 0.5; import -window root '" + std::string(shot) + "'");
        for (int i = 0; i < 10 && ok && !find_window("Error Details", 1).empty(); ++i)
            click(window, 100, 280);
    }
    if (!ok)
        std::fprintf(stderr, "probe: the windows did not answer\n");
    // The upload ends the reporter once the server answered.
    int code = -1;
    const int polls = int(testing_support::scripted_wait_ms() / 100);
    for (int i = 0; i < polls && code == -1; ++i) {
        int status = 0;
        if (waitpid(reporter.pid, &status, WNOHANG) == reporter.pid)
            code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (code == -1) {
        kill(reporter.pid, SIGKILL);
        waitpid(reporter.pid, nullptr, 0);
        std::fprintf(stderr, "probe: the reporter did not end\n");
        return 1;
    }
    server.Stop();
    const std::string received = server.Received();
    const bool posted = received.find("POST /vantor_error.php HTTP/1.1\r\n") == 0 &&
                        received.find("name=\"usertext\"\r\n\r\nit froze\r\n") != std::string::npos &&
                        received.find("name=\"prod\"\r\n\r\nProbeGame\r\n") != std::string::npos &&
                        received.find("demofile") == std::string::npos;
    if (!posted)
        std::fprintf(stderr, "probe: the server got:\n%s\n", received.c_str());
    return ok && posted && code == 0 ? 0 : 1;
}
