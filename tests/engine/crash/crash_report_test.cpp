// The crash report's lines, from synthetic signals, mappings and contexts.
#include "engine/crash/CrashReport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace crash_report_test {

namespace {

using namespace Vivra::CrashHandler;

// Checks the text blocks of a crash report by calling the Append functions directly with made-up
// signals, addresses and registers, so nothing has to crash. Tests that build text make a Texts,
// whose report and title write into the char arrays beside them. The calls add to what is already
// there, so their order shows in the text that Report() returns and the expectations compare.
struct Texts {
    char report_buffer[8192];
    char title_buffer[128];
    platform::SignalText report{report_buffer, sizeof report_buffer};
    platform::SignalText title{title_buffer, sizeof title_buffer};
    std::string Report() const { return std::string(report.Data(), report.Size()); }
};

TEST(CrashReport, FirstLineFromSignalAndCode)
{
    struct Case {
        int signal;
        int code;
        bool overflow;
        const char* line;
    };
    // The first and third rows pass the same signal and code, so the overflow flag alone turns
    // 0xc0000005 into 0xc00000fd. SIGSEGV and SIGBUS share one exception code. SIGABRT has no
    // named exception here: its line takes the "Unknown exception" form and carries the signal
    // number, 6, as the code.
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, false,
         "Exception: Access Violation (code 0xc0000005) at address 0040101A in thread 2A\r\n"},
        {SIGBUS, BUS_ADRERR, false,
         "Exception: Access Violation (code 0xc0000005) at address 0040101A in thread 2A\r\n"},
        {SIGSEGV, SEGV_MAPERR, true,
         "Exception: Stack Overflow (code 0xc00000fd) at address 0040101A in thread 2A\r\n"},
        {SIGFPE, FPE_INTDIV, false,
         "Exception: Integer Divide by Zero (code 0xc0000094) at address 0040101A in thread 2A\r\n"},
        {SIGFPE, FPE_INTOVF, false,
         "Exception: Integer Overflow (code 0xc0000095) at address 0040101A in thread 2A\r\n"},
        {SIGFPE, FPE_FLTDIV, false,
         "Exception: Divide by Zero (code 0xc000008e) at address 0040101A in thread 2A\r\n"},
        {SIGFPE, FPE_FLTUND, false,
         "Exception: Float Underflow (code 0xc0000093) at address 0040101A in thread 2A\r\n"},
        {SIGILL, ILL_ILLOPC, false,
         "Exception: Illegal Instruction (code 0xc000001d) at address 0040101A in thread 2A\r\n"},
        {SIGILL, ILL_PRVOPC, false,
         "Exception: Privileged Instruction (code 0xc0000096) at address 0040101A in thread 2A\r\n"},
        {SIGTRAP, TRAP_BRKPT, false,
         "Exception: Breakpoint (code 0x80000003) at address 0040101A in thread 2A\r\n"},
        {SIGABRT, SI_TKILL, false, "Unknown exception: (code 0x6) at address 0040101A in thread 2A\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh Texts for each case, because the line is appended and a shared one would still
        // hold the earlier lines.
        Texts t;
        // The address is padded to eight hex digits, 0x40101A becoming 0040101A, while the thread
        // id is hex without padding, 0x2A becoming 2A.
        AppendExceptionLine(t.report, ExceptionCodeForSignal(c.signal, c.code, c.overflow), 0x40101A, 0x2A);
        EXPECT_EQ(c.line, t.Report());
    }
    // Long addresses are printed in full.
    Texts t;
    AppendExceptionLine(t.report, kAccessViolation, 0x7F12345678ABull, 1);
    EXPECT_EQ("Exception: Access Violation (code 0xc0000005) at address 7F12345678AB in thread 1\r\n",
              t.Report());
    // A code without a name gives null, so callers must test the result before printing it. Zero
    // is not such a code.
    EXPECT_EQ(nullptr, ExceptionName(0xFFFFFFFF));
    EXPECT_STREQ("Wait 0", ExceptionName(0));
}

