// A sample of every group of declared codes against their documented values.
#include "platform/hresult.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace declarations_test {

namespace {

using namespace platform;

// Compares as plain numbers, since code that handles messages, registry types or results may carry
// the raw values. A constant with the wrong value would still compile.
TEST(Declarations, CodesHaveTheirDocumentedValues)
{
    struct Case {
        const char* name;
        // Both sides are 64 bits wide so that signed, unsigned and pointer constants fit one
        // table. The error codes go through uint32_t first: 0x887601C2 held as a negative 32-bit
        // number would otherwise be sign-extended to 0xFFFFFFFF887601C2 and not match.
        // HWND_BROADCAST is a pointer and goes through uintptr_t.
        std::int64_t declared;
        std::int64_t documented;
    };
    const Case cases[] = {
        {"WM_TIMER", WM_TIMER, 0x0113},
        {"WM_MOUSEWHEEL", WM_MOUSEWHEEL, 0x020A},
        {"WM_ACTIVATEAPP", WM_ACTIVATEAPP, 0x001C},
        {"WM_DISPLAYCHANGE", WM_DISPLAYCHANGE, 0x007E},
        {"WM_KEYDOWN", WM_KEYDOWN, 0x0100},
        {"WM_SYSKEYDOWN", WM_SYSKEYDOWN, 0x0104},
        {"WM_RBUTTONDBLCLK", WM_RBUTTONDBLCLK, 0x0206},
        {"WM_NCLBUTTONDOWN", WM_NCLBUTTONDOWN, 0x00A1},
        {"WM_CLOSE", WM_CLOSE, 0x0010},
        {"SC_SCREENSAVE", static_cast<std::int64_t>(SC_SCREENSAVE), 0xF140},
        {"SC_MONITORPOWER", static_cast<std::int64_t>(SC_MONITORPOWER), 0xF170},
        {"SIZE_MINIMIZED", static_cast<std::int64_t>(SIZE_MINIMIZED), 1},
        {"SIZE_MAXIMIZED", static_cast<std::int64_t>(SIZE_MAXIMIZED), 2},
        {"MK_MBUTTON", static_cast<std::int64_t>(MK_MBUTTON), 0x10},
        {"HWND_BROADCAST", static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(HWND_BROADCAST)), 0xFFFF},
        {"VK_F11", VK_F11, 0x7A},
        {"VK_MENU", VK_MENU, 0x12},
        {"VK_CONTROL", VK_CONTROL, 0x11},
        {"VK_RETURN", VK_RETURN, 0x0D},
        {"VK_F4", VK_F4, 0x73},
        {"VK_ESCAPE", VK_ESCAPE, 0x1B},
        {"VK_LEFT", VK_LEFT, 0x25},
        {"VK_DELETE", VK_DELETE, 0x2E},
        {"VK_NUMPAD9", VK_NUMPAD9, 0x69},
        {"VK_A", VK_A, 'A'},
        {"VK_Z", VK_Z, 'Z'},
        {"VK_0", VK_0, '0'},
        {"VK_F12", VK_F12, 0x7B},
        {"MB_YESNO", MB_YESNO, 4},
        {"MB_ICONERROR", MB_ICONERROR, 0x10},
        {"MB_ICONEXCLAMATION", MB_ICONEXCLAMATION, 0x30},
        {"MB_DEFBUTTON2", MB_DEFBUTTON2, 0x100},
        {"IDOK", IDOK, 1},
        {"IDRETRY", IDRETRY, 4},
        {"IDNO", IDNO, 7},
        {"IDC_ARROW", IDC_ARROW, 32512},
        {"IDC_SIZEALL", IDC_SIZEALL, 32646},
        {"IDC_NO", IDC_NO, 32648},
        {"REG_SZ", REG_SZ, 1},
        {"REG_BINARY", REG_BINARY, 3},
        {"REG_DWORD", REG_DWORD, 4},
        {"ERROR_SUCCESS", ERROR_SUCCESS, 0},
        {"ERROR_FILE_NOT_FOUND", ERROR_FILE_NOT_FOUND, 2},
        {"ERROR_MORE_DATA", ERROR_MORE_DATA, 234},
        {"ERROR_ALREADY_EXISTS", ERROR_ALREADY_EXISTS, 183},
        {"DD_OK", DD_OK, 0},
        {"DDERR_SURFACELOST", static_cast<std::uint32_t>(DDERR_SURFACELOST), 0x887601C2},
        {"DDERR_INVALIDPIXELFORMAT", static_cast<std::uint32_t>(DDERR_INVALIDPIXELFORMAT), 0x88760091},
        {"DDERR_VERTICALBLANKINPROGRESS", static_cast<std::uint32_t>(DDERR_VERTICALBLANKINPROGRESS), 0x88760219},
        {"DDERR_UNSUPPORTED", static_cast<std::uint32_t>(DDERR_UNSUPPORTED), 0x80004001},
        {"DSERR_BUFFERLOST", static_cast<std::uint32_t>(DSERR_BUFFERLOST), 0x88780096},
        {"E_INVALIDARG", static_cast<std::uint32_t>(E_INVALIDARG), 0x80070057},
    };
    // EXPECT keeps the loop going after a mismatch, and the name tells which row it was, so one
    // run lists all wrong values.
    for (const Case& c : cases)
        EXPECT_EQ(c.declared, c.documented) << c.name;
}

// Coordinates and wheel movement can be negative, so each 16-bit half must be sign-extended when
// it is taken out.
TEST(Declarations, MessageParametersUnpackAsSigned16BitHalves)
{
    // -1 becomes 0xFFFF in the low half and 600 is 0x0258 in the high half, giving 0x0258FFFF.
    // Read as unsigned, x would come back as 65535.
    LPARAM packed = MakeLParam(-1, 600);
    EXPECT_EQ(GetXLParam(packed), -1);
    EXPECT_EQ(GetYLParam(packed), 600);
    EXPECT_EQ(GetWheelDeltaWParam(static_cast<WPARAM>(0xFF880000u)), -120);
    EXPECT_EQ(GetWheelDeltaWParam(static_cast<WPARAM>(0x00780000u)), 120);
}

} // namespace

} // namespace declarations_test
