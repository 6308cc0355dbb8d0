/*
 * Declares the Windows vocabulary as plain types and constants, with a few constexpr helpers that
 * pack and unpack message parameters. A message travels as an MSG whose wParam and lParam take
 * their meaning from the message code: coordinates packed by MakeLParam come back through
 * GetXLParam and GetYLParam, and wheel distances through GetWheelDeltaWParam. The integer types
 * have fixed or pointer-sized widths, so they do not follow the host's own long. Some constant
 * groups are bit flags to combine and others are numbered choices to compare whole, so check which
 * kind a group is before masking or extending it.
 */
#pragma once
// The Windows types and codes that the engine's code speaks: window handles,
// message records, message and key codes, message-box flags and answers,
// cursor ids and registry codes. Our own declarations, with the documented
// values, so that messages, keys and stored settings keep their meaning.
#include <cstdint>

namespace platform {

// Types
struct WindowHandle;                  // opaque: only the window layer knows it
// A pointer to an incomplete type: it can be passed and compared, but code that sees only this
// header cannot dereference it or mix it up with another pointer type.
typedef WindowHandle* HWND;
typedef std::uint32_t UINT;
typedef std::uint32_t DWORD;
typedef std::uint16_t WORD;
typedef std::uint8_t BYTE;
// Fixed at 32 bits, as on Windows; the native long is 64 bits on most 64-bit Unix systems.
typedef std::int32_t LONG;
// An int rather than bool, so test it against zero: a true value need not be 1.
typedef int BOOL;
// Pointer-sized, as are LPARAM and LRESULT, so a message can carry a pointer. Narrowing one to 32
// bits loses half of it on a 64-bit build.
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LRESULT;

struct POINT {
    LONG x;
    LONG y;
};

// Right and bottom lie just outside the area: {10, 20, 110, 70} is 100 wide and 50 high, and
// WindowFromPoint treats x = 110 as a miss.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct MSG {
    // DestroyWindow uses this field to drop the messages still queued for the window it destroys.
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // A 32-bit millisecond count wraps after about 49.7 days, so compare two times by their
    // difference modulo 2^32.
    DWORD time;
    POINT pt;
};

// The documented 16-byte layout: one 32-bit, two 16-bit words, eight bytes.
struct GUID {
    // The first three fields are integers in the machine's byte order, while Data4 is a plain byte
    // sequence. Copying raw bytes between machines of different byte order would therefore change
    // only the first three.
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
// 4 + 2 + 2 + 8 bytes leave no room for padding, which matters wherever a GUID is copied or
// compared as raw memory.
static_assert(sizeof(GUID) == 16, "GUID is 16 bytes");

// Packing of message parameters.
constexpr WORD LoWord(std::uintptr_t value) { return static_cast<WORD>(value & 0xFFFF); }
constexpr WORD HiWord(std::uintptr_t value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
// Each half is cut to 16 bits first, so a negative low half cannot spill into the high one:
// MakeLParam(-5, 10) gives 0x000AFFFB. The step through int32_t sign-extends the result on 64-bit
// builds, so a negative high half makes the whole value negative. Values outside the signed 16-bit
// range do not survive the round trip.
constexpr LPARAM MakeLParam(int low, int high)
{
    return static_cast<LPARAM>(static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(high & 0xFFFF) << 16) | static_cast<std::uint32_t>(low & 0xFFFF)));
}
// The signed 16-bit halves of a pointer message's lParam.
constexpr int GetXLParam(LPARAM lParam) { return static_cast<std::int16_t>(LoWord(static_cast<std::uintptr_t>(lParam))); }
// The cast to int16_t restores the sign, needed for positions left of or above the origin: for
// 0xFFFE0003, HiWord gives 0xFFFE and the result is -2. The sign bits above bit 31 are masked off
// by HiWord.
constexpr int GetYLParam(LPARAM lParam) { return static_cast<std::int16_t>(HiWord(static_cast<std::uintptr_t>(lParam))); }
// The signed wheel distance in the high word of a wheel message's wParam.
constexpr int GetWheelDeltaWParam(WPARAM wParam) { return static_cast<std::int16_t>(HiWord(wParam)); }
// One wheel notch. A wParam of 0xFF880000 has the high word 0xFF88, which reads as -120: one notch
// towards the user. Finer wheels may report fractions of this, so sum the distances before
// dividing.
constexpr int WHEEL_DELTA = 120;

// Window messages
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
// DestroyWindow calls the window procedure directly with this message while the window is still
// registered, so its handle still works inside the handler.
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYOPEN = 0x0013;
// Listed after WM_QUERYOPEN although its value is lower; the order of these lines carries no
// meaning.
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_ENDSESSION = 0x0016;
// The window layer posts this with wParam 1 to the window taking the headless focus and with 0 to
// the one losing it.
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
// Here wParam is a character code, not a virtual key as in WM_KEYDOWN: 0x61 is the letter a in
// this message but VK_NUMPAD1 in the other.
constexpr UINT WM_CHAR = 0x0102;
// Keys pressed with Alt held, and F10, arrive as this message instead of WM_KEYDOWN, so a handler
// of WM_KEYDOWN alone misses them.
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// Unlike the button and move messages, its lParam holds screen coordinates, so convert them with
// ScreenToClient before comparing them with client positions.
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSEHOVER = 0x02A1;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
// Start of the range for an application's own messages; the system's window messages stay below
// it.
constexpr UINT WM_USER = 0x0400;

