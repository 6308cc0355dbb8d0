// The display's software cursor over the DirectDraw stand-in, headless: a
// 32 × 32 opaque red image on a 32-bit screen whose every pixel is told apart
// by its position, so that a background put back at the wrong place shows.
#include "engine/display/DDInterface.h"
#include "engine/images/DDImage.h"
#include "engine/images/MemoryImage.h"
#include "platform/ddraw_control.h"
#include "platform/window.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace cursor_test {

using namespace platform;
using Vivra::DDInterface;

namespace {

// Three colour bytes without alpha, as Read returns them; SetUp puts 0xFF above them to make the
// cursor image opaque.
constexpr uint32_t kCursorColour = 0xFF0000;
// The two offsets are non-zero and unequal, so mixing up client and screen coordinates, or the
// axes, moves the picture and fails the pixel checks.
constexpr int kOriginX = 40;  // the window's client origin on the screen
constexpr int kOriginY = 30;

// A colour of its own for every position (never the cursor's red: blue is
// never 0).
uint32_t Pattern(int x, int y)
{
    // Red and green hold the low bytes of x and y, blue the 256-pixel block they lie in. For (300,
    // 5) that is 0x2C, 0x05 and 1 * 16 + 0 + 1 = 0x11. On the 1280 × 800 desktop blue stays at 68
    // or below, so nothing carries into green.
    return uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | uint32_t((x >> 8) * 16 + (y >> 8) + 1);
}

// The frame's own pattern, unlike the screen's.
uint32_t FramePattern(int x, int y) { return Pattern(x, y) ^ 0x008000; }

// A copy of a surface in row order, with no padding between rows. at() does not check its
// arguments, so they must lie inside width and height.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> values;  // 0xRRGGBB
    uint32_t at(int x, int y) const { return values[size_t(y) * size_t(width) + size_t(x)]; }
};

// Copies a whole surface out under a read-only lock, treating each pixel as 32 bits, which the
// desktop depth set in SetUp provides. If the lock fails the result is empty, with width and
// height 0.
Pixels Read(IDirectDrawSurface* surface)
{
    Pixels out;
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    if (Failed(surface->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr)))
        return out;
    out.width = int(d.dwWidth);
    out.height = int(d.dwHeight);
    for (int y = 0; y < out.height; ++y) {
        // Rows lie lPitch bytes apart, which may be more than width * 4, so the step is taken in
        // bytes before the cast to pixels.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch);
        for (int x = 0; x < out.width; ++x)
            out.values.push_back(row[x] & 0xFFFFFF);
    }
    surface->Unlock(nullptr);
    return out;
}

// Writes colour(x, y), in the surface's own coordinates, to every pixel; a function or a lambda
// will do. A failed lock is reported and ends only this function, so the calling test goes on.
template <class Colour>
void Fill(IDirectDrawSurface* surface, Colour colour)
{
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(surface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    for (int y = 0; y < int(d.dwHeight); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch);
        for (int x = 0; x < int(d.dwWidth); ++x)
            row[x] = colour(x, y);
    }
    surface->Unlock(nullptr);
}

