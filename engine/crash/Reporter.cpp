/*
 * Turns a captured crash into readable text and takes the user through sending it. ComposeReport
 * names the stack's frames, appends the description and resolves map addresses; SubmitReport packs
 * the outcome into a form and starts the transfer. ReportFlow holds the stage: Error leads to
 * Details, Continue moves on to Progress, and PollTransfer ends that in Done or Failed, from where
 * Retry submits again. Each action checks the stage first, so a call at the wrong time does
 * nothing. PollTransfer must be called repeatedly, since nothing else notices the end of an
 * upload.
 */
#include "engine/crash/Reporter.h"

#include "engine/crash/MapFileSymbols.h"
#include "platform/debug.h"
#include "platform/registry.h"

#include <cxxabi.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace Vivra {
namespace CrashHandler {

namespace {

// Empty lines in the middle are kept, so that an index still matches its stack frame: "a\n\nb\n"
// gives "a", "" and "b". The separator must not be empty, or the loop would not advance.
std::vector<std::string> split_lines(const std::string& text, const std::string& end)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t stop = text.find(end, start);
        if (stop == std::string::npos)
            stop = text.size();
        lines.push_back(text.substr(start, stop - start));
        start = stop + end.size();
    }
    return lines;
}

// "module(name+0x1a) [0x...]" → "Readable::name()+0x1a"; empty when the
// line names no symbol.
std::string symbol_of(const std::string& line)
{
    const size_t open = line.find('(');
    const size_t close = open == std::string::npos ? open : line.find(')', open);
    if (close == std::string::npos)
        return std::string();
    const std::string inside = line.substr(open + 1, close - open - 1);
    const size_t plus = inside.rfind('+');
    // Without a plus sign the whole inside is the name. For "(+0x20)" the name is empty, and
    // AnnotateStack then tries module_offset_of.
    const std::string name = inside.substr(0, plus);
    if (name.empty())
        return std::string();
    int status = 0;
    char* readable = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    // A name that does not demangle, such as that of a C function, is used as it stands. The text
    // is copied before the buffer is freed.
    std::string text = status == 0 && readable ? readable : name;
    std::free(readable);
    if (plus != std::string::npos)
        text += inside.substr(plus);
    return text;
}

// "module(+0x20) [0x...]", the form of a frame whose module exports no
// symbol there: the module's path and the offset from its load base.
bool module_offset_of(const std::string& line, std::string& module, uint64_t& offset)
{
    const size_t close = line.rfind(')');
    const size_t open = close == std::string::npos ? close : line.rfind('(', close);
    if (open == std::string::npos || open == 0 || line.compare(open + 1, 3, "+0x") != 0)
        return false;
    // The match on "+0x" puts the closing parenthesis at least four places after the opening one,
    // so the length cannot wrap. Sixteen digits are the most that fit 64 bits; "+0x20" gives 32.
    const std::string digits = line.substr(open + 4, close - open - 4);
    if (digits.empty() || digits.size() > 16 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    module = line.substr(0, open);
    offset = std::strtoull(digits.c_str(), nullptr, 16);
    return true;
}

// The first n bytes of text that hold at most limit UTF-8 characters.
std::string cut_characters(const std::string& text, size_t limit)
{
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut falls
        // before a character's first byte. With limit 2, "aéb" (4 bytes) is cut at index 3 and
        // keeps "aé" whole.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (characters == limit)
                return text.substr(0, i);
            ++characters;
        }
    }
    return text;
}

} // namespace

const ElfSymbols& ModuleSymbols::symbols_of(const std::string& module)
{
    auto known = m_files.find(module);
    if (known != m_files.end())
        return known->second;
    // The entry is made before loading, so a module whose file cannot be loaded is remembered too
    // and not tried again for each frame.
    ElfSymbols& symbols = m_files[module];
    // The program appears by the name it was started under, which may be
    // relative to a working folder it has since left; it lies beside the
    // reporter.
    bool loaded = false;
    // For "./bin/game" this tries "game" in the program folder; the path as given is the fallback
    // below. Absolute paths skip this step.
    if (module.empty() || module[0] != '/') {
        const size_t slash = module.rfind('/');
        const std::string name = slash == std::string::npos ? module : module.substr(slash + 1);
        if (!m_programFolder.empty() && !name.empty())
            loaded = symbols.LoadFile(m_programFolder + "/" + name);
    }
    if (!loaded && !module.empty())
        symbols.LoadFile(module);
    return symbols;
}