// System commands (wParam of WM_SYSCOMMAND; the low four bits are the system's)
constexpr WPARAM SC_SIZE = 0xF000;
// Mask wParam with 0xFFF0 before comparing: 0xF012 & 0xFFF0 is 0xF010, a move.
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_NEXTWINDOW = 0xF040;
constexpr WPARAM SC_PREVWINDOW = 0xF050;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM SC_SCREENSAVE = 0xF140;
constexpr WPARAM SC_MONITORPOWER = 0xF170;

// WM_SIZE kinds
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
constexpr WPARAM SIZE_MAXSHOW = 3;
constexpr WPARAM SIZE_MAXHIDE = 4;

// Pointer-message key states
constexpr WPARAM MK_LBUTTON = 0x0001;
// These are separate bits, so test them with &: a left-button drag with Shift held carries 0x0001
// | 0x0004 = 0x0005.
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// WM_ACTIVATE states
constexpr WPARAM WA_INACTIVE = 0;
// The state is in the low word of wParam; the high word tells whether the window is minimized, so
// compare LoWord(wParam) and not the whole value.
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM WA_CLICKACTIVE = 2;

// Every top-level window
inline HWND const HWND_BROADCAST = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0xFFFF));

// Window show commands
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
// ShowWindow shows the window for this command but does not let it take the headless focus.
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
// Handled together with SW_SHOWNORMAL in ShowWindow, which clears both the minimized and the
// maximized state. A command value that is not listed here falls into its default case and simply
// shows the window.
constexpr int SW_RESTORE = 9;

// Virtual keys. The letters and digits have the values of their upper-case
// ASCII characters; the VK_A.. and VK_0.. names are ours.
constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_RBUTTON = 0x02;
constexpr UINT VK_CANCEL = 0x03;
constexpr UINT VK_MBUTTON = 0x04;
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_CLEAR = 0x0C;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
// The Alt key.
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_PAUSE = 0x13;
constexpr UINT VK_CAPITAL = 0x14;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
// Page Up; VK_NEXT below is Page Down.
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_SNAPSHOT = 0x2C;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_0 = 0x30, VK_1 = 0x31, VK_2 = 0x32, VK_3 = 0x33, VK_4 = 0x34;
constexpr UINT VK_5 = 0x35, VK_6 = 0x36, VK_7 = 0x37, VK_8 = 0x38, VK_9 = 0x39;
constexpr UINT VK_A = 0x41, VK_B = 0x42, VK_C = 0x43, VK_D = 0x44, VK_E = 0x45;
constexpr UINT VK_F = 0x46, VK_G = 0x47, VK_H = 0x48, VK_I = 0x49, VK_J = 0x4A;
constexpr UINT VK_K = 0x4B, VK_L = 0x4C, VK_M = 0x4D, VK_N = 0x4E, VK_O = 0x4F;
constexpr UINT VK_P = 0x50, VK_Q = 0x51, VK_R = 0x52, VK_S = 0x53, VK_T = 0x54;
constexpr UINT VK_U = 0x55, VK_V = 0x56, VK_W = 0x57, VK_X = 0x58, VK_Y = 0x59;
constexpr UINT VK_Z = 0x5A;
constexpr UINT VK_LWIN = 0x5B;
constexpr UINT VK_RWIN = 0x5C;
constexpr UINT VK_APPS = 0x5D;
// The keypad digits run consecutively, so key - VK_NUMPAD0 is the digit: 0x65 - 0x60 = 5. They
// differ from the codes of the main digit row.
constexpr UINT VK_NUMPAD0 = 0x60, VK_NUMPAD1 = 0x61, VK_NUMPAD2 = 0x62, VK_NUMPAD3 = 0x63;
constexpr UINT VK_NUMPAD4 = 0x64, VK_NUMPAD5 = 0x65, VK_NUMPAD6 = 0x66, VK_NUMPAD7 = 0x67;
constexpr UINT VK_NUMPAD8 = 0x68, VK_NUMPAD9 = 0x69;
constexpr UINT VK_MULTIPLY = 0x6A;
constexpr UINT VK_ADD = 0x6B;
constexpr UINT VK_SEPARATOR = 0x6C;
constexpr UINT VK_SUBTRACT = 0x6D;
constexpr UINT VK_DECIMAL = 0x6E;
constexpr UINT VK_DIVIDE = 0x6F;
// The function keys are consecutive too: F5 is VK_F1 + 4 = 0x74.
constexpr UINT VK_F1 = 0x70, VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74, VK_F6 = 0x75;
constexpr UINT VK_F7 = 0x76, VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79, VK_F11 = 0x7A, VK_F12 = 0x7B;
constexpr UINT VK_NUMLOCK = 0x90;
constexpr UINT VK_SCROLL = 0x91;
// Windows key messages carry the plain VK_SHIFT, VK_CONTROL or VK_MENU; the sided codes serve to
// ask which of the two keys is down.
constexpr UINT VK_LSHIFT = 0xA0;
constexpr UINT VK_RSHIFT = 0xA1;
constexpr UINT VK_LCONTROL = 0xA2;
constexpr UINT VK_RCONTROL = 0xA3;
constexpr UINT VK_LMENU = 0xA4;
constexpr UINT VK_RMENU = 0xA5;
constexpr UINT VK_OEM_1 = 0xBA;       // ;:
// This key and the comma, minus and period keys are named for their character on any layout; the
// characters noted beside the numbered VK_OEM codes are those of the US layout.
constexpr UINT VK_OEM_PLUS = 0xBB;
constexpr UINT VK_OEM_COMMA = 0xBC;
constexpr UINT VK_OEM_MINUS = 0xBD;
constexpr UINT VK_OEM_PERIOD = 0xBE;
constexpr UINT VK_OEM_2 = 0xBF;       // /?
constexpr UINT VK_OEM_3 = 0xC0;       // `~
constexpr UINT VK_OEM_4 = 0xDB;       // [{
constexpr UINT VK_OEM_5 = 0xDC;       // \|
constexpr UINT VK_OEM_6 = 0xDD;       // ]}
constexpr UINT VK_OEM_7 = 0xDE;       // '"

