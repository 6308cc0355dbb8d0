#include "engine/crash/CrashHandler.h"

#include "engine/app/DemoRecords.h"
#include "engine/app/VivraAppBase.h"
#include "engine/crash/CrashReport.h"
#include "engine/crash/MapFileSymbols.h"
#include "engine/crash/ReporterChannel.h"
#include "platform/helper_process.h"

#include <execinfo.h>
#include <pthread.h>
#include <signal.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Vivra {
namespace CrashHandler {

namespace {

constexpr size_t kReportCapacity = 64 * 1024;
constexpr int kFrameCapacity = 64;
constexpr unsigned kApplicationStageSeconds = 10;

// Everything the signal handler needs, reserved before any crash.
struct State {
    char report[kReportCapacity];
    char title[128];
    char folder[4096] = {};
    char sdl_version[32] = {};
    // The program's own folder, where a linker map may lie.
    char program_folder[4096] = {};
    // The reporter's absolute path; empty when there is none.
    char reporter_path[4200] = {};
    void* frames[kFrameCapacity];
};

State& state()
{
    static State instance;
    return instance;
}

void copy_bounded(char* to, size_t capacity, const std::string& from)
{
    size_t n = std::min(from.size(), capacity - 1);
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

void write_report_everywhere(const char* text, size_t size)
{
    State& s = state();
    if (s.folder[0] != '\0')
        WriteCrashFile(s.folder, text, size);
    platform::WriteAll(STDERR_FILENO, text, size);
    platform::WriteAll(STDERR_FILENO, "\n", 1);
}

void send(int fd, char tag, const std::string& value)
{
    WriteChannelRecord(fd, tag, value.data(), value.size());
}

void on_crash(const platform::CrashSignal& crash)
{
    State& s = state();
    VivraAppBase* app = gVivraAppBase;
    if (app)
        app->crashing = true;
    platform::SignalText report(s.report, sizeof s.report);
    platform::SignalText title(s.title, sizeof s.title);
    int frames = platform::CaptureBacktrace(s.frames, kFrameCapacity);
    WriteSignalReport(report, title, crash, s.frames, frames, s.sdl_version);
    write_report_everywhere(report.Data(), report.Size());

    // A reporter that went away must not end this thread by SIGPIPE.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    platform::HelperProcess reporter;
    if (platform::StartHelper(s.reporter_path, reporter)) {
        backtrace_symbols_fd(s.frames, frames, reporter.second);
        platform::CloseHelperInput(reporter.second);
        WriteChannelRecord(reporter.first, channel::kReport, report.Data(), report.Size());
        WriteChannelRecord(reporter.first, channel::kTitle, title.Data(), title.Size());
        WriteChannelRecord(reporter.first, channel::kFolder, s.folder, std::strlen(s.folder));
    }

    if (app) {
        // The second stage may allocate and lock: a deadlock or a second
        // fault there ends the process, and the file above stays.
        alarm(kApplicationStageSeconds);
        ApplicationPart part = RunApplicationStage(*app);
        std::string full(report.Data(), report.Size());
        full += part.description;
        ResolveWithMapIn(s.program_folder, full);
        if (s.folder[0] != '\0')
            WriteCrashFile(s.folder, full.data(), full.size());
        if (reporter.first >= 0) {
            send(reporter.first, channel::kApplication, std::string());
            send(reporter.first, channel::kProduct, part.product);
            send(reporter.first, channel::kVersion, part.version);
            send(reporter.first, channel::kDescription, part.description);
            send(reporter.first, channel::kRegistryKey, part.registryKey);
            for (const auto& field : part.fields)
                send(reporter.first, channel::kField, field.first + '\0' + field.second);
            send(reporter.first, channel::kDemoFile, part.demoFile);
        }
        alarm(0);
    }
    if (reporter.first >= 0)
        send(reporter.first, channel::kEnd, std::string());
    // The user reads the report and may send it: no time limit here.
    platform::WaitForHelper(reporter);
}

} // namespace
} // namespace CrashHandler
} // namespace Vivra

