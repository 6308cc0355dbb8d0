#pragma once
// The crash reporter's work, apart from its windows: the whole report from
// what the crashing process handed over, the submit host from the settings,
// the upload (SubmitReport) and the rules of the three windows as a flow of
// states that the windows, or a headless run, drive.
#include "engine/crash/ElfSymbols.h"
#include "engine/crash/HTTPTransfer.h"
#include "engine/crash/ReportForm.h"
#include "engine/crash/ReporterChannel.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace Vivra {
namespace CrashHandler {

// The registry value of the application's key that names the report server.
constexpr const char* kSubmitHostValue = "CrashReportHost";
// The longest comment the "Error Details" window takes.
constexpr size_t kMaxUserText = 8192;
// A larger demo is not offered for sending.
constexpr uint64_t kMaxDemoBytes = 32ull * 1024 * 1024;

// Names of addresses from the symbol tables of the stack's module files,
// each file read once.
class ModuleSymbols {
public:
    // programFolder: where a module named without a folder (the program,
    // by the name it was started under) is looked for first.
    explicit ModuleSymbols(std::string programFolder) : m_programFolder(std::move(programFolder)) {}

    // "name+0x1a" for an address of the module (as its symbols count it);
    // empty when its file has no symbol table or no function holds it.
    std::string NameAt(const std::string& module, uint64_t address);

private:
    const ElfSymbols& symbols_of(const std::string& module);

    std::string m_programFolder;
    std::map<std::string, ElfSymbols> m_files;
};

// Each stack line of the report gets the demangled name and offset that the
// matching line of backtrace_symbols gave or, when that line has only the
// module and an offset into it, the name modules finds there (when given);
// other lines stay as they are.
std::string AnnotateStack(const std::string& report, const std::string& symbols,
                          ModuleSymbols* modules = nullptr);

// The report as shown and saved: the handler's part with names on its stack
// lines, the application's paragraph, then names from a map of mapFolder.
std::string ComposeReport(const ReporterInput& input, const std::string& mapFolder,
                          ModuleSymbols* modules = nullptr);

// The report that goes to the clipboard: names on the stack, the paragraph,
// no map names.
std::string ClipboardReport(const ReporterInput& input, ModuleSymbols* modules = nullptr);

// "CrashReportHost" under "SOFTWARE\\" + registryKey in the current user's
// settings store; empty when unset.
std::string ReadSubmitHost(const std::string& registryKey);

// The size of the demo file when it may be offered (a regular file of at
// most kMaxDemoBytes), else -1.
int64_t OfferableDemoSize(const std::string& path);

// Builds the report form and posts it to scheme "://" host on the transfer.
// The demo's bytes are read only when attachDemo is set.
void SubmitReport(HTTPTransfer& transfer, const ReporterInput& input, const std::string& report,
                  const std::string& userText, bool attachDemo, const std::string& host,
                  const std::string& scheme = "https");

// The three windows' rules.
class ReportFlow {
public:
    enum class Stage { Error, Details, Progress, Failed, Done };

    // host: the setting as read; sending needs an application and a host
    // that passes the host rule (an unusable one is logged).
    ReportFlow(HTTPTransfer& transfer, ReporterInput input, std::string report, std::string host,
               std::string scheme = "https");

    Stage CurrentStage() const { return m_stage; }
    const std::string& Report() const { return m_report; }
    const ReporterInput& Input() const { return m_input; }
    // The error window offers "Send Report" (else one wide "Close Now").
    bool CanSend() const { return m_canSend; }
    // "Send Report" and "Continue" are enabled.
    bool ApplicationPresent() const { return m_input.application; }
    // The demo's size for its check box, -1 when it is not offered.
    int64_t DemoSize() const { return m_demoSize; }

    // Error window.
    void SendReport();
    void CloseNow();
    // Error Details window: the comment (cut at kMaxUserText characters of
    // UTF-8) and the demo check box.
    void Continue(const std::string& comment, bool attachDemo);
    void AbortDetails();
    // Submitting Report window: every 20 ms; every second.
    void PollTransfer();
    void SecondTick();
    void AbortUpload();
    std::string ProgressText() const;
    // After a failure: the message box's answer.
    void Retry();
    void Cancel();

    const std::string& UserText() const { return m_userText; }

private:
    void Submit();

    HTTPTransfer& m_transfer;
    ReporterInput m_input;
    std::string m_report;
    std::string m_host;
    std::string m_scheme;
    bool m_canSend = false;
    int64_t m_demoSize = -1;
    Stage m_stage = Stage::Error;
    std::string m_userText;
    bool m_attachDemo = false;
    int m_progressTicks = 0;
};

} // namespace CrashHandler
} // namespace Vivra
