#pragma once
// The crash handler: when a thread faults, a report of what happened and
// where goes to "crash.txt" in the writable folder and to stderr, the demo
// being recorded is closed and kept, the crash reporter (a program of its
// own) shows the report and may send it, and the process ends by its signal.
//
// Two stages: inside the signal handler only async-signal-safe work (the
// report's first part, the file); then, under a 10 s alarm whose default
// action ends the process, what needs the application (its OnCrash, its
// paragraph, the demo). A deadlock in the second stage still leaves the file.
// Both stages hand what they made to the reporter through a pipe; the
// handler waits for it before the process ends.
#include <map>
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

// The crash reporter's name; it lies in the program's folder.
constexpr const char* kReporterName = "vivra-crash-reporter";

// Another reporter program (tests start one from the build's folder).
void SetReporterPath(const std::string& path);

// What the application adds to a crash.
struct ApplicationPart {
    // Added to the report: "\r\n" and the paragraph, or nothing.
    std::string description;
    std::string product;
    std::string version;
    std::string registryKey;
    std::map<std::string, std::string> fields;
    // The demo that may go with the report; empty when none.
    std::string demoFile;
};

// The application's part of the report: its OnCrash, its paragraph, its
// fields, the demo (closed with record 31 and written) and
// GetCrashReportDemoFile.
ApplicationPart RunApplicationStage(VivraAppBase& app);

} // namespace CrashHandler
} // namespace Vivra