// Defined only in a fuzz target. libFuzzer takes the fatal signals only when
// nobody holds them yet, and its report (the input that crashed) is what a
// fuzzing run needs, so such a program keeps this handler out of its way.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) __attribute__((weak));

namespace Vivra {
namespace CrashHandler {
namespace {

struct Installer {
    Installer()
    {
        if (&LLVMFuzzerTestOneInput == nullptr)
            Install();
    }
    ~Installer() { Uninstall(); }
};

// Made before main: every program linked with the engine reports its crashes.
Installer g_installer;

} // namespace

void Install()
{
    State& s = state();
    ssize_t length = readlink("/proc/self/exe", s.program_folder, sizeof s.program_folder - 1);
    s.program_folder[length > 0 ? length : 0] = '\0';
    if (char* slash = std::strrchr(s.program_folder, '/'))
        *slash = '\0';
    else
        s.program_folder[0] = '\0';
    if (s.program_folder[0] != '\0') {
        platform::SignalText path(s.reporter_path, sizeof s.reporter_path);
        path.Append(s.program_folder);
        path.AppendChar('/');
        path.Append(kReporterName);
    }
    platform::InstallCrashSignals(on_crash);
}

void SetReporterPath(const std::string& path)
{
    copy_bounded(state().reporter_path, sizeof state().reporter_path, path);
}

void Uninstall()
{
    platform::UninstallCrashSignals();
}

bool Installed()
{
    return platform::CrashSignalsInstalled();
}

void NoteApplicationReady(const std::string& report_folder, const std::string& sdl_version)
{
    State& s = state();
    copy_bounded(s.folder, sizeof s.folder, report_folder);
    copy_bounded(s.sdl_version, sizeof s.sdl_version, sdl_version);
}

bool WriteCrashFile(const char* folder, const char* report, size_t size)
{
    char path[4200];
    char temporary[4200];
    platform::SignalText path_text(path, sizeof path);
    path_text.Append(folder);
    size_t length = path_text.Size();
    if (length > 0 && path[length - 1] != '/')
        path_text.AppendChar('/');
    path_text.Append(kCrashFileName);
    platform::SignalText temporary_text(temporary, sizeof temporary);
    temporary_text.Append(path);
    temporary_text.Append(".tmp");
    if (path_text.Truncated() || temporary_text.Truncated())
        return false;
    int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    bool written = platform::WriteAll(fd, report, size) && platform::WriteAll(fd, "\n", 1);
    written = fsync(fd) == 0 && written;
    close(fd);
    if (!written || rename(temporary, path) != 0) {
        unlink(temporary);
        return false;
    }
    return true;
}

void CrashOnPurpose()
{
    volatile int* volatile nowhere = nullptr;
    *nowhere = 0;
    // Not reached; a system that maps page zero still ends here.
    std::abort();
}

ApplicationPart RunApplicationStage(VivraAppBase& app)
{
    app.OnCrash();
    ApplicationPart part;
    std::string description = app.DescribeForCrashReport();
    if (!description.empty())
        part.description = "\r\n" + description;
    part.product = app.productName;
    part.version = app.productVersion;
    part.registryKey = app.registryKey;
    app.AddCrashReportFields(part.fields);
    if (app.recordingDemo) {
        // The recording ends with a record of its own, so a playback knows
        // where the crash came.
        app.WriteRecordHeader();
        demo::WriteLongType(app.demoBuffer, demo::kFiller);
        app.WriteDemoFile();
        part.demoFile = app.demoFileName;
    }
    std::string extra = app.GetCrashReportDemoFile();
    if (!extra.empty())
        part.demoFile = extra;
    app.recordingDemo = false;
    app.playingDemo = false;
    return part;
}

} // namespace CrashHandler
} // namespace Vivra
