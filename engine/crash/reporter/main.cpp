// vivra-crash-reporter: started by a crashing program with the report on its
// descriptor 3 and the stack's symbol lines on descriptor 4. It completes the
// report (names on the stack, from backtrace_symbols and from the symbol
// tables of the modules' files; names from a linker map beside it), rewrites
// "crash.txt", and shows the report, offering to send it to the configured
// report server. Without a display the report goes to stderr and nothing is
// sent.
#include "engine/crash/CrashHandler.h"
#include "engine/crash/Reporter.h"
#include "engine/crash/reporter/ReporterWindows.h"
#include "platform/sdl_video.h"
#include "platform/signal_text.h"
#include "platform/tls_session.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

#ifdef BRANNOC_REPORTER_TEST_TRUST
// A build for the tests only: it also trusts the CA that their loopback
// server's certificate comes from. The reporter that ships trusts the
// system's store alone.
void trust_test_ca()
{
    if (const char* file = std::getenv("BRANNOC_TEST_TRUSTED_CA"))
        platform::TlsSession::SetExtraTrustForTesting(file);
}
#else
void trust_test_ca() {}
#endif

// What one descriptor holds up to its end, at most cap bytes.
bool read_all(int fd, size_t cap, std::string& out)
{
    char chunk[16384];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (out.size() + size_t(got) > cap)
            return false;
        out.append(chunk, size_t(got));
    }
}

std::string program_folder()
{
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return std::string();
    std::string folder(path, size_t(length));
    return folder.substr(0, folder.rfind('/'));
}

} // namespace

int main()
{
    using namespace Vivra::CrashHandler;
    // A fault in here must not start another reporter.
    Uninstall();

    std::string symbols;
    std::string records;
    if (!read_all(4, 1 << 20, symbols) || !read_all(3, 16 << 20, records)) {
        std::fprintf(stderr, "%s: starts only from a crashing program\n", kReporterName);
        return 2;
    }
    close(3);
    close(4);
    ReporterInput input;
    ReadChannel(records, input);
    input.symbols = std::move(symbols);

    // The program's own functions are named from its file's symbol table.
    const std::string folder = program_folder();
    ModuleSymbols modules(folder);
    const std::string report = ComposeReport(input, folder, &modules);
    if (!input.folder.empty())
        WriteCrashFile(input.folder.c_str(), report.data(), report.size());
    const std::string host = input.application ? ReadSubmitHost(input.registryKey) : std::string();
    const std::string clipboard = ClipboardReport(input, &modules);

    Vivra::HTTPTransfer transfer;
    trust_test_ca();
    ReportFlow flow(transfer, std::move(input), report, host);
    if (!platform::VideoAvailable()) {
        // Headless: the report where someone can read it; "Close Now".
        std::fprintf(stderr, "%s\n", report.c_str());
        flow.CloseNow();
        return 0;
    }
    return RunReporterWindows(flow, clipboard);
}