// Sets up a windowed display whose screen and draw surface carry different patterns. A pixel on
// the primary therefore tells both which surface it came from and which position it belongs to.
class DisplayCursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings left by an earlier test go first, and the 32-bit configuration must be in place
        // before Init creates the surfaces.
        ResetDDrawForTesting();
        DDrawConfig config;
        config.desktopBitCount = 32;
        SetDDrawConfig(config);
        SetDesktopForTesting(RECT{0, 0, 1280, 800}, 1280, 800);
        WNDCLASSW windowClass;
        windowClass.lpfnWndProc = &DefWindowProcW;
        windowClass.lpszClassName = u"CursorTest";
        RegisterClassW(windowClass);
        // A popup window has no border or caption, so its client area begins exactly at the
        // position given here.
        window = CreateWindowExW(0, u"CursorTest", u"cursor", WS_POPUP | WS_VISIBLE, kOriginX, kOriginY, 800, 600,
                                 nullptr);
        ASSERT_NE(window, nullptr);
        app.width = 800;
        app.height = 600;
        app.bitDepth = 32;
        display = std::make_unique<DDInterface>(&app);
        ASSERT_EQ(display->Init(window, true), 0) << display->errorText;
        // The patterns can only be written now, since Init creates both surfaces.
        Fill(display->primary, Pattern);
        Fill(display->drawSurface, FramePattern);

        cursor = std::make_unique<Vivra::MemoryImage>(app);
        cursor->Allocate(32, 32);
        std::fill(cursor->Pixels(), cursor->Pixels() + cursor->PixelCount(), 0xFF000000u | kCursorColour);
        // The fill wrote through the raw pointer, so the image has to be told that its pixels
        // changed.
        cursor->NotifyBitsChanged();
    }
    void TearDown() override
    {
        // The display was handed a plain pointer to the cursor image, so it is destroyed while the
        // image still exists. The window and DirectDraw state are reset only after both are gone.
        display.reset();
        cursor.reset();
        ResetWindowsForTesting();
        ResetDDrawForTesting();
    }

    // The screen shows background everywhere except the cursor image
    // centred on client (x, y); the first difference is reported.
    template <class Background>
    ::testing::AssertionResult ShowsCursorOnlyAt(const Pixels& screen, int x, int y, Background background)
    {
        // The scan covers part of the screen, enough for the positions used here: the farthest
        // right, client x = 300, ends at screen column 40 + 300 + 15 = 355.
        for (int sy = 0; sy < 400; ++sy) {
            for (int sx = 0; sx < 500; ++sx) {
                const int cx = sx - kOriginX;
                const int cy = sy - kOriginY;
                const bool inClient = cx >= 0 && cy >= 0 && cx < 800 && cy < 600;
                // The bounds are half-open: a cursor at x = 100 covers columns 84 to 115, 32 in
                // all. The client area clips it, so at (0, 0) just 16 × 16 pixels are expected.
                const bool inCursor = inClient && cx >= x - 16 && cx < x + 16 && cy >= y - 16 && cy < y + 16;
                // Outside the client area the screen's own pattern is expected whatever the
                // background is, so drawing past the window's edge is caught too.
                const uint32_t wanted = inCursor ? kCursorColour : inClient ? background(cx, cy) : Pattern(sx, sy);
                if (screen.at(sx, sy) != wanted)
                    return ::testing::AssertionFailure()
                           << "screen (" << sx << ", " << sy << ") holds " << std::hex << screen.at(sx, sy)
                           << ", wanted " << wanted;
            }
        }
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult ShowsCursorOnlyAt(const Pixels& screen, int x, int y)
    {
        // Without a presented frame, the client area shows the screen pattern beneath it: client
        // (0, 0) holds Pattern(40, 30).
        return ShowsCursorOnlyAt(screen, x, y, [](int cx, int cy) { return Pattern(cx + kOriginX, cy + kOriginY); });
    }

    // Declared before app, whose constructor takes it; members are built in this order and
    // destroyed in reverse.
    testing_support::Trace trace;
    testing_support::TestApp app{trace};
    HWND window = nullptr;
    std::unique_ptr<DDInterface> display;
    std::unique_ptr<Vivra::MemoryImage> cursor;
};

TEST_F(DisplayCursorTest, WithoutAnImageThePositionIsOnlyRecorded)
{
    // Counting blits before and after shows that nothing was drawn at all, not merely that the
    // pixels came out equal.
    const int blits = DDrawCallCount("Blt");
    display->SetCursorPos(100, 120);
    EXPECT_EQ(display->cursorX, 100);
    EXPECT_EQ(display->cursorY, 120);
    EXPECT_FALSE(display->cursorDrawn);
    EXPECT_EQ(DDrawCallCount("Blt"), blits);
    // A cursor centred on (-100, -100) would end at column -85, so these coordinates ask for a
    // screen with no cursor on it.
    EXPECT_TRUE(ShowsCursorOnlyAt(Read(display->primary), -100, -100));

    // The result says whether the image changed: setting the same one again gives false, and
    // taking it away counts as a change.
    EXPECT_TRUE(display->SetCursorImage(cursor.get()));
    EXPECT_FALSE(display->SetCursorImage(cursor.get()));
    EXPECT_TRUE(display->SetCursorImage(nullptr));
}