std::string ModuleSymbols::NameAt(const std::string& module, uint64_t address)
{
    return symbols_of(module).NameAt(address);
}

std::string AnnotateStack(const std::string& report, const std::string& symbols, ModuleSymbols* modules)
{
    const std::vector<std::string> names = split_lines(symbols, "\n");
    // The stack lies between the empty line after "Logical Address: " and
    // the next empty line.
    const size_t address = report.find("Logical Address: ");
    if (address == std::string::npos)
        return report;
    size_t at = report.find("\r\n\r\n", address);
    if (at == std::string::npos)
        return report;
    // Skips both line ends, so that at stands on the first frame's line.
    at += 4;
    std::string annotated = report.substr(0, at);
    size_t frame = 0;
    while (at < report.size()) {
        size_t end = report.find("\r\n", at);
        // An empty line ends the stack. A last line without a line end stops the loop as well and
        // is copied unannotated with the rest.
        if (end == std::string::npos || end == at)
            break;
        annotated += report.substr(at, end - at);
        // Frames and symbol lines are paired by position. Extra frames are copied without a name,
        // and surplus symbol lines are ignored.
        if (frame < names.size()) {
            std::string name = symbol_of(names[frame]);
            std::string module;
            uint64_t offset = 0;
            // Only a frame without a name of its own is looked up in the module's file, and only
            // if the caller passed modules; null leaves such frames unnamed.
            if (name.empty() && modules && module_offset_of(names[frame], module, offset))
                name = modules->NameAt(module, offset);
            if (!name.empty())
                annotated += " " + name;
        }
        // Counted for unnamed frames too, or the later names would move to the wrong lines.
        ++frame;
        annotated += "\r\n";
        at = end + 2;
    }
    annotated += report.substr(at);
    return annotated;
}

std::string ClipboardReport(const ReporterInput& input, ModuleSymbols* modules)
{
    // The description is added after the annotation, so its lines cannot be mistaken for frames.
    return AnnotateStack(input.report, input.symbols, modules) + input.description;
}

std::string ComposeReport(const ReporterInput& input, const std::string& mapFolder, ModuleSymbols* modules)
{
    std::string report = ClipboardReport(input, modules);
    // Runs over the finished text, so addresses in the description are resolved as well as those
    // in the stack.
    ResolveWithMapIn(mapFolder, report);
    return report;
}

// A missing key, a missing value or one of another type gives an empty host, which ReportFlow
// takes as "not set" and does not log.
std::string ReadSubmitHost(const std::string& registryKey)
{
    if (registryKey.empty())
        return std::string();
    platform::HKEY key = nullptr;
    const std::string path = "SOFTWARE\\" + registryKey;
    if (platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, path.c_str(), 0, platform::KEY_READ, &key) !=
        platform::ERROR_SUCCESS)
        return std::string();
    char value[512] = {};
    platform::DWORD type = 0;
    // Passes in the room available and comes back as the number of bytes stored, which sets the
    // length of host below.
    platform::DWORD size = sizeof value - 1;
    std::string host;
    if (platform::RegQueryValueEx(key, kSubmitHostValue, nullptr, &type, reinterpret_cast<platform::BYTE*>(value),
                                  &size) == platform::ERROR_SUCCESS &&
        type == platform::REG_SZ) {
        host.assign(value, size);
        // A stored string may end with its terminator.
        while (!host.empty() && host.back() == '\0')
            host.pop_back();
    }
    platform::RegCloseKey(key);
    return host;
}

// Gives -1 for an empty path, a missing file, anything but a regular file, or one above
// kMaxDemoBytes. An empty file gives 0 and may be offered, so callers must test for >= 0.
int64_t OfferableDemoSize(const std::string& path)
{
    struct stat info = {};
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        uint64_t(info.st_size) > kMaxDemoBytes)
        return -1;
    return int64_t(info.st_size);
}

