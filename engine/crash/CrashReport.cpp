/*
 * Turns a caught signal into the text of a crash report and a short title. WriteSignalReport fixes
 * the order: the signal becomes an exception code, then the exception line, the location, the
 * stack, the registers and the system lines are appended to one buffer that the caller owns. The
 * title is a second buffer, filled together with the location. FormatTimeLoaded stands apart from
 * that path: it builds a std::string with snprintf.
 */
#include "engine/crash/CrashReport.h"

#include <sys/utsname.h>

#include <cstdio>

namespace Vivra {
namespace CrashHandler {

namespace {

struct ExceptionNameRow {
    uint32_t code;
    const char* name;
};

// Searched in order up to the end mark; a row without a name counts as
// not found.
const ExceptionNameRow kExceptionNames[] = {
    {0x40000005, "Segment Notification"},
    {0x80000003, "Breakpoint"},
    {0x80000004, "Single step"},
    {0x00000000, "Wait 0"},
    {0x00000080, "Abandoned Wait 0"},
    {0x000000C0, "User APC"},
    {0x00000102, "Timeout"},
    {0x00000103, "Pending"},
    {0x80000001, "Guard Page Violation"},
    {0x80000002, "Data Type Misalignment"},
    {0xC0000005, "Access Violation"},
    {0xC0000006, "In Page Error"},
    {0xC0000017, "No Memory"},
    {0xC000001D, "Illegal Instruction"},
    {0xC0000025, "Noncontinuable Exception"},
    {0xC0000026, "Invalid Disposition"},
    {0xC000008C, "Array Bounds Exceeded"},
    {0xC000008D, "Float Denormal Operand"},
    {0xC000008E, "Divide by Zero"},
    {0xC000008F, "Float Inexact Result"},
    {0xC0000090, "Float Invalid Operation"},
    {0xC0000091, "Float Overflow"},
    {0xC0000092, "Float Stack Check"},
    {0xC0000093, "Float Underflow"},
    {0xC0000094, "Integer Divide by Zero"},
    {0xC0000095, "Integer Overflow"},
    {0xC0000096, "Privileged Instruction"},
    {0xC00000FD, "Stack Overflow"},
    {0xC000013A, "Ctrl+C Exit"},
    {0xFFFFFFFF, nullptr},
};

} // namespace

// Returns a pointer to a string literal, so the caller never frees it. Code 0 is a real row and
// gives "Wait 0", not null.
const char* ExceptionName(uint32_t code)
{
    for (const ExceptionNameRow& row : kExceptionNames) {
        if (row.code == 0xFFFFFFFF)
            break;
        if (row.code == code)
            return row.name;
    }
    return nullptr;
}

// The si_code counts only for SIGILL and SIGFPE, and stack_overflow only for SIGSEGV and SIGBUS;
// for other signals both are ignored.
uint32_t ExceptionCodeForSignal(int signal, int code, bool stack_overflow)
{
    switch (signal) {
    case SIGSEGV:
    case SIGBUS:
        return stack_overflow ? kStackOverflow : kAccessViolation;
    case SIGILL:
        return code == ILL_PRVOPC ? kPrivilegedInstruction : kIllegalInstruction;
    case SIGTRAP:
        return kBreakpoint;
    case SIGFPE:
        // Integer and floating-point division by zero arrive as the same signal and are told apart
        // here: FPE_INTDIV gives 0xC0000094, "Integer Divide by Zero", and FPE_FLTDIV gives
        // 0xC000008E, "Divide by Zero". Another si_code ends at the signal number below.
        switch (code) {
        case FPE_INTDIV: return 0xC0000094;
        case FPE_INTOVF: return 0xC0000095;
        case FPE_FLTDIV: return 0xC000008E;
        case FPE_FLTRES: return 0xC000008F;
        case FPE_FLTINV: return 0xC0000090;
        case FPE_FLTOVF: return 0xC0000091;
        case FPE_FLTSUB: return 0xC0000092;
        case FPE_FLTUND: return 0xC0000093;
        default: break;
        }
        break;
    default:
        break;
    }
    // SIGABRT is 6 on Linux, so it returns 6; the name table has no such row, and
    // AppendExceptionLine writes its unknown form.
    return static_cast<uint32_t>(signal);
}

void AppendExceptionLine(platform::SignalText& report, uint32_t code, uint64_t address, unsigned thread)
{
    // Both branches stop after "(code 0x", so the digits and the closing bracket below serve
    // either one. For 0xC0000005 the line starts "Exception: Access Violation (code 0x".
    const char* name = ExceptionName(code);
    if (name) {
        report.Append("Exception: ");
        report.Append(name);
        report.Append(" (code 0x");
    } else {
        report.Append("Unknown exception: (code 0x");
    }
    report.AppendHexLower(code);
    report.Append(") at address ");
    report.AppendHex(address, 8);
    report.Append(" in thread ");
    report.AppendHex(thread, 1);
    report.Append("\r\n");
}

void AppendLocation(platform::SignalText& report, platform::SignalText& title,
                    const platform::ModuleLocation& where)
{
    report.Append("Module: ");
    report.Append(platform::FileNamePart(where.path));
    report.Append("\r\nLogical Address: ");
    report.AppendHex(where.section, 4);
    report.AppendChar(':');
    report.AppendHex(where.offset, 8);
    report.Append("\r\n\r\n");
    // Cleared first, so that a second call replaces the title instead of lengthening it; the
    // report is only added to.
    title.Clear();
    title.Append("Exception at ");
    title.AppendHex(where.section, 4);
    title.AppendChar(':');
    title.AppendHex(where.offset, 8);
}

void AppendStackLine(platform::SignalText& report, uint64_t program_counter, uint64_t frame,
                     const platform::ModuleLocation& where)
{
    report.AppendHex(program_counter, 8);
    report.Append("  ");
    report.AppendHex(frame, 8);
    report.Append("  ");
    report.AppendHex(where.section, 4);
    report.AppendChar(':');
    report.AppendHex(where.offset, 8);
    report.AppendChar(' ');
    report.Append(platform::FileNamePart(where.path));
    report.Append("\r\n");
}

namespace {

void append_register(platform::SignalText& report, const char* name, uint64_t value, int digits)
{
    report.Append(name);
    report.AppendChar(':');
    report.AppendHex(value, digits);
}

} // namespace

void AppendRegisters(platform::SignalText& report, const ucontext_t* context)
{
    if (context == nullptr) {
        // Without a context the block shrinks to its closing empty line, so the system lines still
        // follow a line break.
        report.Append("\r\n");
        return;
    }
#if defined(__x86_64__)
    const greg_t* r = context->uc_mcontext.gregs;
    // The context holds signed values; the cast keeps their bits, so a value with the top bit set
    // is passed on as a large unsigned number.
    auto reg = [r](int index) { return static_cast<uint64_t>(r[index]); };
    // The general registers, three lines of them; a row's label carries the
    // spaces that separate it from the one before.
    static const struct {
        const char* label;
        int index;
        bool lineEnds;
    } general[] = {
        {"RAX", REG_RAX, false}, {" RBX", REG_RBX, false}, {" RCX", REG_RCX, false}, {" RDX", REG_RDX, false},
        {" RSI", REG_RSI, false}, {" RDI", REG_RDI, true},  {"R8", REG_R8, false},    {" R9", REG_R9, false},
        {" R10", REG_R10, false}, {" R11", REG_R11, false}, {" R12", REG_R12, false}, {" R13", REG_R13, false},
        {" R14", REG_R14, false}, {" R15", REG_R15, true},  {"RIP", REG_RIP, false},  {" RSP", REG_RSP, false},
        {"  RBP", REG_RBP, true},
    };
    for (const auto& row : general) {
        append_register(report, row.label, reg(row.index), 16);
        if (row.lineEnds)
            report.Append("\r\n");
    }
    // CS, GS and FS share one word of the context: CS in the low 16 bits.
    uint64_t segments = reg(REG_CSGSFS);
    append_register(report, "CS", segments & 0xFFFF, 4);
    // FS is in bits 32 to 47 and GS in bits 16 to 31; the masks drop the neighbours, the top 16
    // bits included. A word of 0x002B000000000033 gives CS 0x33 and zero for the other two.
    append_register(report, " FS", (segments >> 32) & 0xFFFF, 4);
    append_register(report, " GS", (segments >> 16) & 0xFFFF, 4);
    report.Append("\r\n");
    append_register(report, "Flags", reg(REG_EFL), 8);
    report.Append("\r\n");
#elif defined(__aarch64__)
    const auto& m = context->uc_mcontext;
    for (int i = 0; i < 31; ++i) {
        // Two digits are enough for 0 to 30: 7 becomes "X07" and 30 becomes "X30".
        char name[4] = {'X', static_cast<char>('0' + i / 10), static_cast<char>('0' + i % 10), '\0'};
        if (i % 6 != 0)
            report.AppendChar(' ');
        append_register(report, name, m.regs[i], 16);
        // Six registers make a line. X30 begins a sixth line, as 30 % 6 is 0, so it needs its own
        // condition to end it.
        if (i % 6 == 5 || i == 30)
            report.Append("\r\n");
    }
    append_register(report, "PC", m.pc, 16);
    append_register(report, " SP", m.sp, 16);
    report.Append("\r\n");
    append_register(report, "Flags", m.pstate, 8);
    report.Append("\r\n");
#else
    (void)append_register;
#endif
    report.Append("\r\n");
}

void AppendSystemInfo(platform::SignalText& report, const char* sdl_version)
{
    struct utsname names;
    report.Append("Linux Ver: ");
    // If uname fails, the label stands alone on its line, whereas the SDL line below is left out
    // entirely when there is no version.
    if (uname(&names) == 0) {
        report.Append(names.release);
        report.AppendChar(' ');
        report.Append(names.version);
        report.AppendChar(' ');
        report.Append(names.machine);
    }
    report.Append("\r\n");
    if (sdl_version && sdl_version[0] != '\0') {
        report.Append("SDL Ver: ");
        report.Append(sdl_version);
        report.Append("\r\n");
    }
}

void WriteSignalReport(platform::SignalText& report, platform::SignalText& title,
                       const platform::CrashSignal& crash, void* const* frames, int frame_count,
                       const char* sdl_version)
{
    uint32_t code = ExceptionCodeForSignal(crash.signal, crash.code, crash.stack_overflow);
    // The address given is the program counter, the place of the code that was running, not the
    // memory it tried to reach.
    AppendExceptionLine(report, code, crash.program_counter, crash.thread_id);
    platform::ModuleLocation where;
    platform::FindModule(crash.program_counter, where);
    AppendLocation(report, title, where);
    for (int i = 0; i < frame_count; ++i) {
        uint64_t pc = reinterpret_cast<uint64_t>(frames[i]);
        platform::ModuleLocation frame_where;
        platform::FindModule(pc, frame_where);
        // A backtrace knows return addresses, not frame addresses.
        AppendStackLine(report, pc, 0, frame_where);
    }
    report.Append("\r\n");
    AppendRegisters(report, crash.context);
    AppendSystemInfo(report, sdl_version);
}

// Parts of a second are cut off, not rounded, and hours do not wrap into days: 3661999 ms gives
// "01:01:01" and 360000000 ms gives "100:00:00". The largest 64-bit span needs 13 digits for the
// hours, 20 bytes in all with the terminator, so it fits the buffer.
std::string FormatTimeLoaded(uint64_t milliseconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu",
                  static_cast<unsigned long long>(milliseconds / 3600000),
                  static_cast<unsigned long long>((milliseconds / 60000) % 60),
                  static_cast<unsigned long long>((milliseconds / 1000) % 60));
    return text;
}

} // namespace CrashHandler
} // namespace Vivra
