// The 3D capability test's device part in a child process: starting it,
// reading and checking its answer, and the child's own side.
#include "engine/display/D3DTestChild.h"

#include "engine/display/D3DTester.h"
#include "nelvo/log.h"
#include "nelvo/log_first_read.h"
#include "nelvo/log_levels.h"
#include "nelvo/path.h"
#include "platform/child_process.h"
#include "platform/sdl_video.h"
#include "platform/window.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Vivra {

namespace {

// What the game's side needs to start a child. Every access in this file holds the lock. The test
// values win while they are set: a non-empty testProgram replaces servedProgram, and a
// testTimeLimitMs above 0 replaces kTimeLimitMs.
struct ChildSettings {
    std::mutex lock;
    std::string servedProgram;  // noted by ServeIfAsked
    std::string testProgram;
    std::vector<std::string> testArguments;
    int testTimeLimitMs = 0;
};

// A function-local static is built on first use, by one thread only, so the order of static
// initialisation in other files does not matter. The lock lives inside, so callers take it before
// touching a field.
ChildSettings& ChildSettingsStore()
{
    static ChildSettings settings;
    return settings;
}

// Encode writes these exact bytes and Decode compares them whole, number and line end included, so
// any change to the answer's layout must be made on both sides.
constexpr const char* kChildAnswerHeader = "vivra-3d-test 1\n";

// The length counts bytes and comes before the text, so the text may itself hold line ends: "a\nb"
// under "warning" becomes "warning 3\na\nb\n", and an empty text becomes "warning 0\n\n".
void AppendAnswerText(std::string& out, const char* name, const std::string& text)
{
    out += name;
    out += ' ';
    out += std::to_string(text.size());
    out += '\n';
    out += text;
    out += '\n';
}

// Reads "<name> <length>\n<bytes>\n" at *at.
bool ReadAnswerText(const std::string& bytes, size_t* at, const char* name, std::string* text, std::string* why)
{
    const std::string head = std::string(name) + ' ';
    // compare throws when *at is past the end. Decode keeps it in range: it starts behind a
    // matched header and moves only past bytes that were found present.
    if (bytes.compare(*at, head.size(), head) != 0) {
        *why = std::string("no ") + name;
        return false;
    }
    size_t pos = *at + head.size();
    size_t length = 0;
    size_t digits = 0;
    // Six digits at most keep the length below 1000000, so it cannot overflow. A seventh digit
    // stays unread and then fails the check for the line end.
    while (pos < bytes.size() && bytes[pos] >= '0' && bytes[pos] <= '9' && digits < 6) {
        length = length * 10 + size_t(bytes[pos] - '0');
        ++pos;
        ++digits;
    }
    // Each length has one spelling: "0" is accepted, "07" is refused.
    if (digits == 0 || (digits > 1 && bytes[*at + head.size()] == '0') || pos >= bytes.size() || bytes[pos] != '\n') {
        *why = std::string("bad length of ") + name;
        return false;
    }
    if (length > D3DTester::kMaxStoredText) {
        *why = std::string(name) + " too long";
        return false;
    }
    ++pos;
    // pos is at most bytes.size() here, because a line end was just found before it, so the
    // subtraction cannot wrap. A length of 3 needs four bytes left: the text and its closing line
    // end.
    if (bytes.size() - pos < length + 1 || bytes[pos + length] != '\n') {
        *why = std::string(name) + " cut short";
        return false;
    }
    text->assign(bytes, pos, length);
    // By now *text is already overwritten, while *at moves only on success. Decode passes fields
    // of a local verdict, so its caller sees nothing of a refused text.
    if (text->find('\0') != std::string::npos) {
        *why = std::string(name) + " holds a zero byte";
        return false;
    }
    *at = pos + length + 1;
    return true;
}

// write may take only part of the bytes, so the loop goes on from what was taken. An interrupted
// call is repeated; a result of 0 counts as failure, which keeps the loop from spinning without
// progress.
bool WriteAnswerWhole(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += size_t(wrote);
    }
    return true;
}