void SubmitReport(HTTPTransfer& transfer, const ReporterInput& input, const std::string& report,
                  const std::string& userText, bool attachDemo, const std::string& host, const std::string& scheme)
{
    ReportForm form;
    form.fields = input.fields;
    form.product = input.product;
    form.version = input.version;
    form.userText = userText;
    form.errorTitle = input.title;
    form.errorText = report;
    // Checked again at sending time, because the file may have changed or gone since ReportFlow
    // measured it.
    if (attachDemo && OfferableDemoSize(input.demoFile) >= 0) {
        // Read whole, outside any demo: this process records nothing.
        std::ifstream demo(input.demoFile, std::ios::binary);
        form.demoBytes.assign(std::istreambuf_iterator<char>(demo), std::istreambuf_iterator<char>());
        // A file that could not be opened has its fail bit set and neither condition holds, so the
        // report goes out without a demo.
        form.attachDemo = demo.good() || demo.eof();
    }
    // Chosen once the form is complete, since the search has to cover the report, the comment and
    // the demo.
    const std::string boundary = ChooseBoundary(form);
    transfer.SendRequest(scheme + "://" + host, BuildReportRequest(form, host, boundary));
}

ReportFlow::ReportFlow(HTTPTransfer& transfer, ReporterInput input, std::string report, std::string host,
                       std::string scheme)
    : m_transfer(transfer), m_input(std::move(input)), m_report(std::move(report)), m_host(std::move(host)),
      m_scheme(std::move(scheme))
{
    // Reads the members, not the parameters, which have been moved from by now. The transfer is
    // held by reference and must outlive this object.
    const bool usable = IsValidSubmitHost(m_host);
    if (!m_host.empty() && !usable)
        platform::OutputDebugStringA("Crash report: the CrashReportHost setting is not a usable host; nothing "
                                     "can be sent\n");
    m_canSend = usable;
    m_demoSize = OfferableDemoSize(m_input.demoFile);
}

void ReportFlow::SendReport()
{
    if (m_stage == Stage::Error && m_canSend && m_input.application)
        m_stage = Stage::Details;
}

void ReportFlow::CloseNow()
{
    if (m_stage == Stage::Error)
        m_stage = Stage::Done;
}

void ReportFlow::Continue(const std::string& comment, bool attachDemo)
{
    if (m_stage != Stage::Details || !m_input.application)
        return;
    // The limit counts characters, not bytes, so a comment in UTF-8 is not cut inside a character.
    m_userText = cut_characters(comment, kMaxUserText);
    m_attachDemo = attachDemo && m_demoSize >= 0;
    m_progressTicks = 0;
    Submit();
}

void ReportFlow::AbortDetails()
{
    if (m_stage == Stage::Details)
        m_stage = Stage::Done;
}

// Shared by Continue and Retry. The comment and the demo choice are kept in members, so a retry
// sends the same choices, in a request built afresh with a new boundary.
void ReportFlow::Submit()
{
    m_stage = Stage::Progress;
    SubmitReport(m_transfer, m_input, m_report, m_userText, m_attachDemo, m_host, m_scheme);
}

void ReportFlow::PollTransfer()
{
    if (m_stage != Stage::Progress)
        return;
    // Has to come before the status is read, as it also joins a transfer thread that has ended.
    m_transfer.UpdateStatus();
    switch (m_transfer.Status()) {
    case HTTPTransfer::kIdle:
    case HTTPTransfer::kInProgress: break;
    case HTTPTransfer::kFinished:
    // A stop asked for by the user closes the flow like a success, without offering a retry.
    case HTTPTransfer::kUserAbort: m_stage = Stage::Done; break;
    default:
        // Returns the transfer to idle before the failure is shown, so a retry starts from a clear
        // state.
        m_transfer.Reset();
        m_stage = Stage::Failed;
        break;
    }
}

void ReportFlow::SecondTick()
{
    if (m_stage == Stage::Progress)
        ++m_progressTicks;
}

void ReportFlow::AbortUpload()
{
    // Only asks for the stop; the stage stays at Progress until PollTransfer sees kUserAbort.
    if (m_stage == Stage::Progress)
        m_transfer.Abort();
}

std::string ReportFlow::ProgressText() const
{
    std::string text = "Please Wait";
    // The dots run from none to nine and start over: after 12 ticks the text is "Please Wait . .".
    for (int i = 0; i < m_progressTicks % 10; ++i)
        text += " .";
    return text;
}

void ReportFlow::Retry()
{
    if (m_stage == Stage::Failed)
        Submit();
}

void ReportFlow::Cancel()
{
    if (m_stage == Stage::Failed)
        m_stage = Stage::Done;
}

} // namespace CrashHandler
} // namespace Vivra
