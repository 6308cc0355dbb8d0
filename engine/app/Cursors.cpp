// The mouse cursor: the kind the game asks for, the two built-in cursors, and
// the cursor thread that feeds the pointer position to the display's
// software cursor.
//
// The cursor thread never touches the window layer (SDL's video calls belong
// to the main thread): the main thread publishes the pointer position after
// each pump, and the thread hands it to the display under the display lock.
#include "engine/app/VivraAppBase.h"

#include "engine/display/DDInterface.h"
#include "platform/time.h"
#include "platform/window.h"

#include <chrono>
#include <cstring>

namespace Vivra {

using namespace platform;

namespace {

// 32 × 32 cursors drawn as text: ' ' lets the screen through, '#' is black,
// '.' is white. Rows shorter than 32 characters are transparent on the right.
using CursorArt = const char* const[32];

// A pointing hand; the tip of the index finger is the hot spot (11, 4).
constexpr CursorArt kHandArt = {
    "",
    "",
    "",
    "",
    "           ##",
    "          #..#",
    "          #..#",
    "          #..#",
    "          #..###",
    "          #..#..###",
    "          #..#..#..###",
    "          #..#..#..#..#",
    "       ## #..#..#..#..#",
    "      #..##...........#",
    "      #...............#",
    "       #..............#",
    "        #.............#",
    "        #............#",
    "         #...........#",
    "         #..........#",
    "          #.........#",
    "          #.........#",
    "          ###########",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
};

// An open hand, for dragging; the middle of the palm is the hot spot (15, 10).
constexpr CursorArt kDragArt = {
    "",
    "             ## ##",
    "          ###..#..###",
    "         #..#..#..#..#",
    "         #..#..#..#..#",
    "         #..#..#..#..#",
    "         #..#..#..#..#",
    "         #..#..#..#..#",
    "         #..#..#..#..#",
    "    ##   #..#..#..#..#",
    "   #..#  #...........#",
    "   #...# #...........#",
    "    #...##...........#",
    "     #...............#",
    "      #..............#",
    "       #.............#",
    "        #...........#",
    "         #..........#",
    "         #..........#",
    "         ############",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
};

// The system's masks for one drawing: 4 bytes a row, leftmost pixel in the
// most significant bit.
struct CursorMasks {
    uint8_t andMask[128];
    uint8_t xorMask[128];
};

CursorMasks MasksOf(const CursorArt& art)
{
    CursorMasks masks;
    std::memset(masks.andMask, 0xFF, sizeof masks.andMask);
    std::memset(masks.xorMask, 0x00, sizeof masks.xorMask);
    for (int y = 0; y < 32; ++y) {
        const char* row = art[y];
        for (int x = 0; x < 32 && row[x] != '\0'; ++x) {
            const int byte = y * 4 + x / 8;
            const uint8_t bit = uint8_t(0x80 >> (x % 8));
            if (row[x] == '#' || row[x] == '.')
                masks.andMask[byte] &= uint8_t(~bit);
            if (row[x] == '.')
                masks.xorMask[byte] |= bit;
        }
    }
    return masks;
}

uint64_t PackPoint(int32_t x, int32_t y) { return uint64_t(uint32_t(x)) << 32 | uint32_t(y); }

} // namespace

// Kinds ---------------------------------------------------------------------------------------------

void VivraAppBase::RefreshCursor()
{
    if (!display)
        return;
    HCURSOR cursor = LoadCursorW(IDC_ARROW);
    // Outside the window, and while crashing, the desktop's arrow.
    if (!crashing && pointerInside) {
        switch (cursorKind) {
        case 1: cursor = handCursor ? handCursor : cursor; break;
        case 2: cursor = dragCursor ? dragCursor : cursor; break;
        case 3: cursor = LoadCursorW(IDC_IBEAM); break;
        case 4: cursor = LoadCursorW(IDC_NO); break;
        case 5: cursor = LoadCursorW(IDC_SIZEALL); break;
        case 6: cursor = LoadCursorW(IDC_SIZENESW); break;
        case 7: cursor = LoadCursorW(IDC_SIZENS); break;
        case 8: cursor = LoadCursorW(IDC_SIZENWSE); break;
        case 9: cursor = LoadCursorW(IDC_SIZEWE); break;
        case 10: cursor = LoadCursorW(IDC_WAIT); break;
        case 11:
        case 12: cursor = nullptr; break;
        default: break;
        }
    }
    SetCursor(cursor);
    // The system cursor shows: the display draws none of its own.
    if (display->SetCursorImage(nullptr))
        forcePresent = true;
}

void VivraAppBase::SetCursorKind(int32_t kind)
{
    cursorKind = kind;
    RefreshCursor();
}

void VivraAppBase::SetCustomCursorsEnabled(bool enabled)
{
    customCursors = enabled;
    RefreshCursor();
}

void VivraAppBase::CreateBuiltInCursors()
{
    if (!handCursor) {
        const CursorMasks hand = MasksOf(kHandArt);
        handCursor = CreateCursor(11, 4, 32, 32, hand.andMask, hand.xorMask);
    }
    if (!dragCursor) {
        const CursorMasks drag = MasksOf(kDragArt);
        dragCursor = CreateCursor(15, 10, 32, 32, drag.andMask, drag.xorMask);
    }
}

void VivraAppBase::DestroyBuiltInCursors()
{
    if (handCursor)
        DestroyCursor(handCursor);
    if (dragCursor)
        DestroyCursor(dragCursor);
    handCursor = dragCursor = nullptr;
}

// The cursor thread ---------------------------------------------------------------------------------

void VivraAppBase::PublishPointerPosition()
{
    if (playingDemo && !demoDialogOpen) {
        m_pointerPosition = PackPoint(demoLastX, demoLastY);
        return;
    }
    POINT point{};
    if (!mainWindow || !GetCursorPos(&point) || !ScreenToClient(mainWindow, &point))
        return;
    m_pointerPosition = PackPoint(point.x, point.y);
}

void VivraAppBase::StartCursorThread()
{
    if (m_cursorThread.Joinable())
        return;
    {
        std::lock_guard<std::mutex> hold(m_cursorMutex);
        m_cursorStop = false;
    }
    cursorThreadAlive = true;
    m_cursorThread = Thread("cursor", [this] {
        std::unique_lock<std::mutex> hold(m_cursorMutex);
        while (!m_cursorStop && !shutDown.load()) {
            hold.unlock();
            FeedCursorPosition();
            hold.lock();
            // Real time, not the platform clock: a test's fake clock must
            // neither be moved by this thread nor hold it up.
            m_cursorWake.wait_for(hold, std::chrono::milliseconds(10), [this] { return m_cursorStop; });
        }
        cursorThreadAlive = false;
    });
}

void VivraAppBase::StopCursorThread()
{
    {
        std::lock_guard<std::mutex> hold(m_cursorMutex);
        m_cursorStop = true;
    }
    m_cursorWake.notify_all();
    m_cursorThread.Join();
}

void VivraAppBase::FeedCursorPosition()
{
    // The display exists before Run starts the thread and goes only after
    // Terminate has joined it.
    DDInterface* target = display;
    if (!target)
        return;
    const uint64_t packed = m_pointerPosition.load();
    const int32_t x = int32_t(uint32_t(packed >> 32));
    const int32_t y = int32_t(uint32_t(packed));
    std::lock_guard<CriticalLock> guard(target->lock);
    if (framePresented.load() && x == target->drawnCursorX && y == target->drawnCursorY)
        return;
    const uint32_t sincePresent = TickDifference(GetTickCount(), lastPresentEnd.load());
    if (sincePresent > uint32_t(target->millisecondsPerFrame) + 5) {
        // No present is coming soon: the cursor moves now.
        target->SetCursorPos(x, y);
    } else {
        // The next present draws it there.
        target->cursorX = x;
        target->cursorY = y;
    }
}

} // namespace Vivra