platform::LRESULT ChildWindowProc(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                  platform::LPARAM lParam)
{
    return platform::DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

// Returns only when the first argument is not kMarker. Otherwise the process ends here: status 0
// after a whole answer, 2 when the answer descriptor is not open, 3 when writing failed. Run
// refuses any status but 0.
void D3DTestChild::ServeIfAsked(int argc, char** argv)
{
    if (argc < 2 || !argv || !argv[1] || std::strcmp(argv[1], kMarker) != 0) {
        // The game started as itself: the test's scenes may go to a child of
        // this same executable. /proc/self/exe names the running image even
        // when its file was replaced since.
        std::lock_guard<std::mutex> hold(ChildSettingsStore().lock);
        ChildSettingsStore().servedProgram = "/proc/self/exe";
        return;
    }
    // The child shares the game's executable, and so its log settings and
    // log file: it must never write a record, since the first one would
    // replace the game's log. The settings file is read now, once and for
    // good, so that it can open no level after they are all closed.
    nelvo::read_log_settings_once();
    nelvo::log_set_levels(nelvo::level_all, -2147483647);
    if (fcntl(kAnswerFd, F_GETFD) < 0)
        std::_Exit(2);
    const std::string answer = Encode(TestHere());
    const bool written = WriteAnswerWhole(kAnswerFd, answer);
    close(kAnswerFd);
    // The process ends here: the game's global objects were never used, and
    // the X connection and the OpenGL driver go with the process.
    std::_Exit(written ? 0 : 3);
}

// A failed test is still an answer: the reason travels as text in the verdict, and the exit status
// tells only whether the answer was written.
D3DChildVerdict D3DTestChild::TestHere()
{
    D3DChildVerdict verdict;
    if (!platform::EventsStarted()) {
        verdict.failureReason = "The 3D test's child found no video system.";
        return verdict;
    }
    platform::WNDCLASSW windowClass;
    windowClass.lpfnWndProc = &ChildWindowProc;
    windowClass.lpszClassName = u"Vivra3DTestChild";
    platform::RegisterClassW(windowClass);
    // Declared outside the block so that the OpenGL setting ends right after creation, while the
    // window lasts until the tester is gone.
    platform::HWND window = nullptr;
    {
        // The device's renderer draws on this window, as the game's own
        // would; made for OpenGL, so that SDL need not remake it. Never shown.
        const platform::ScopedWindowsForOpenGL madeForOpenGL(true);
        window = platform::CreateWindowExW(0, u"Vivra3DTestChild", kWindowTitle, platform::WS_POPUP, 0, 0, 100, 100,
                                           nullptr);
    }
    if (!window) {
        verdict.failureReason = "The 3D test's child could not make its window.";
        return verdict;
    }
    {
        D3DTester tester(nullptr);
        // Each step runs only if the one before succeeded. The results below are copied either
        // way, and before ReleaseAll.
        if (tester.CreateDirectDraw() && tester.SetupDevice(window))
            tester.RunScenes();
        verdict.failureReason = tester.failureReason;
        verdict.warning = tester.warning;
        // Without a chosen format the verdict keeps its initial value; Encode writes anything
        // other than 1 and 0 as "none".
        if (tester.textureFormatChosen)
            verdict.textureFormat = D3DTester::UseA8R8G8B8() ? 1 : 0;
        tester.ReleaseAll();
    }
    platform::DestroyWindow(window);
    return verdict;
}

// Empty until ServeIfAsked or SetProgramForTesting has set a program; Run then answers NotStarted.
std::string D3DTestChild::Program()
{
    std::lock_guard<std::mutex> hold(ChildSettingsStore().lock);
    return ChildSettingsStore().testProgram.empty() ? ChildSettingsStore().servedProgram : ChildSettingsStore().testProgram;
}

std::vector<std::string> D3DTestChild::ExtraArguments()
{
    std::lock_guard<std::mutex> hold(ChildSettingsStore().lock);
    return ChildSettingsStore().testProgram.empty() ? std::vector<std::string>() : ChildSettingsStore().testArguments;
}

int D3DTestChild::TimeLimitMs()
{
    std::lock_guard<std::mutex> hold(ChildSettingsStore().lock);
    return ChildSettingsStore().testTimeLimitMs > 0 ? ChildSettingsStore().testTimeLimitMs : kTimeLimitMs;
}

// An empty program ends the override and drops its arguments, so the served program is used again.
void D3DTestChild::SetProgramForTesting(const std::string& program, const std::vector<std::string>& extraArguments)
{
    std::lock_guard<std::mutex> hold(ChildSettingsStore().lock);
    ChildSettingsStore().testProgram = program;
    ChildSettingsStore().testArguments = program.empty() ? std::vector<std::string>() : extraArguments;
}

void D3DTestChild::SetTimeLimitForTesting(int milliseconds)
{
    std::lock_guard<std::mutex> hold(ChildSettingsStore().lock);
    ChildSettingsStore().testTimeLimitMs = milliseconds > 0 ? milliseconds : 0;
}

// NotStarted means that no child ran, Failed that one ran without a usable answer; both set
// *reason. *verdict is written only for Answered, and may then still carry a failureReason of the
// test itself.
D3DTestChild::Outcome D3DTestChild::Run(D3DChildVerdict* verdict, std::string* reason)
{
    const std::string program = Program();
    if (program.empty()) {
        *reason = "no program to run the 3D test's scenes in";
        return Outcome::NotStarted;
    }
    // The child's argv[0] names the executable, not /proc/self/exe.
    std::string name = program;
    // Only the name given as argument 0 changes; the program started stays the same. If the lookup
    // fails, the name remains "/proc/self/exe".
    nelvo::PathBuf executable;
    if (program == "/proc/self/exe" && nelvo::module_file_name(executable))
        name = std::string(executable.view());
    // The marker must come directly after the name, since ServeIfAsked looks for it in argv[1]
    // alone.
    std::vector<std::string> arguments{name, kMarker};
    for (const std::string& extra : ExtraArguments())
        arguments.push_back(extra);

    // Read once, so that the time-out message reports the limit that was applied.
    const int limit = TimeLimitMs();
    const platform::ChildAnswer answer =
        platform::RunChildForAnswer(program, arguments, kAnswerFd, kMaxAnswer, limit);
    using Status = platform::ChildAnswer::Status;
    switch (answer.status) {
    case Status::NotStarted:
        *reason = "The 3D test's child could not be started: " + answer.error;
        return Outcome::NotStarted;
    // Milliseconds are rounded up to whole seconds: 1500 is reported as 2 s, 200 as 1 s.
    case Status::TimedOut:
        *reason = "The 3D test's child gave no answer within " + std::to_string((limit + 999) / 1000) + " s.";
        return Outcome::Failed;
    case Status::TooLong:
        *reason = "The 3D test's child answered more than " + std::to_string(kMaxAnswer) + " bytes.";
        return Outcome::Failed;
    case Status::ReadFailed:
        *reason = "The 3D test's child's answer could not be read: " + answer.error;
        return Outcome::Failed;
    case Status::Signalled:
        *reason = "The 3D test's child was ended by signal " + std::to_string(answer.signal) + " (" +
                  strsignal(answer.signal) + ").";
        return Outcome::Failed;
    case Status::Exited:
        break;
    }
    // Checked before the output, so even a complete answer is refused when the child ended with an
    // error.
    if (answer.exitCode != 0) {
        *reason = "The 3D test's child ended with status " + std::to_string(answer.exitCode) + ".";
        return Outcome::Failed;
    }
    std::string why;
    if (!Decode(answer.output, verdict, &why)) {
        *reason = "The 3D test's child gave an invalid answer: " + why + ".";
        return Outcome::Failed;
    }
    return Outcome::Answered;
}

std::string D3DTestChild::Encode(const D3DChildVerdict& verdict)
{
    std::string out = kChildAnswerHeader;
    AppendAnswerText(out, "failure", verdict.failureReason);
    AppendAnswerText(out, "warning", verdict.warning);
    out += "format ";
    out += verdict.textureFormat == 1 ? "a8r8g8b8" : verdict.textureFormat == 0 ? "a4r4g4b4" : "none";
    out += "\nend\n";
    return out;
}

// Reads the fields in the order Encode writes them. On failure *why names the first mismatch and
// *verdict stays untouched, since the fields are gathered in a local and moved over at the end.
bool D3DTestChild::Decode(const std::string& bytes, D3DChildVerdict* verdict, std::string* why)
{
    const std::string header = kChildAnswerHeader;
    if (bytes.empty()) {
        *why = "nothing";
        return false;
    }
    if (bytes.compare(0, header.size(), header) != 0) {
        *why = "no header";
        return false;
    }
    size_t at = header.size();
    D3DChildVerdict read;
    if (!ReadAnswerText(bytes, &at, "failure", &read.failureReason, why) ||
        !ReadAnswerText(bytes, &at, "warning", &read.warning, why))
        return false;
    // The whole remainder is compared, so a missing "end" and extra bytes behind it are both
    // refused.
    const std::string rest = bytes.substr(at);
    if (rest == "format a8r8g8b8\nend\n")
        read.textureFormat = 1;
    else if (rest == "format a4r4g4b4\nend\n")
        read.textureFormat = 0;
    else if (rest == "format none\nend\n")
        read.textureFormat = -1;
    else {
        *why = "bad format or end";
        return false;
    }
    *verdict = std::move(read);
    return true;
}

} // namespace Vivra
