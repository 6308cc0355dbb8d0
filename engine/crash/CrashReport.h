#pragma once
// The crash report's pieces that are written inside the signal handler:
// every function here formats into a platform::SignalText, so none of them
// allocates, locks or calls stdio.
#include "platform/crash_signals.h"
#include "platform/process_maps.h"
#include "platform/signal_text.h"

#include <cstdint>
#include <string>

namespace Vivra {
namespace CrashHandler {

// The report's codes for the causes of a crash.
constexpr uint32_t kAccessViolation = 0xC0000005;
constexpr uint32_t kStackOverflow = 0xC00000FD;
constexpr uint32_t kIllegalInstruction = 0xC000001D;
constexpr uint32_t kPrivilegedInstruction = 0xC0000096;
constexpr uint32_t kBreakpoint = 0x80000003;

// The name of an exception code; null when the table has none.
const char* ExceptionName(uint32_t code);

// The report's code for a signal and its si_code. SIGABRT and anything
// unmapped give the signal number itself, which has no name.
uint32_t ExceptionCodeForSignal(int signal, int code, bool stack_overflow);

// "Exception: <name> (code 0x<code>) at address <address> in thread <id>",
// or the unknown-exception line.
void AppendExceptionLine(platform::SignalText& report, uint32_t code, uint64_t address, unsigned thread);

// "Module: ", "Logical Address: ", the empty line, and the title
// "Exception at <section>:<offset>".
void AppendLocation(platform::SignalText& report, platform::SignalText& title,
                    const platform::ModuleLocation& where);

// One stack line in the frame-chain form.
void AppendStackLine(platform::SignalText& report, uint64_t program_counter, uint64_t frame,
                     const platform::ModuleLocation& where);

// The register lines and the empty line after them.
void AppendRegisters(platform::SignalText& report, const ucontext_t* context);

// "Linux Ver: " and, when given, "SDL Ver: ".
void AppendSystemInfo(platform::SignalText& report, const char* sdl_version);

// Steps two to seven of the report: the exception line, where it happened,
// the stack (frames from a backtrace, innermost first), the registers and the
// system lines. The title is written beside it.
void WriteSignalReport(platform::SignalText& report, platform::SignalText& title,
                       const platform::CrashSignal& crash, void* const* frames, int frame_count,
                       const char* sdl_version);

// "hh:mm:ss" of a span in milliseconds.
std::string FormatTimeLoaded(uint64_t milliseconds);

} // namespace CrashHandler
} // namespace Vivra
