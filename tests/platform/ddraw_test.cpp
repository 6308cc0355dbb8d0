// The DirectDraw stand-in on its own: reference counts and interfaces,
// surface creation and memory types, locks, blits (copy, stretch, fill,
// clipping), flips, lost surfaces, modes and the configured figures.
#include "platform/ddraw.h"
#include "platform/ddraw_control.h"
#include "platform/window.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace ddraw_test {

using namespace platform;

namespace {

// Gives each test its own IDirectDraw7 object on a 640x480 test desktop, with helpers that create
// surfaces, move pixels in and out and set up full screen. The helpers that return a value use
// EXPECT, because ASSERT needs a void function; after a failure they hand back whatever they got,
// so callers check for null where it matters.
class DDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The state is reset before the object exists, so call counts start at zero here and a
        // test may compare them with absolute numbers.
        ResetDDrawForTesting();
        SetDesktopForTesting(RECT{0, 0, 640, 480}, 640, 480);
        void* object = nullptr;
        ASSERT_EQ(DirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr), DD_OK);
        dd = static_cast<IDirectDraw7*>(object);
    }
    void TearDown() override
    {
        // A fatal failure in SetUp skips the test body but still runs TearDown, so dd can be null
        // here.
        if (dd)
            dd->Release();
        // The object is released first, while the window it may have been tied to still exists;
        // windows and DirectDraw state go after it.
        ResetWindowsForTesting();
        ResetDDrawForTesting();
    }

    // The caller owns the one reference returned and releases it. The defaults give a 32-bit
    // surface in system memory, the layout Read and Write expect.
    IDirectDrawSurface7* Offscreen(DWORD width, DWORD height, DWORD caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY,
                                   DWORD bits = 32)
    {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.dwWidth = width;
        desc.dwHeight = height;
        desc.ddsCaps.dwCaps = caps;
        desc.ddpfPixelFormat.dwSize = sizeof desc.ddpfPixelFormat;
        desc.ddpfPixelFormat.dwFlags = DDPF_RGB;
        desc.ddpfPixelFormat.dwRGBBitCount = bits;
        // With 16 bits the masks describe 5-6-5: red in bits 11 to 15, green in 5 to 10, blue in 0
        // to 4. Any other depth gets eight bits per channel with blue lowest.
        desc.ddpfPixelFormat.dwRBitMask = bits == 16 ? 0xF800 : 0xFF0000;
        desc.ddpfPixelFormat.dwGBitMask = bits == 16 ? 0x07E0 : 0xFF00;
        desc.ddpfPixelFormat.dwBBitMask = bits == 16 ? 0x001F : 0xFF;
        IDirectDrawSurface7* surface = nullptr;
        EXPECT_EQ(dd->CreateSurface(&desc, &surface, nullptr), DD_OK);
        return surface;
    }

    // Returns the pixels packed row by row without padding, so pixel (x, y) is element y * width +
    // x. For 32-bit surfaces only, as each pixel is read as a uint32_t.
    static std::vector<uint32_t> Read(IDirectDrawSurface7* surface)
    {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        std::vector<uint32_t> out;
        // lPitch counts bytes and may exceed width * 4, so rows are stepped by lPitch / 4 elements
        // and not by the width.
        for (DWORD y = 0; y < desc.dwHeight; ++y)
            for (DWORD x = 0; x < desc.dwWidth; ++x)
                out.push_back(static_cast<uint32_t*>(desc.lpSurface)[y * (desc.lPitch / 4) + x]);
        EXPECT_EQ(surface->Unlock(nullptr), DD_OK);
        return out;
    }

    // The reverse of Read: values must hold at least width * height pixels in row order, as the
    // size is not checked. A failed ASSERT leaves this helper only; the calling test carries on.
    static void Write(IDirectDrawSurface7* surface, const std::vector<uint32_t>& values)
    {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        for (DWORD y = 0; y < desc.dwHeight; ++y)
            for (DWORD x = 0; x < desc.dwWidth; ++x)
                static_cast<uint32_t*>(desc.lpSurface)[y * (desc.lPitch / 4) + x] = values[y * desc.dwWidth + x];
        ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
    }

    // A 320x240 top-most popup window, the display given to it exclusively.
    HWND ExclusiveWindow()
    {
        WNDCLASSW windowClass;
        windowClass.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); };
        windowClass.lpszClassName = u"DDrawTest";
        RegisterClassW(windowClass);
        const HWND window = CreateWindowExW(WS_EX_TOPMOST, u"DDrawTest", u"t", WS_POPUP | WS_VISIBLE, 0, 0, 320,
                                            240, nullptr);
        EXPECT_NE(window, nullptr);
        // The exclusive level has to come before SetDisplayMode and CreateFlipChain, which are
        // otherwise refused with DDERR_NOEXCLUSIVEMODE.
        EXPECT_EQ(dd->SetCooperativeLevel(window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
        return window;
    }

    // The full-screen primary with one back buffer; false when either is missing.
    bool CreateFlipChain(IDirectDrawSurface7*& primary, IDirectDrawSurface7*& back)
    {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        // No size or format is given because a primary surface takes those of the display mode.
        // Tests that need a certain size therefore set the mode before calling this.
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.dwBackBufferCount = 1;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        primary = nullptr;
        back = nullptr;
        EXPECT_EQ(dd->CreateSurface(&desc, &primary, nullptr), DD_OK);
        if (!primary)
            return false;
        DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
        // GetAttachedSurface adds a reference for the caller, so the tests release back as well as
        // primary.
        EXPECT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
        return back != nullptr;
    }

    // Holds the reference from DirectDrawCreateEx, which TearDown drops; a test must balance every
    // further AddRef or QueryInterface itself.
    IDirectDraw7* dd = nullptr;
};