TEST_F(DisplayCursorTest, AtTheTopLeftCornerOnlyTheLowerRightQuarterIsSavedAndRestored)
{
    display->SetCursorImage(cursor.get());
    display->SetCursorPos(0, 0);
    ASSERT_TRUE(display->cursorDrawn);
    EXPECT_TRUE(ShowsCursorOnlyAt(Read(display->primary), 0, 0));

    // The old area: the client's corner in its lower-right quarter, the rest
    // as made (zero).
    const Pixels area = Read(display->oldCursorArea);
    ASSERT_EQ(area.width, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The saved area is 64 pixels square and centred on the cursor, so at (0, 0) it spans
            // client -32 to 31. Its pixel (32, 32) is client (0, 0), which is Pattern(40, 30).
            const uint32_t wanted = x >= 32 && y >= 32 ? Pattern(kOriginX + x - 32, kOriginY + y - 32) : 0u;
            ASSERT_EQ(area.at(x, y), wanted) << x << ", " << y;
        }

    display->RestoreCursorArea(display->primary, true);
    EXPECT_FALSE(display->cursorDrawn);
    EXPECT_TRUE(ShowsCursorOnlyAt(Read(display->primary), -100, -100));
}

TEST_F(DisplayCursorTest, MovesShowTheCursorOnceAndTheBackgroundBehindIt)
{
    struct Case {
        const char* name;
        int fromX, fromY, toX, toY;
    };
    // Two saved areas overlap by 64 minus the distance moved on each axis: 15 left and 23 down
    // leave 49 × 41 shared. The corner cases add an area that is partly outside the client, since
    // 5 - 32 is negative.
    const Case cases[] = {
        {"10 px right: 54 x 64 overlap", 200, 200, 210, 200},
        {"diagonal overlap", 200, 200, 185, 223},
        {"more than 64 px: no overlap", 200, 200, 300, 200},
        {"into the corner", 40, 40, 5, 10},
        {"out of the corner", 5, 10, 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(display->primary, Pattern);
        // Clearing the flag after the refill makes each case start afresh, with no background from
        // the previous case waiting to be put back.
        display->cursorDrawn = false;
        display->SetCursorImage(cursor.get());
        display->SetCursorPos(c.fromX, c.fromY);
        ASSERT_TRUE(ShowsCursorOnlyAt(Read(display->primary), c.fromX, c.fromY));
        // Where the two areas overlap, the screen still shows the old cursor. Its pixels must not
        // be saved as background, or the restore below would bring red back.
        display->SetCursorPos(c.toX, c.toY);
        EXPECT_TRUE(display->cursorDrawn);
        EXPECT_EQ(display->drawnCursorX, c.toX);
        EXPECT_EQ(display->drawnCursorY, c.toY);
        EXPECT_TRUE(ShowsCursorOnlyAt(Read(display->primary), c.toX, c.toY));
        // And the old area now holds the background under the new place.
        display->RestoreCursorArea(display->primary, true);
        EXPECT_TRUE(ShowsCursorOnlyAt(Read(display->primary), -100, -100));
    }
}

TEST_F(DisplayCursorTest, AWindowedPresentShowsTheCursorAndLeavesTheFrameClean)
{
    display->SetCursorImage(cursor.get());
    // The position is set without SetCursorPos, so the cursor can only reach the screen through
    // Redraw.
    display->cursorX = 100;
    display->cursorY = 80;
    ASSERT_TRUE(display->Redraw(nullptr));
    EXPECT_TRUE(display->cursorDrawn);
    EXPECT_EQ(display->drawnCursorX, 100);
    // No origin is added here: the presented frame puts draw surface pixel (cx, cy) at the same
    // client position.
    const auto frame = [](int cx, int cy) { return FramePattern(cx, cy); };
    EXPECT_TRUE(ShowsCursorOnlyAt(Read(display->primary), 100, 80, frame));
    // The position is in client coordinates. Screen (100, 80) would be client (60, 50), left of
    // the cursor's columns 84 to 115.
    EXPECT_EQ(PresentedPixel(100, 80), kCursorColour);

    // The draw surface holds the frame alone, so a screenshot has no cursor.
    const Pixels drawn = Read(display->drawSurface);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            ASSERT_EQ(drawn.at(x, y), FramePattern(x, y)) << x << ", " << y;
    Vivra::MemoryImage shot(app);
    ASSERT_TRUE(display->CopyDrawSurface(shot));
    // The copy is 800 pixels wide, so (100, 80), the middle of the cursor on screen, is entry
    // 64100. The mask leaves alpha out of the comparison.
    EXPECT_EQ(shot.Pixels()[80 * 800 + 100] & 0xFFFFFF, FramePattern(100, 80));

    // The cursor thread moves it from there over the presented frame.
    display->SetCursorPos(130, 90);
    EXPECT_TRUE(ShowsCursorOnlyAt(Read(display->primary), 130, 90, frame));
}

TEST_F(DisplayCursorTest, WithoutAPrimaryNothingIsDrawn)
{
    // Cleanup comes after the image is set, so the missing primary is the only reason for not
    // drawing. The position must still be recorded.
    display->SetCursorImage(cursor.get());
    display->Cleanup();
    display->SetCursorPos(50, 50);
    EXPECT_FALSE(display->cursorDrawn);
    EXPECT_EQ(display->cursorX, 50);
}

TEST_F(DisplayCursorTest, FailedSavesLeaveTheCursorNotDrawn)
{
    display->SetCursorImage(cursor.get());
    // Two single failures are queued for blits of the next move. A cursor drawn without its saved
    // background could not be removed again, so the move must leave it undrawn.
    FailDDrawCall("Blt", DDERR_SURFACELOST, FaultRepeat::Once);
    FailDDrawCall("Blt", DDERR_SURFACELOST, FaultRepeat::Once);
    display->SetCursorPos(200, 200);
    EXPECT_FALSE(display->cursorDrawn);
    EXPECT_TRUE(ShowsCursorOnlyAt(Read(display->primary), -100, -100));
    // The next position draws it afresh.
    display->SetCursorPos(210, 200);
    EXPECT_TRUE(display->cursorDrawn);
    EXPECT_TRUE(ShowsCursorOnlyAt(Read(display->primary), 210, 200));
}

TEST_F(DisplayCursorTest, CursorThreadsMovesBesidePresents)
{
    display->SetCursorImage(cursor.get());
    std::atomic<bool> stop{false};
    std::thread mover([&] {
        for (int i = 0; !stop.load(); ++i) {
            // The mover holds the display's lock for each move, because the main thread is
            // presenting on the same surfaces.
            std::lock_guard<Vivra::CriticalLock> hold(display->lock);
            // Positions stay within x 100 to 196 and y 100 to 152, well inside the region that
            // ShowsCursorOnlyAt scans.
            display->SetCursorPos(100 + i % 97, 100 + i % 53);
        }
    });
    for (int frame = 0; frame < 40; ++frame)
        ASSERT_TRUE(display->Redraw(nullptr));
    stop = true;
    // After the join nobody else writes the position, so it can be read below without the lock.
    mover.join();
    const int x = display->cursorX;
    const int y = display->cursorY;
    // One more present settles the picture: exactly one cursor at the last position, with the
    // frame and no trail of earlier ones around it.
    ASSERT_TRUE(display->Redraw(nullptr));
    EXPECT_TRUE(ShowsCursorOnlyAt(Read(display->primary), x, y, [](int cx, int cy) { return FramePattern(cx, cy); }));
}

} // namespace

} // namespace cursor_test
