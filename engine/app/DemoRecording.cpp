// Demo recording: the record header with its update delta, and the records
// of window input, pointer presence and display modes, written before each
// message is dispatched.
#include "engine/app/DemoRecords.h"
#include "engine/app/VivraAppBase.h"

#include "engine/app/PointerMessages.h"

#include <algorithm>
#include <cstdlib>

namespace Vivra {

using namespace demo;

// Writes the part common to long and short records: four bits with the updates passed since the
// previous record. The caller must write the type and payload directly afterwards.
void VivraAppBase::WriteRecordHeader()
{
    int32_t delta = std::max(0, updateCount - nextRecordUpdate);
    // Four bits hold at most 15, so a longer gap is bridged by filler records without payload. A
    // gap of 40 becomes fillers of 15 and 15 and a final delta of 10. Fillers count in recordCount
    // too.
    while (delta > 15) {
        demoBuffer.WriteNumBits(15, 4);
        demoBuffer.WriteNumBits(0, 1);
        demoBuffer.WriteNumBits(kFiller, 5);
        ++recordCount;
        delta -= 15;
    }
    demoBuffer.WriteNumBits(uint32_t(delta), 4);
    nextRecordUpdate = updateCount;
    ++recordCount;
}

void VivraAppBase::RecordQueuedMessage(const platform::MSG& message)
{
    using namespace platform;
    if (!recordingDemo || shutDown.load())
        return;
    const auto longRecord = [this](int32_t type) {
        WriteRecordHeader();
        WriteLongType(demoBuffer, type);
    };
    if (IsPointerMessage(message.message)) {
        // Twelve bits a coordinate: a drag beyond the window is stored at its
        // edge, and the next move is taken from there, as playback sees it.
        const int32_t x = std::clamp(GetXLParam(message.lParam), 0, 4095);
        const int32_t y = std::clamp(GetYLParam(message.lParam), 0, 4095);
        const int32_t dx = x - demoLastX;
        const int32_t dy = y - demoLastY;
        if (dx != 0 || dy != 0) {
            WriteRecordHeader();
            // Six bits hold a signed step from -32 to 31, and this test lets -31 to 31 through. A
            // dx of -5 is stored as its low six bits, 59, and needs sign extension when read.
            // Larger steps store the absolute position instead.
            if (std::abs(dx) < 32 && std::abs(dy) < 32) {
                WriteShortType(demoBuffer, kPointerBy);
                demoBuffer.WriteNumBits(uint32_t(dx), 6);
                demoBuffer.WriteNumBits(uint32_t(dy), 6);
            } else {
                WriteLongType(demoBuffer, kPointerTo);
                demoBuffer.WriteNumBits(uint32_t(x), 12);
                demoBuffer.WriteNumBits(uint32_t(y), 12);
            }
        }
        int32_t button = 0;
        bool down = true;
        switch (message.message) {
        case WM_LBUTTONDOWN: button = 1; break;
        case WM_LBUTTONDBLCLK: button = 2; break;
        case WM_RBUTTONDOWN: button = -1; break;
        case WM_RBUTTONDBLCLK: button = -2; break;
        case WM_MBUTTONDOWN: button = 3; break;
        case WM_LBUTTONUP: button = 1, down = false; break;
        case WM_RBUTTONUP: button = -1, down = false; break;
        case WM_MBUTTONUP: button = 3, down = false; break;
        default: break;
        }
        if (button != 0) {
            // Comes after the move, so the press applies at the new position. When a move was just
            // written, this header's delta is 0, because both belong to the same update.
            WriteRecordHeader();
            WriteShortType(demoBuffer, kButton);
            demoBuffer.WriteNumBits(down ? 1 : 0, 1);
            // Three signed bits are enough for -2 to 3: the right button's -1 is stored as 111 and
            // its double click, -2, as 110.
            demoBuffer.WriteNumBits(uint32_t(button), 3);
        }
        demoLastX = x;
        demoLastY = y;
        return;
    }
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        longRecord(kKeyDown);
        demoBuffer.WriteNumBits(uint32_t(message.wParam), 8);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        longRecord(kKeyUp);
        demoBuffer.WriteNumBits(uint32_t(message.wParam), 8);
        break;
    case WM_CHAR:
        longRecord(kCharacter);
        // This single bit is the whole fixed payload that LongPayloadBits reports for kCharacter.
        // The 16-bit character code comes on top of it.
        demoBuffer.WriteNumBits(1, 1);
        demoBuffer.WriteNumBits(uint32_t(message.wParam), 16);
        break;
    case WM_SIZE:
        // Size changes of other windows are not recorded.
        if (message.hwnd == mainWindow) {
            longRecord(kMinimize);
            demoBuffer.WriteByte(message.wParam == SIZE_MINIMIZED ? 1 : 0);
        }
        break;
    case WM_CLOSE:
        longRecord(kClose);
        break;
    case WM_ACTIVATEAPP:
        if (message.hwnd == mainWindow) {
            longRecord(kActivate);
            demoBuffer.WriteNumBits(message.wParam != 0 ? 1 : 0, 1);
        }
        break;
    case WM_MOUSEWHEEL:
        longRecord(kWheel);
        // Stored as whole notches in a signed byte. With the usual WHEEL_DELTA of 120, a turn of
        // -240 becomes -2, and a turn of less than one notch becomes 0.
        demoBuffer.WriteNumBits(uint32_t(int8_t(GetWheelDeltaWParam(message.wParam) / WHEEL_DELTA)), 8);
        break;
    default:
        break;
    }
}

void VivraAppBase::RecordPointerPresence(bool inside)
{
    if (!recordingDemo || shutDown.load())
        return;
    WriteRecordHeader();
    WriteLongType(demoBuffer, inside ? kPointerEnter : kPointerLeave);
}

// ReinitDisplay calls this after each attempt to set up the display, including failed ones, so a
// fallback from one mode to another leaves several records.
void VivraAppBase::RecordDisplayMode()
{
    if (!recordingDemo || shutDown.load())
        return;
    WriteRecordHeader();
    WriteLongType(demoBuffer, kDisplayMode);
    demoBuffer.WriteByte(displayWindowed ? 1 : 0);
    // One byte on disk: a rate of 300 is stored as 255 instead of wrapping round to 44.
    demoBuffer.WriteByte(uint8_t(std::clamp(refreshRate, 0, 255)));
}

} // namespace Vivra