// Follows one count through two interfaces: 1 after creation, 2 after the query, 3 after AddRef,
// then 2 and 1 as each interface releases. The last reference is left for TearDown.
TEST_F(DDrawTest, InterfacesShareOneCount)
{
    void* first = nullptr;
    ASSERT_EQ(dd->QueryInterface(IID_IDirectDraw, &first), DD_OK);
    EXPECT_EQ(dd->AddRef(), 3u);
    EXPECT_EQ(static_cast<IDirectDraw*>(first)->Release(), 2u);
    EXPECT_EQ(dd->Release(), 1u);

    // Starts as a non-null pointer so that the check below proves the failed query cleared it.
    void* none = &first;
    EXPECT_EQ(dd->QueryInterface(IID_IDirectDrawSurface, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);

    IDirectDrawSurface7* surface = Offscreen(4, 4);
    void* old = nullptr;
    ASSERT_EQ(surface->QueryInterface(IID_IDirectDrawSurface, &old), DD_OK);
    // The surface goes from 2 to 1 here and stays alive through the older interface, whose release
    // then brings it to 0.
    EXPECT_EQ(surface->Release(), 1u);
    EXPECT_EQ(static_cast<IDirectDrawSurface*>(old)->Release(), 0u);

    // The entry refuses other interfaces, devices and aggregation.
    void* other = nullptr;
    EXPECT_EQ(DirectDrawCreateEx(nullptr, &other, IID_IDirectDraw, nullptr), DDERR_INVALIDPARAMS);
    GUID device{};
    EXPECT_EQ(DirectDrawCreateEx(&device, &other, IID_IDirectDraw7, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(other, nullptr);
}

// Checks first which memory a surface ends up in and how it is charged, then that each bad
// description gets its own error code.
TEST_F(DDrawTest, SurfacesRecordTheirMemoryAndRefuseBadDescriptions)
{
    DWORD total = 0, freeBefore = 0, freeAfter = 0;
    DDSCAPS2 caps{DDSCAPS_VIDEOMEMORY, 0, 0, 0};
    ASSERT_EQ(dd->GetAvailableVidMem(&caps, &total, &freeBefore), DD_OK);
    // 256 shifted left by 20 is 268435456 bytes, or 256 MB.
    EXPECT_EQ(total, 256u << 20);

    struct Case {
        DWORD caps;
        DWORD expected;
    };
    // The third case names neither kind of memory and is expected to land in video memory.
    for (const Case& c : {Case{DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, DDSCAPS_SYSTEMMEMORY},
                          Case{DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY, DDSCAPS_VIDEOMEMORY},
                          Case{DDSCAPS_OFFSCREENPLAIN, DDSCAPS_VIDEOMEMORY}}) {
        IDirectDrawSurface7* s = Offscreen(16, 8, c.caps);
        ASSERT_NE(s, nullptr);
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        ASSERT_EQ(s->GetSurfaceDesc(&desc), DD_OK);
        // The mask leaves just the two memory bits, so other capabilities in the description do
        // not disturb the comparison.
        EXPECT_EQ(desc.ddsCaps.dwCaps & (DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY), c.expected);
        EXPECT_EQ(desc.dwWidth, 16u);
        EXPECT_EQ(desc.dwHeight, 8u);
        // 16 pixels of 4 bytes need 64 bytes; a longer, padded row is allowed.
        EXPECT_GE(desc.lPitch, 64);
        if (c.expected == DDSCAPS_VIDEOMEMORY) {
            ASSERT_EQ(dd->GetAvailableVidMem(&caps, &total, &freeAfter), DD_OK);
            // 16 * 8 * 4 = 512 bytes are charged: the pixels alone, whatever the pitch.
            EXPECT_EQ(freeBefore - freeAfter, 16u * 8u * 4u);
        }
        // freeBefore was read once, before the loop, so each surface has to give its memory back
        // before the next case is measured.
        s->Release();
    }

    DDSURFACEDESC2 desc{};
    // The structure size is checked against the full DDSURFACEDESC2; four bytes less is refused.
    desc.dwSize = sizeof desc - 4;
    IDirectDrawSurface7* s = nullptr;
    EXPECT_EQ(dd->CreateSurface(&desc, &s, nullptr), DDERR_INVALIDPARAMS);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    desc.dwWidth = 0;
    desc.dwHeight = 4;
    EXPECT_EQ(dd->CreateSurface(&desc, &s, nullptr), DDERR_INVALIDPARAMS);
    // The same description is reused with one thing changed at a time: zero width, then too wide,
    // then a good width with an 8-bit format. Each error therefore belongs to the latest change.
    desc.dwWidth = 100000;
    EXPECT_EQ(dd->CreateSurface(&desc, &s, nullptr), DDERR_TOOBIGSIZE);
    desc.dwWidth = 4;
    desc.dwFlags |= DDSD_PIXELFORMAT;
    desc.ddpfPixelFormat.dwFlags = DDPF_RGB;
    desc.ddpfPixelFormat.dwRGBBitCount = 8;
    EXPECT_EQ(dd->CreateSurface(&desc, &s, nullptr), DDERR_INVALIDPIXELFORMAT);
    // None of the refused calls above may have stored a surface.
    EXPECT_EQ(s, nullptr);

    // A flipping primary needs the exclusive level.
    DDSURFACEDESC2 flip{};
    flip.dwSize = sizeof flip;
    flip.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    flip.dwBackBufferCount = 1;
    flip.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    // This test never calls ExclusiveWindow, so both the flip chain and the mode change are
    // refused.
    EXPECT_EQ(dd->CreateSurface(&flip, &s, nullptr), DDERR_NOEXCLUSIVEMODE);
    EXPECT_EQ(dd->SetDisplayMode(800, 600, 16, 0, 0), DDERR_NOEXCLUSIVEMODE);
}

TEST_F(DDrawTest, BlitsCopyStretchFillAndClip)
{
    IDirectDrawSurface7* source = Offscreen(2, 2);
    IDirectDrawSurface7* dest = Offscreen(4, 4);
    // Gives the source the rows 1 2 and 3 4; the expected arrays below are likewise read row by
    // row.
    Write(source, {1, 2, 3, 4});
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;

    // Stretched to twice the size: each source pixel becomes 2 × 2.
    ASSERT_EQ(dest->Blt(nullptr, source, nullptr, DDBLT_WAIT, &fx), DD_OK);
    EXPECT_EQ(Read(dest), (std::vector<uint32_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));

    // A fill that reaches outside is cut to the surface.
    fx.dwFillColor = 9;
    // Left 2, top -3, right 10, bottom 1 leaves columns 2 and 3 of row 0 on the 4x4 surface, so
    // exactly two pixels turn to 9.
    RECT fill{2, -3, 10, 1};
    ASSERT_EQ(dest->Blt(&fill, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    EXPECT_EQ(Read(dest), (std::vector<uint32_t>{1, 1, 9, 9, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));

    // A copy of one pixel to the bottom-right corner, partly outside.
    RECT from{1, 1, 2, 2};
    // The source pixel (1, 1), value 4, is stretched over 2x2, of which only (3, 3) lies on the
    // surface. That is element 3 * 4 + 3 = 15.
    RECT to{3, 3, 5, 5};
    ASSERT_EQ(dest->Blt(&to, source, &from, DDBLT_WAIT, &fx), DD_OK);
    EXPECT_EQ(Read(dest)[15], 4u);

    // Overlapping copy within one surface reads the old content.
    RECT left{0, 0, 3, 1};
    // Row 0 holds 1 1 9 9. Moving columns 0 to 2 one to the right must give 1 1 1 9; copying left
    // to right in place would read pixels already overwritten and end in 1 1 1 1.
    RECT right{1, 0, 4, 1};
    ASSERT_EQ(dest->Blt(&right, dest, &left, DDBLT_WAIT, &fx), DD_OK);
    const std::vector<uint32_t> shifted = Read(dest);
    EXPECT_EQ(std::vector<uint32_t>(shifted.begin(), shifted.begin() + 4), (std::vector<uint32_t>{1, 1, 1, 9}));

    // Refusals: a source rectangle outside the source, a wrong fx size,
    // another format, an empty destination, a fill without fx.
    RECT outside{1, 1, 3, 3};
    // A destination that reaches outside is clipped, but a source is not: right and bottom are 3
    // on a 2x2 surface, so the whole blit is refused.
    EXPECT_EQ(dest->Blt(nullptr, source, &outside, DDBLT_WAIT, &fx), DDERR_INVALIDRECT);
    // fx stays broken from here on, so the calls after the next one pass null, each being refused
    // for a different reason.
    fx.dwSize = 4;
    EXPECT_EQ(dest->Blt(nullptr, source, nullptr, DDBLT_WAIT, &fx), DDERR_INVALIDPARAMS);
    IDirectDrawSurface7* narrow = Offscreen(2, 2, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, 16);
    EXPECT_EQ(dest->Blt(nullptr, narrow, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDPIXELFORMAT);
    // Left equals right, so the rectangle has a height of 1 but no width.
    RECT empty{2, 2, 2, 3};
    EXPECT_EQ(dest->Blt(&empty, source, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
    EXPECT_EQ(dest->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, nullptr), DDERR_INVALIDPARAMS);

    narrow->Release();
    source->Release();
    dest->Release();
}

// Being lost belongs to each surface: those existing at the time are hit, later ones are not, and
// Restore brings back one at a time.
TEST_F(DDrawTest, LostSurfacesRefuseUntilRestored)
{
    IDirectDrawSurface7* a = Offscreen(2, 2);
    IDirectDrawSurface7* b = Offscreen(2, 2);
    LoseAllSurfaces();
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    EXPECT_EQ(a->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(a->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(a->Blt(nullptr, b, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
    IDirectDrawSurface7* fresh = Offscreen(2, 2);
    EXPECT_EQ(fresh->IsLost(), DD_OK);
    // Here the destination is good and only the source is lost, which is enough to refuse the
    // blit.
    EXPECT_EQ(fresh->Blt(nullptr, b, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
    // Restores a alone; b stays lost until it is released.
    EXPECT_EQ(a->Restore(), DD_OK);
    EXPECT_EQ(a->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(a->Unlock(nullptr), DD_OK);
    // The one lock was already undone by the line before, so a second Unlock has nothing to match.
    EXPECT_EQ(a->Unlock(nullptr), DDERR_NOTLOCKED);

    // A wrong description size and a rectangle outside are refused; the
    // fault plan can answer a null pointer.
    desc.dwSize = 8;
    EXPECT_EQ(a->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
    desc.dwSize = sizeof desc;
    // The right edge of 3 goes past the surface's width of 2.
    RECT outside{0, 0, 3, 1};
    EXPECT_EQ(a->Lock(&outside, &desc, DDLOCK_WAIT, nullptr), DDERR_INVALIDRECT);
    LockAnswersNullPointer();
    EXPECT_EQ(a->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(desc.lpSurface, nullptr);
    // A lock that answered DD_OK with a null pointer still counts as held and has to be undone.
    EXPECT_EQ(a->Unlock(nullptr), DD_OK);
    fresh->Release();
    a->Release();
    b->Release();
}

TEST_F(DDrawTest, FullScreenFlipExchangesBuffers)
{
    ASSERT_NE(ExclusiveWindow(), nullptr);
    // A depth of 24 bits is refused although the window holds the exclusive level.
    EXPECT_EQ(dd->SetDisplayMode(320, 240, 24, 0, 0), DDERR_INVALIDMODE);
    ASSERT_EQ(dd->SetDisplayMode(320, 240, 32, 0, 0), DD_OK);
    IDirectDrawSurface7* primary = nullptr;
    IDirectDrawSurface7* back = nullptr;
    ASSERT_TRUE(CreateFlipChain(primary, back));

    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = 0x00FF00;
    ASSERT_EQ(back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    // Taken just before the flip, so presents made while setting up do not matter.
    const int presents = DDrawCallCount("Present");
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(DDrawCallCount("Present"), presents + 1);
    EXPECT_EQ(PresentedPixel(160, 120), 0x00FF00u);
    // After the flip the primary has the green frame and the back buffer the primary's former
    // zeros. A flip that copied would leave green in both.
    EXPECT_EQ(Read(primary)[0], 0x00FF00u);
    EXPECT_EQ(Read(back)[0], 0u);
    // The flip is asked of the primary; an attached back buffer refuses it.
    EXPECT_EQ(back->Flip(nullptr, 0), DDERR_NOTFLIPPABLE);

    DDSURFACEDESC2 mode{};
    mode.dwSize = sizeof mode;
    ASSERT_EQ(dd->GetDisplayMode(&mode), DD_OK);
    EXPECT_EQ(mode.dwWidth, 320u);
    EXPECT_EQ(mode.ddpfPixelFormat.dwRGBBitCount, 32u);
    EXPECT_EQ(dd->RestoreDisplayMode(), DD_OK);
    back->Release();
    primary->Release();
}

// Full screen, the window's client area is the mode the program set, not the
// desktop it is scaled to: what draws in it sizes itself by the client area
// (a 3D viewport cut a mode larger than the desktop down to a corner).
TEST_F(DDrawTest, FullScreenClientAreaIsTheMode)
{
    const HWND window = ExclusiveWindow();
    ASSERT_NE(window, nullptr);
    // Measured before a mode is set, for comparison after RestoreDisplayMode.
    RECT own{};
    ASSERT_TRUE(GetClientRect(window, &own));
    struct Case {
        DWORD width, height;
    };
    // The desktop is 640x480, so the modes are larger, smaller and much larger than it. Each
    // replaces the one before without a restore in between.
    for (const Case c : {Case{800, 600}, Case{320, 240}, Case{2048, 1536}}) {
        ASSERT_EQ(dd->SetDisplayMode(c.width, c.height, 32, 0, 0), DD_OK);
        RECT client{};
        ASSERT_TRUE(GetClientRect(window, &client));
        EXPECT_EQ(client.right - client.left, LONG(c.width));
        EXPECT_EQ(client.bottom - client.top, LONG(c.height));
    }
    // Without a mode the window has its own size again.
    ASSERT_EQ(dd->RestoreDisplayMode(), DD_OK);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, own.right);
    EXPECT_EQ(client.bottom, own.bottom);
}

// The window is drawn again only when the frame differs from the one it
// shows, or when it lost that one (uncovered); the last shown frame stays
// readable either way.
TEST_F(DDrawTest, AnUnchangedFrameIsNotDrawnAgain)
{
    const HWND window = ExclusiveWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(dd->SetDisplayMode(320, 240, 32, 0, 0), DD_OK);
    IDirectDrawSurface7* primary = nullptr;
    IDirectDrawSurface7* back = nullptr;
    ASSERT_TRUE(CreateFlipChain(primary, back));

    // Each step fills the back buffer green, sets its last pixel and flips:
    // the flip presents it.
    struct Step {
        uint32_t lastPixel;
        bool exposed;
        // A running total, not a count for this step: a step whose value equals the previous one
        // must not draw.
        int drawn;  // frames drawn in the window so far
    };
    const Step steps[] = {
        {0x00FF00, false, 1},  // the first frame
        {0x00FF00, false, 1},  // the same pixels
        {0x0000FF, false, 2},  // one pixel differs, the very last one
        {0x0000FF, false, 2},
        {0x0000FF, true, 3},   // the same, but the window was uncovered
        {0x0000FF, false, 3},
    };
    // Present counts each flip, PresentDrawn only the frames really drawn; both are compared
    // relative to these starting values.
    const int presents = DDrawCallCount("Present");
    const int drawn = DDrawCallCount("PresentDrawn");
    int step = 0;
    for (const Step& s : steps) {
        // The trace shows the index from 0; afterwards step equals the number of flips up to and
        // including this one, which the Present check uses.
        SCOPED_TRACE(step++);
        if (s.exposed) {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            // The event names its window by SDL's id, through which the pump can find the window
            // it is for.
            e.window.windowID = SdlWindowId(window);
            e.window.event = SDL_WINDOWEVENT_EXPOSED;
            ASSERT_EQ(SDL_PushEvent(&e), 1);
            MSG message{};
            // The pushed event waits in SDL's queue, so the messages are pumped until none is left
            // before the next flip.
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            }
        }
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        fx.dwFillColor = 0x00FF00;
        // The whole buffer is filled in each step because flipping exchanges the buffers, and this
        // one still holds an older frame.
        ASSERT_EQ(back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
        // Right and bottom are exclusive, so this is the single pixel (319, 239). A comparison of
        // frames that stopped short of the end would miss it.
        RECT last{319, 239, 320, 240};
        fx.dwFillColor = s.lastPixel;
        ASSERT_EQ(back->Blt(&last, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
        ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
        EXPECT_EQ(DDrawCallCount("Present"), presents + step);
        EXPECT_EQ(DDrawCallCount("PresentDrawn"), drawn + s.drawn);
        EXPECT_EQ(PresentedPixel(0, 0), 0x00FF00u);
        EXPECT_EQ(PresentedPixel(319, 239), s.lastPixel);
    }
    EXPECT_EQ(dd->RestoreDisplayMode(), DD_OK);
    back->Release();
    primary->Release();
}

// The configuration is changed while dd already exists, so the new figures have to reach a live
// object. A refresh rate of 0 stands for one that cannot be told.
TEST_F(DDrawTest, ConfiguredFiguresAndTheBeam)
{
    DDrawConfig config;
    config.refreshRate = 0;
    config.driver = "test driver";
    config.vendorId = 0x10DE;
    SetDDrawConfig(config);
    DWORD frequency = 7;
    EXPECT_EQ(dd->GetMonitorFrequency(&frequency), DDERR_UNSUPPORTED);
    config.refreshRate = 75;
    SetDDrawConfig(config);
    EXPECT_EQ(dd->GetMonitorFrequency(&frequency), DD_OK);
    EXPECT_EQ(frequency, 75u);

    DDDEVICEIDENTIFIER2 id{};
    ASSERT_EQ(dd->GetDeviceIdentifier(&id, 0), DD_OK);
    EXPECT_STREQ(id.szDriver, "test driver");
    EXPECT_EQ(id.dwVendorId, 0x10DEu);

    DWORD line = 0;
    // The scan line is unsupported even with a refresh rate set, yet waiting for the vertical
    // blank succeeds.
    EXPECT_EQ(dd->GetScanLine(&line), DDERR_UNSUPPORTED);
    EXPECT_EQ(dd->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr), DD_OK);

    // Faults: once, always, after passing calls, and only for given flags.
    FailDDrawCall("WaitForVerticalBlank", DDERR_GENERIC, FaultRepeat::Once, 1);
    // The last argument above lets one call pass, so the three calls give success, failure and, as
    // the fault was for once, success again.
    EXPECT_EQ(dd->WaitForVerticalBlank(0, nullptr), DD_OK);
    EXPECT_EQ(dd->WaitForVerticalBlank(0, nullptr), DDERR_GENERIC);
    EXPECT_EQ(dd->WaitForVerticalBlank(0, nullptr), DD_OK);
    FailDDrawCall("FlipToGDISurface", DDERR_NOTFOUND, FaultRepeat::Always);
    EXPECT_EQ(dd->FlipToGDISurface(), DDERR_NOTFOUND);
    EXPECT_EQ(dd->FlipToGDISurface(), DDERR_NOTFOUND);
    FailDDrawCall("SetCooperativeLevel", DDERR_GENERIC, FaultRepeat::Once, 0, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE);
    // The fault asks for the full-screen exclusive flags, so a call with DDSCL_NORMAL goes
    // through.
    EXPECT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    // One blocking wait and the three fault calls make 4: a call that was made to fail is counted
    // too.
    EXPECT_EQ(DDrawCallCount("WaitForVerticalBlank"), 4);
    EXPECT_EQ(DDrawCallCount("SetCooperativeLevel"), 1);
}

} // namespace

} // namespace ddraw_test