// Message-box type flags: buttons (low four bits), icon, default button, modality
constexpr UINT MB_OK = 0x00000000;
// The button sets are numbers, not bits: 3 is MB_YESNOCANCEL, not a mix of 1 and 2. Mask with
// MB_TYPEMASK and compare the result.
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_CANCELTRYCONTINUE = 0x00000006;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
// Icons are numbers within their mask as well: 0x30 contains the bits of both 0x10 and 0x20, so
// testing a single bit would mistake this icon for MB_ICONHAND.
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONASTERISK = 0x00000040;
// This name and the three below repeat earlier values, so a switch cannot have a case for both
// names of a pair.
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFBUTTON4 = 0x00000300;
// (flags & MB_DEFMASK) >> 8 is the zero-based default button: 0x200 gives 2, the third.
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

// Message-box answers
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
// The answers jump from 7 to 10, so they cannot index a dense table.
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

// System cursors
constexpr int IDC_ARROW = 32512;
constexpr int IDC_IBEAM = 32513;
constexpr int IDC_WAIT = 32514;
constexpr int IDC_CROSS = 32515;
constexpr int IDC_UPARROW = 32516;
// The numbering leaves gaps between the cursors, so look them up by value rather than by offset
// from IDC_ARROW.
constexpr int IDC_SIZENWSE = 32642;
constexpr int IDC_SIZENESW = 32643;
constexpr int IDC_SIZEWE = 32644;
constexpr int IDC_SIZENS = 32645;
constexpr int IDC_SIZEALL = 32646;
constexpr int IDC_NO = 32648;

// Registry value types, access rights and result codes
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

constexpr DWORD KEY_QUERY_VALUE = 0x0001;
constexpr DWORD KEY_SET_VALUE = 0x0002;
constexpr DWORD KEY_CREATE_SUB_KEY = 0x0004;
constexpr DWORD KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr DWORD KEY_NOTIFY = 0x0010;
// The sum of query 0x1, enumerate 0x8, notify 0x10 and the standard read right 0x20000. KEY_WRITE
// also contains 0x20000, so a nonzero access & KEY_WRITE does not prove write access; test
// KEY_SET_VALUE or KEY_CREATE_SUB_KEY.
constexpr DWORD KEY_READ = 0x00020019;
constexpr DWORD KEY_WRITE = 0x00020006;
constexpr DWORD KEY_ALL_ACCESS = 0x000F003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
// This and the next value tell a caller whether creating a key made it or found it; they are not
// error codes.
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_OUTOFMEMORY = 14;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_ALREADY_EXISTS = 183;
// The caller's buffer was too small: a reason to retry with a larger one, not a missing value.
constexpr LONG ERROR_MORE_DATA = 234;
// The normal end of an enumeration, so a loop should stop on it without reporting a failure.
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_CANTWRITE = 1013;
constexpr LONG ERROR_NOT_ENOUGH_QUOTA = 1816;

// Thread priorities: accepted, and left as they are (see platform/thread.h)
constexpr int THREAD_PRIORITY_IDLE = -15;
// The levels from -2 to 2 are adjacent, while idle and time-critical stand apart at -15 and 15, so
// stepping by one does not reach them.
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

} // namespace platform