TEST(CrashReport, ModuleLogicalAddressAndStackLinesFromAMapsText)
{
    // 0x55550001101A lies in the second range, which starts at 0x555500010000, so the offset is
    // 0x101A and the section number is 2. The range's file offset, 0x10000, is not added to it.
    const char maps[] =
        "555500000000-555500010000 r--p 00000000 08:01 7 /opt/brannoc/brannoc\n"
        "555500010000-555500200000 r-xp 00010000 08:01 7 /opt/brannoc/brannoc\n";
    platform::ModuleLocation where;
    // The length leaves out the literal's terminating NUL. The lookup is asserted because the
    // lines below print what it stored in where.
    ASSERT_TRUE(platform::FindModuleInMaps(maps, sizeof maps - 1, 0x55550001101Aull, where));
    Texts t;
    AppendLocation(t.report, t.title, where);
    AppendStackLine(t.report, 0x55550001101Aull, 0x7FFC0000F000ull, where);
    EXPECT_EQ("Module: brannoc\r\n"
              "Logical Address: 0002:0000101A\r\n"
              "\r\n"
              "55550001101A  7FFC0000F000  0002:0000101A brannoc\r\n",
              t.Report());
    EXPECT_STREQ("Exception at 0002:0000101A", t.title.Data());

    Texts missing;
    // A location that was never filled in still prints each line, with an empty name and zeros, so
    // the report keeps its shape when no module is found.
    AppendLocation(missing.report, missing.title, platform::ModuleLocation());
    EXPECT_EQ("Module: \r\nLogical Address: 0000:00000000\r\n\r\n", missing.Report());
}

#if defined(__x86_64__)
TEST(CrashReport, RegisterLinesFromASyntheticContext)
{
    ucontext_t context;
    // Registers left unset below, such as R9 to R14, must print as zeros, so the whole context is
    // cleared first.
    std::memset(&context, 0, sizeof context);
    greg_t* r = context.uc_mcontext.gregs;
    r[REG_RAX] = 0x1;
    r[REG_RBX] = 0x2;
    r[REG_RCX] = 0x3;
    r[REG_RDX] = 0x4;
    r[REG_RSI] = 0x5;
    r[REG_RDI] = 0x6;
    r[REG_R8] = 0x8;
    // greg_t is signed, hence the cast. The expected sixteen F digits show that the value is
    // printed as unsigned.
    r[REG_R15] = static_cast<greg_t>(0xFFFFFFFFFFFFFFFFull);
    r[REG_RIP] = 0x40101A;
    r[REG_RSP] = 0x7FFC0000EFF0;
    r[REG_RBP] = 0x7FFC0000F000;
    // CS 0x33, GS 0x0, FS 0x2B in the shared word.
    r[REG_CSGSFS] = static_cast<greg_t>(0x0000002B00000033ull);
    r[REG_EFL] = 0x10246;
    Texts t;
    AppendRegisters(t.report, &context);
    EXPECT_EQ("RAX:0000000000000001 RBX:0000000000000002 RCX:0000000000000003 RDX:0000000000000004"
              " RSI:0000000000000005 RDI:0000000000000006\r\n"
              "R8:0000000000000008 R9:0000000000000000 R10:0000000000000000 R11:0000000000000000"
              " R12:0000000000000000 R13:0000000000000000 R14:0000000000000000 R15:FFFFFFFFFFFFFFFF\r\n"
              "RIP:000000000040101A RSP:00007FFC0000EFF0  RBP:00007FFC0000F000\r\n"
              "CS:0033 FS:002B GS:0000\r\n"
              "Flags:00010246\r\n"
              "\r\n",
              t.Report());
}
#endif

TEST(CrashReport, SystemLines)
{
    Texts t;
    AppendSystemInfo(t.report, "2.26.5");
    std::string report = t.Report();
    // Position 0 means that the system line opens the text. What follows the label depends on the
    // machine, so it is not compared.
    EXPECT_EQ(0u, report.find("Linux Ver: "));
    EXPECT_NE(std::string::npos, report.find("\r\nSDL Ver: 2.26.5\r\n"));
    Texts bare;
    // A null version drops the SDL line altogether instead of printing an empty one.
    AppendSystemInfo(bare.report, nullptr);
    EXPECT_EQ(std::string::npos, bare.Report().find("SDL"));
}

TEST(CrashReport, TimeLoaded)
{
    // The argument is in milliseconds: 3723000 is 3723 seconds, or 3600 + 120 + 3. Part seconds
    // are cut off, so 999 gives zero. Hours neither wrap at 24 nor stop at two digits: 360059
    // seconds is 100 hours and 59 seconds.
    EXPECT_EQ("01:02:03", FormatTimeLoaded(3723000));
    EXPECT_EQ("00:00:00", FormatTimeLoaded(999));
    EXPECT_EQ("100:00:59", FormatTimeLoaded(360059000));
}

} // namespace

} // namespace crash_report_test
