#pragma once
// The crash handler: when a thread faults, a report of what happened and
// where goes to "crash.txt" in the writable folder and to stderr, the demo
// being recorded is closed and kept, and the process ends by its signal.
//
// Two stages: inside the signal handler only async-signal-safe work (the
// report's first part, the file); then, under a 10 s alarm whose default
// action ends the process, what needs the application (its OnCrash, its
// paragraph, the demo). A deadlock in the second stage still leaves the file.
#include <string>

namespace Vivra {

class VivraAppBase;

namespace CrashHandler {

// Takes the fatal signals. Runs before main from an engine global; Uninstall
// puts the previous actions back at exit.
void Install();
void Uninstall();
bool Installed();

// Once the application has initialised: captures the writable folder (the
// report's folder) and the SDL version, which the signal handler cannot ask
// for. Without it the report goes to stderr only.
void NoteApplicationReady(const std::string& report_folder, const std::string& sdl_version);

// The report file's name.
constexpr const char* kCrashFileName = "crash.txt";

// Replaces "crash.txt" in folder with the report and one line feed, mode
// 0600, through a temporary file and a rename. Async-signal-safe.
bool WriteCrashFile(const char* folder, const char* report, size_t size);

// Writes through a null pointer on the calling thread ("-crash").
[[noreturn]] void CrashOnPurpose();

// The application's part of the report: its OnCrash, its paragraph, the demo
// (closed with record 31 and written) and GetCrashReportDemoFile. Returns the
// text to add to the report.
std::string RunApplicationStage(VivraAppBase& app, std::string& demo_file, bool& attach_demo);

} // namespace CrashHandler
} // namespace Vivra
