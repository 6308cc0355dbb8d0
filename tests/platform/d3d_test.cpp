// The Direct3D stand-in on its own, headless (a software renderer of the
// device's own, since the 3D surface has no window): pixel coverage, the
// four blend scenes of the capability test, textures of every format, line
// strips, the viewport, states it refuses, caps and formats, and the blend
// fault.
#include "platform/d3d.h"
#include "platform/d3d_control.h"
#include "platform/ddraw_control.h"
#include "platform/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace d3d_test {

using namespace platform;

namespace {

// Every test draws through the device into one 100 by 100 target and reads the result back through
// Pixels(), which locks that target. SetUp builds the chain from DirectDraw object to device and
// leaves the target black, so a pixel no draw touched reads 0. The fixture owns those four
// objects, while textures and palettes belong to the test that makes them and are released there.
class D3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDDrawForTesting();
        SetDesktopForTesting(RECT{0, 0, 640, 480}, 640, 480);
        // One out pointer serves both calls, so it has to be cast and stored in dd before
        // QueryInterface overwrites it.
        void* object = nullptr;
        ASSERT_EQ(DirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr), DD_OK);
        dd = static_cast<IDirectDraw7*>(object);
        ASSERT_EQ(dd->QueryInterface(IID_IDirect3D7, &object), DD_OK);
        d3d = static_cast<IDirect3D7*>(object);
        // DDSCAPS_3DDEVICE is required: CreateDevice answers DDERR_INVALIDCAPS for a surface
        // without it, as RefusalsAndFaults checks.
        target = Surface(100, 100, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, Rgb(32));
        ASSERT_NE(target, nullptr);
        ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, target, &device), D3D_OK);
        // The black clear is the background that the tests compare against as 0, once Pixels() has
        // dropped the top byte.
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    }
    void TearDown() override
    {
        // Objects go in the reverse order of their creation. The null check matters because a
        // failed ASSERT leaves SetUp early, and gtest still runs TearDown with the later pointers
        // unset.
        for (IUnknown* object : std::vector<IUnknown*>{device, target, d3d, dd})
            if (object)
                object->Release();
        // The resets come after the releases, so no object of this test is still held by the
        // fixture when the shared state is put back.
        ResetWindowsForTesting();
        ResetDDrawForTesting();
    }

    // Only 16 selects the 5-6-5 masks; any other bit count gets the 8-8-8 ones. No alpha flag is
    // set, so callers that want alpha add the flag and its mask themselves.
    static DDPIXELFORMAT Rgb(DWORD bits)
    {
        DDPIXELFORMAT pf{};
        pf.dwSize = sizeof pf;
        pf.dwFlags = DDPF_RGB;
        pf.dwRGBBitCount = bits;
        pf.dwRBitMask = bits == 16 ? 0xF800 : 0xFF0000;
        pf.dwGBitMask = bits == 16 ? 0x07E0 : 0xFF00;
        pf.dwBBitMask = bits == 16 ? 0x001F : 0xFF;
        return pf;
    }
    // The colour masks of Rgb(32) stay and the top byte becomes alpha, so 0x80FF0000 is red at
    // about half opacity.
    static DDPIXELFORMAT Argb8888()
    {
        DDPIXELFORMAT pf = Rgb(32);
        pf.dwFlags |= DDPF_ALPHAPIXELS;
        pf.dwRGBAlphaBitMask = 0xFF000000;
        return pf;
    }

    // The caller owns the returned reference. A failure is only recorded, because gtest's ASSERT
    // macros cannot be used in a function that returns a value, so callers check the pointer
    // before using it.
    IDirectDrawSurface7* Surface(DWORD width, DWORD height, DWORD caps, const DDPIXELFORMAT& pf)
    {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        // DirectDraw reads only the fields named here, so a field added to the description needs
        // its flag as well.
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.dwWidth = width;
        desc.dwHeight = height;
        desc.ddsCaps.dwCaps = caps;
        desc.ddpfPixelFormat = pf;
        IDirectDrawSurface7* surface = nullptr;
        EXPECT_EQ(dd->CreateSurface(&desc, &surface, nullptr), DD_OK);
        return surface;
    }

    // Writes one texel value over the whole of a texture.
    template <class T>
    static void Fill(IDirectDrawSurface7* texture, T value)
    {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        // T must be as wide as one texel of the surface's format. A failed ASSERT here ends Fill
        // only, and the calling test runs on.
        ASSERT_EQ(texture->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), DD_OK);
        // Rows are stepped by lPitch and not by width times texel size, since a surface may pad
        // its rows. Eight 16-bit texels take 16 bytes, but the next row starts lPitch bytes on.
        for (DWORD y = 0; y < desc.dwHeight; ++y)
            for (DWORD x = 0; x < desc.dwWidth; ++x)
                std::memcpy(static_cast<uint8_t*>(desc.lpSurface) + y * DWORD(desc.lPitch) + x * sizeof(T), &value,
                            sizeof(T));
        ASSERT_EQ(texture->Unlock(nullptr), DD_OK);
    }

    // The target's pixels as 0xRRGGBB.
    std::vector<uint32_t> Pixels()
    {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        // As in Surface, a failed lock is recorded without stopping, because the function returns
        // a value.
        EXPECT_EQ(target->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
        std::vector<uint32_t> out(100 * 100);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                uint32_t v = 0;
                std::memcpy(&v, static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * 4, 4);
                // The top byte carries no colour in this format and is masked off, so a clear to
                // 0xFF000000 compares equal to 0. Pixel (x, y) lands at index y * 100 + x, which
                // the tests use directly.
                out[size_t(y) * 100 + size_t(x)] = v & 0xFFFFFFu;
            }
        target->Unlock(nullptr);
        return out;
    }

    // A textured quad over (x, y)–(x + w, y + h) as the engine sends it.
    void DrawQuad(IDirectDrawSurface7* texture, float x, float y, float w, float h, D3DCOLOR colour)
    {
        // Direct3D 7 puts pixel centres at whole coordinates, so the quad is moved by half a pixel
        // to line texels up with pixels. With x = 0 and w = 64 it spans -0.5 to 63.5 and covers
        // pixels 0 to 63, pixel 0 sampling u = 0.5 / 64, the centre of texel 0.
        const float l = x - 0.5f, t = y - 0.5f;
        // Strip order is top left, bottom left, top right, bottom right, so the two triangles
        // share the diagonal between the second and third vertices.
        D3DTLVERTEX v[4] = {{l, t, 0, 1, colour, 0, 0, 0},
                            {l, t + h, 0, 1, colour, 0, 0, 1},
                            {l + w, t, 0, 1, colour, 0, 1, 0},
                            {l + w, t + h, 0, 1, colour, 0, 1, 1}};
        ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, D3DDP_WAIT), D3D_OK);
    }

    // An untextured quad over the whole target in one colour.
    HRESULT FillTarget(D3DCOLOR colour)
    {
        // The edges at -0.5 and 99.5 take in the pixel centres 0 to 99, which is the whole target
        // and nothing more.
        D3DTLVERTEX v[4] = {{-0.5f, -0.5f, 0, 1, colour, 0, 0, 0},
                            {-0.5f, 99.5f, 0, 1, colour, 0, 0, 0},
                            {99.5f, -0.5f, 0, 1, colour, 0, 0, 0},
                            {99.5f, 99.5f, 0, 1, colour, 0, 0, 0}};
        // A texture stays bound after DrawQuad, so it is unbound here to leave the vertex colour
        // alone.
        EXPECT_EQ(device->SetTexture(0, nullptr), D3D_OK);
        // The result is handed back and not asserted, because some callers expect a refusal.
        return device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0);
    }

    // The sum of the squared differences of the three colour channels, with the top byte ignored.
    // A limit of 768 allows 16 off in each channel (3 * 16 * 16), and a limit of 12 allows 2 off
    // in each.
    static int Distance(uint32_t a, uint32_t b)
    {
        int sum = 0;
        for (int shift : {0, 8, 16}) {
            // Both channels become signed before subtracting, otherwise a smaller first value
            // would wrap round.
            const int d = int((a >> shift) & 255u) - int((b >> shift) & 255u);
            sum += d * d;
        }
        return sum;
    }

    // These start as null so that TearDown can tell what SetUp got as far as creating.
    IDirectDraw7* dd = nullptr;
    IDirect3D7* d3d = nullptr;
    IDirectDrawSurface7* target = nullptr;
    IDirect3DDevice7* device = nullptr;
};

TEST_F(D3DTest, FilledRectangleCoversExactlyItsPixels)
{
    // FillRect (0, 0, 4, 4) goes out as (−0.5, −0.5)–(3.5, 3.5).
    const D3DCOLOR red = 0xFFFF0000;
    D3DTLVERTEX v[4] = {{-0.5f, -0.5f, 0, 1, red, 0, 0, 0},
                        {-0.5f, 3.5f, 0, 1, red, 0, 0, 0},
                        {3.5f, -0.5f, 0, 1, red, 0, 0, 0},
                        {3.5f, 3.5f, 0, 1, red, 0, 0, 0}};
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    const std::vector<uint32_t> px = Pixels();
    // The edge at 3.5 lies between the centres of pixels 3 and 4, so exactly columns and rows 0 to
    // 3 may be lit. Looking at 6 by 6 pixels also catches a rectangle that is one pixel too large.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(px[size_t(y) * 100 + size_t(x)], (x < 4 && y < 4) ? 0xFF0000u : 0u) << x << ", " << y;
}

TEST_F(D3DTest, BlendScenesOfTheCapabilityTest)
{
    // first and second are the texel values of two quads drawn over each other; the first is
    // always drawn with white vertices, the second with secondVertex.
    struct Scene {
        const char* name;
        DWORD source;
        DWORD destination;
        uint32_t first;
        uint32_t second;
        D3DCOLOR secondVertex;
        uint32_t expected;
    };
    // In the alpha scene, half-opaque red over blue leaves about half of each, near 0x7F007F. The
    // additive scene gives 0x40 + 0x40 = 0x80. In the third, 0x80 is first halved by its alpha to
    // about 0x40 and then added to 0x40. The last has an opaque texel and takes its half opacity
    // from the vertex alone.
    const Scene scenes[] = {
        {"alpha", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF0000FF, 0x80FF0000, 0xFFFFFFFF, 0x7F007F},
        {"additive", D3DBLEND_ONE, D3DBLEND_ONE, 0xFF404040, 0xFF404040, 0xFFFFFFFF, 0x808080},
        {"alpha-additive", D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0xFF404040, 0x80808080, 0xFFFFFFFF, 0x808080},
        {"alpha-modulated", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF0000FF, 0xFFFF0000, 0x80FFFFFF, 0x7F007F},
    };
    IDirectDrawSurface7* texture = Surface(64, 64, DDSCAPS_TEXTURE, Argb8888());
    ASSERT_NE(texture, nullptr);
    for (const Scene& s : scenes) {
        SCOPED_TRACE(s.name);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        // Clearing for each scene keeps the previous result out of the blend. Over black, the
        // opaque first quad comes out as its own colour under all of these blend pairs.
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRENDERSTATE_SRCBLEND, s.source);
        device->SetRenderState(D3DRENDERSTATE_DESTBLEND, s.destination);
        device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        // Modulation multiplies texel alpha by vertex alpha. The last scene depends on it: with
        // the texel's alpha of 0xFF alone, the second quad would cover the first completely.
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        Fill<uint32_t>(texture, s.first);
        DrawQuad(texture, 0, 0, 64, 64, 0xFFFFFFFF);
        // The same texture is refilled between the draws, so the first quad must already have used
        // the old texels, or both would show the second colour.
        Fill<uint32_t>(texture, s.second);
        DrawQuad(texture, 0, 0, 64, 64, s.secondVertex);
        device->EndScene();
        const std::vector<uint32_t> px = Pixels();
        // ASSERT stops at the first pixel that is off, which keeps one wrong blend from reporting
        // a hundred failures.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_LE(Distance(px[size_t(y) * 100 + size_t(x)], s.expected), 768)
                    << std::hex << px[size_t(y) * 100 + size_t(x)] << " at " << std::dec << x << ", " << y;
        EXPECT_EQ(px[64 * 100 + 64], 0u);  // outside the quad: the clear
    }
    texture->Release();
}

TEST_F(D3DTest, WrongBlendFaultShowsInTheAlphaScene)
{
    // Starting from the current configuration changes this one setting and leaves the others as
    // they are.
    D3DConfig config = GetD3DConfig();
    config.wrongBlend = true;
    SetD3DConfig(config);
    IDirectDrawSurface7* texture = Surface(64, 64, DDSCAPS_TEXTURE, Argb8888());
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    Fill<uint32_t>(texture, 0xFF0000FF);
    DrawQuad(texture, 0, 0, 64, 64, 0xFFFFFFFF);
    Fill<uint32_t>(texture, 0x80FF0000);
    DrawQuad(texture, 0, 0, 64, 64, 0xFFFFFFFF);
    device->EndScene();
    // These are the draws of the alpha scene above, and here the result has to fall outside the
    // limit of 768 that the scene test accepts.
    EXPECT_GT(Distance(Pixels()[0], 0x7F007F), 768);
    texture->Release();
}

TEST_F(D3DTest, TexturesOfEveryFormatDrawTheirColours)
{
    struct Case {
        const char* name;
        DDPIXELFORMAT format;
        uint32_t texel;
        uint32_t expected;
    };
    // Rgb(16) supplies the size, flags and bit count, and all its colour masks are then replaced.
    // With these masks 0xF0F0 has full alpha, no red, full green and no blue.
    DDPIXELFORMAT a4 = Rgb(16);
    a4.dwFlags |= DDPF_ALPHAPIXELS;
    a4.dwRGBAlphaBitMask = 0xF000;
    a4.dwRBitMask = 0x0F00;
    a4.dwGBitMask = 0x00F0;
    a4.dwBBitMask = 0x000F;
    const Case cases[] = {
        {"A8R8G8B8", Argb8888(), 0xFF00FF00, 0x00FF00},
        {"A4R4G4B4", a4, 0xF0F0, 0x00FF00},
        {"R5G6B5", Rgb(16), 0x001F, 0x0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDirectDrawSurface7* texture = Surface(8, 8, DDSCAPS_TEXTURE, c.format);
        ASSERT_NE(texture, nullptr);
        // The texel type has to follow the bit count, since Fill steps by the size of its type.
        if (c.format.dwRGBBitCount == 32)
            Fill<uint32_t>(texture, c.texel);
        else
            Fill<uint16_t>(texture, uint16_t(c.texel));
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        // With blending off, the drawn colour replaces the target, so the check is about reading
        // the format and not about alpha.
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
        // The quad covers pixels 10 to 17 both ways, so (12, 12) lies inside it and (9, 9) just
        // outside its corner.
        DrawQuad(texture, 10, 10, 8, 8, 0xFFFFFFFF);
        device->EndScene();
        const std::vector<uint32_t> px = Pixels();
        EXPECT_LE(Distance(px[12 * 100 + 12], c.expected), 12);
        EXPECT_EQ(px[9 * 100 + 9], 0u);
        texture->Release();
        // The first two cases both expect green, so without this clear a second texture that drew
        // nothing would still pass on the first one's pixels.
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    }

    // Palette8: the index is drawn through the palette, alpha in the flags.
    DDPIXELFORMAT indexed{};
    indexed.dwSize = sizeof indexed;
    indexed.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
    indexed.dwRGBBitCount = 8;
    IDirectDrawSurface7* texture = Surface(8, 8, DDSCAPS_TEXTURE, indexed);
    ASSERT_NE(texture, nullptr);
    PALETTEENTRY entries[256] = {};
    // With DDPCAPS_ALPHA the fourth member of an entry is its alpha. Every other entry is zero, so
    // a lookup at a wrong index would come out black and not as 0xFF8000.
    entries[7] = PALETTEENTRY{0xFF, 0x80, 0x00, 0xFF};
    IDirectDrawPalette* palette = nullptr;
    ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_ALPHA, entries, &palette, nullptr), DD_OK);
    ASSERT_EQ(texture->SetPalette(palette), DD_OK);
    // The texel is a single byte holding the index, not a colour.
    Fill<uint8_t>(texture, 7);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    DrawQuad(texture, 0, 0, 8, 8, 0xFFFFFFFF);
    device->EndScene();
    EXPECT_LE(Distance(Pixels()[3 * 100 + 3], 0xFF8000), 12);
    palette->Release();
    texture->Release();
}

TEST_F(D3DTest, LineStripLightsItsEndPixel)
{
    // DrawLine (10, 10)→(20, 10) with its short third segment.
    const D3DCOLOR green = 0xFF00FF00;
    // Whole coordinates are pixel centres, so the line from 10 to 20 takes in eleven pixels. The
    // third vertex carries the strip on from (20, 10), and that pixel has to be lit as well.
    D3DTLVERTEX v[3] = {{10, 10, 0, 1, green, 0, 0, 0}, {20, 10, 0, 1, green, 0, 0, 0},
                        {20.5f, 10.5f, 0, 1, green, 0, 0, 0}};
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_LINESTRIP, D3DFVF_TLVERTEX, v, 3, 0), D3D_OK);
    device->EndScene();
    const std::vector<uint32_t> px = Pixels();
    for (int x = 10; x <= 20; ++x)
        EXPECT_EQ(px[10 * 100 + size_t(x)], 0x00FF00u) << x;
    // The pixel before the start and the one above the middle stay black, so the line is one pixel
    // thick there and does not begin early.
    EXPECT_EQ(px[10 * 100 + 9], 0u);
    EXPECT_EQ(px[9 * 100 + 15], 0u);
}

TEST_F(D3DTest, SoftwareWritesAndRenderingMeetInTheSurface)
{
    // Memory written through a lock is what the renderer draws over, and a
    // colour-fill blit after rendering keeps what was rendered elsewhere.
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    ASSERT_EQ(target->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), DD_OK);
    const uint32_t blue = 0x0000FF;
    std::memcpy(static_cast<uint8_t*>(desc.lpSurface) + 50 * desc.lPitch + 50 * 4, &blue, 4);
    target->Unlock(nullptr);
    // The right and bottom edges of the rectangle are exclusive: (1, 1) is cleared to white and
    // (2, 2) is not.
    D3DRECT area{0, 0, 2, 2};
    ASSERT_EQ(device->Clear(1, &area, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    // The fill colour is a raw pixel value in the target's own format, which is green under the
    // 8-8-8 masks.
    fx.dwFillColor = 0x00FF00;
    RECT corner{90, 90, 100, 100};
    ASSERT_EQ(target->Blt(&corner, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    // The software write, the clear and the blit ran in that order, and one read must show all
    // three. A step that brought back an older copy of the surface would lose one of them.
    const std::vector<uint32_t> px = Pixels();
    EXPECT_EQ(px[50 * 100 + 50], 0x0000FFu);
    EXPECT_EQ(px[1 * 100 + 1], 0xFFFFFFu);
    EXPECT_EQ(px[2 * 100 + 2], 0u);
    EXPECT_EQ(px[95 * 100 + 95], 0x00FF00u);
}

TEST_F(D3DTest, CapsAndFormatsFollowTheConfiguration)
{
    auto formats = [this] {
        DWORD seen = 0;
        // The callback captures nothing so that it can convert to a plain function pointer, and it
        // reaches seen through the context argument.
        device->EnumTextureFormats(
            [](DDPIXELFORMAT* pf, void* context) -> HRESULT {
                // Each format becomes one bit. The palette flag is tested first, then the 32-bit
                // size, and the alpha flag separates the two 16-bit formats. Because the bits are
                // ORed together, neither order nor repeats affect the result.
                DWORD code = 0;
                if (pf->dwFlags & DDPF_PALETTEINDEXED8)
                    code = kD3DFormatPalette8;
                else if (pf->dwRGBBitCount == 32)
                    code = kD3DFormatA8R8G8B8;
                else
                    code = (pf->dwFlags & DDPF_ALPHAPIXELS) ? kD3DFormatA4R4G4B4 : kD3DFormatR5G6B5;
                *static_cast<DWORD*>(context) |= code;
                // Any format after this one is reported only if the callback answers OK;
                // D3DENUMRET_CANCEL would end the enumeration.
                return HRESULT(D3DENUMRET_OK);
            },
            &seen);
        return seen;
    };
    D3DDEVICEDESC7 caps{};
    ASSERT_EQ(device->GetCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.dwMinTextureWidth, 1u);
    EXPECT_GE(caps.dwMaxTextureWidth, 64u);
    EXPECT_LE(caps.dwMaxTextureWidth, 1024u);
    EXPECT_EQ(caps.dwMaxTextureAspectRatio, 0u);
    EXPECT_EQ(caps.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE, 0u);
    EXPECT_EQ(formats(), kD3DFormatA8R8G8B8 | kD3DFormatA4R4G4B4 | kD3DFormatR5G6B5);

    // Unlike the wrong blend test, this starts from a default configuration, so the fields not set
    // below take their defaults.
    D3DConfig config;
    config.maxTextureWidth = 0;
    config.maxTextureHeight = 256;
    config.maxTextureAspect = 8;
    config.textureFormats = kD3DFormatA4R4G4B4 | kD3DFormatPalette8;
    config.alphaPalettes = true;
    // The device already exists, so the reads that follow also show that caps and formats are
    // looked up at the call and not fixed at creation.
    SetD3DConfig(config);
    ASSERT_EQ(device->GetCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.dwMaxTextureWidth, 0u);
    EXPECT_EQ(caps.dwMaxTextureHeight, 256u);
    EXPECT_EQ(caps.dwMaxTextureAspectRatio, 8u);
    EXPECT_NE(caps.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE, 0u);
    EXPECT_EQ(formats(), kD3DFormatA4R4G4B4 | kD3DFormatPalette8);
}

TEST_F(D3DTest, RefusalsAndFaults)
{
    // No device on a surface that is not a 3D device, nor of another kind.
    IDirectDrawSurface7* plain = Surface(8, 8, DDSCAPS_OFFSCREENPLAIN, Rgb(32));
    // Starts as null and must still be null after both refusals, so a failed CreateDevice hands
    // out nothing.
    IDirect3DDevice7* other = nullptr;
    EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, plain, &other), DDERR_INVALIDCAPS);
    EXPECT_EQ(d3d->CreateDevice(IID_IDirectDraw7, target, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    plain->Release();

    FailDDrawCall("CreateDevice", DDERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, target, &other), DDERR_OUTOFVIDEOMEMORY);

    // All three vertices sit at (0, 0), so even the draw that succeeds below covers no area and
    // leaves the target black.
    D3DTLVERTEX v[3] = {};
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, 0), D3DERR_SCENE_NOT_IN_SCENE);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // The refused second BeginScene leaves the first scene open, so the calls below fail on their
    // own arguments and not for want of a scene.
    EXPECT_EQ(device->BeginScene(), D3DERR_SCENE_IN_SCENE);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_XYZRHW, v, 3, 0), D3DERR_INVALIDVERTEXTYPE);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_POINTLIST, D3DFVF_TLVERTEX, v, 3, 0), D3DERR_INVALIDPRIMITIVETYPE);
    // The injected failure is used up by one call: the next draw returns DDERR_SURFACELOST and the
    // same draw after it succeeds.
    FailDDrawCall("DrawPrimitive", DDERR_SURFACELOST);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, 0), DDERR_SURFACELOST);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, 0), D3D_OK);
    // Non-finite positions draw nothing.
    D3DTLVERTEX odd[3] = {{std::nanf(""), 0, 0, 1, 0xFFFFFFFF, 0, 0, 0}, {5, 5, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                          {0, 5, 0, 1, 0xFFFFFFFF, 0, 0, 0}};
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, odd, 3, 0), D3D_OK);
    device->EndScene();
    // If the non-finite coordinate were taken as 0, the triangle (0, 0), (5, 5), (0, 5) would
    // cover column 1 of row 2, which is why this pixel is the one checked.
    EXPECT_EQ(Pixels()[2 * 100 + 1], 0u);

    // This comes last because the surfaces are not restored afterwards. BeginScene still succeeds,
    // and the loss shows only at the draw.
    LoseAllSurfaces();
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, 0), DDERR_SURFACELOST);
    device->EndScene();
}

TEST_F(D3DTest, TheViewportClipsClearsAndPrimitives)
{
    // Clear without rectangles clears the viewport only; a quad over the
    // whole target is drawn inside it only; a viewport reaching past the
    // target keeps to the target.
    D3DVIEWPORT7 viewport{10, 20, 30, 40, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
    std::vector<uint32_t> px = Pixels();
    // Steps of three still test close to the borders: column 9 is just outside and 39 is the last
    // one inside, while row 57 is inside and 60 is the first below.
    for (int y = 0; y < 100; y += 3)
        for (int x = 0; x < 100; x += 3) {
            const bool inside = x >= 10 && x < 40 && y >= 20 && y < 60;
            ASSERT_EQ(px[size_t(y) * 100 + size_t(x)], inside ? 0xFFFFFFu : 0u) << x << ", " << y;
        }

    // Columns 90 to 139 are asked for, of which only 90 to 99 exist, and rows 0 to 4. The pixels
    // checked below lie on both sides of those limits.
    viewport = D3DVIEWPORT7{90, 0, 50, 5, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(FillTarget(0xFFFF0000), D3D_OK);
    device->EndScene();
    px = Pixels();
    EXPECT_EQ(px[0 * 100 + 90], 0xFF0000u);
    EXPECT_EQ(px[4 * 100 + 99], 0xFF0000u);
    EXPECT_EQ(px[5 * 100 + 95], 0u);
    EXPECT_EQ(px[0 * 100 + 89], 0u);
    EXPECT_EQ(px[30 * 100 + 20], 0xFFFFFFu);  // the earlier clear stays

    D3DVIEWPORT7 read{};
    ASSERT_EQ(device->GetViewport(&read), D3D_OK);
    // The viewport reads back as it was set, with width 50 and not the 10 columns that fit on the
    // target.
    EXPECT_EQ(read.dwX, 90u);
    EXPECT_EQ(read.dwWidth, 50u);
}

TEST_F(D3DTest, LineStripShadesItsVertexColours)
{
    // Red to blue along a row, then on down a column; with additive
    // blending the joint shows that it is lit once.
    D3DTLVERTEX v[3] = {{0, 5, 0, 1, 0xFFFF0000, 0, 0, 0}, {10, 5, 0, 1, 0xFF0000FF, 0, 0, 0},
                        {10, 15, 0, 1, 0xFF000000, 0, 0, 0}};
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_LINESTRIP, D3DFVF_TLVERTEX, v, 3, 0), D3D_OK);
    device->EndScene();
    const std::vector<uint32_t> px = Pixels();
    EXPECT_EQ(px[5 * 100 + 0], 0xFF0000u);
    // Pixel 5 is halfway along the ten steps from red to blue, so each of the two channels is near
    // 0x80.
    EXPECT_LE(Distance(px[5 * 100 + 5], 0x800080), 12) << std::hex << px[5 * 100 + 5];
    EXPECT_EQ(px[5 * 100 + 10], 0x0000FFu);  // once, not twice
    // Halfway down the column the blue has faded towards black to about 0x80.
    EXPECT_LE(Distance(px[10 * 100 + 10], 0x000080), 12) << std::hex << px[10 * 100 + 10];
    EXPECT_EQ(px[15 * 100 + 10], 0u);
    EXPECT_EQ(px[4 * 100 + 5], 0u);
    EXPECT_EQ(px[5 * 100 + 11], 0u);

    // A far end is clipped, not walked.
    D3DTLVERTEX far[2] = {{0, 50, 0, 1, 0xFF00FF00, 0, 0, 0}, {1.0e7f, 50, 0, 1, 0xFF000000, 0, 0, 0}};
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_LINESTRIP, D3DFVF_TLVERTEX, far, 2, 0), D3D_OK);
    device->EndScene();
    EXPECT_EQ(Pixels()[50 * 100 + 0], 0x00FF00u);
}

TEST_F(D3DTest, StatesTheDeviceCannotHonourAreRefused)
{
    // What the engine sets is honoured.
    struct Setting {
        // Chooses between SetRenderState and SetTextureStageState; stage has no effect when this
        // is true.
        bool render;
        DWORD stage;
        DWORD type;
        DWORD value;
    };
    const Setting honoured[] = {
        {true, 0, D3DRENDERSTATE_ALPHABLENDENABLE, 1}, {true, 0, D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA},
        {true, 0, D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA}, {true, 0, D3DRENDERSTATE_LIGHTING, 0},
        {true, 0, D3DRENDERSTATE_DITHERENABLE, 0}, {true, 0, D3DRENDERSTATE_SPECULARENABLE, 0},
        {true, 0, D3DRENDERSTATE_ZWRITEENABLE, 0}, {true, 0, D3DRENDERSTATE_ZENABLE, 0},
        {true, 0, D3DRENDERSTATE_CULLMODE, D3DCULL_NONE}, {false, 0, D3DTSS_MINFILTER, D3DTFN_LINEAR},
        {false, 0, D3DTSS_MAGFILTER, D3DTFG_LINEAR}, {false, 0, D3DTSS_MIPFILTER, D3DTFP_POINT},
        {false, 0, D3DTSS_ALPHAOP, D3DTOP_MODULATE}, {false, 0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP},
        {false, 0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP}, {false, 1, D3DTSS_COLOROP, D3DTOP_DISABLE},
    };
    // This list runs before the refused one, so its values are what the refusals must leave in
    // place. D3DRENDERSTATE_SRCBLEND, for example, still has to be D3DBLEND_SRCALPHA after
    // D3DBLEND_SRCALPHASAT is turned down.
    for (const Setting& s : honoured) {
        const HRESULT result =
            s.render ? device->SetRenderState(D3DRENDERSTATETYPE(s.type), s.value)
                     : device->SetTextureStageState(s.stage, D3DTEXTURESTAGESTATETYPE(s.type), s.value);
        EXPECT_EQ(result, D3D_OK) << s.type << " = " << s.value;
    }
    // What it cannot do is refused and not kept.
    const Setting refused[] = {
        {true, 0, D3DRENDERSTATE_SPECULARENABLE, 1},  {true, 0, D3DRENDERSTATE_ZENABLE, 1},
        {true, 0, D3DRENDERSTATE_CULLMODE, D3DCULL_CCW}, {true, 0, D3DRENDERSTATE_FOGENABLE, 1},
        {true, 0, D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHASAT}, {true, 0, D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT},
        {true, 0, 200, 1},
        {false, 0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}, {false, 0, D3DTSS_COLOROP, D3DTOP_SELECTARG2},
        {false, 0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP}, {false, 0, D3DTSS_ADDRESS, D3DTADDRESS_MIRROR},
        {false, 1, D3DTSS_COLOROP, D3DTOP_MODULATE},
    };
    for (const Setting& s : refused) {
        // The getters' results are not checked, and state 200 may have no value to give. Both
        // variables start at 0, so they compare equal even if nothing is written.
        DWORD before = 0, after = 0;
        if (s.render) {
            device->GetRenderState(D3DRENDERSTATETYPE(s.type), &before);
            EXPECT_EQ(device->SetRenderState(D3DRENDERSTATETYPE(s.type), s.value), DDERR_UNSUPPORTED) << s.type;
            device->GetRenderState(D3DRENDERSTATETYPE(s.type), &after);
        } else {
            device->GetTextureStageState(s.stage, D3DTEXTURESTAGESTATETYPE(s.type), &before);
            EXPECT_EQ(device->SetTextureStageState(s.stage, D3DTEXTURESTAGESTATETYPE(s.type), s.value),
                      DDERR_UNSUPPORTED)
                << s.type;
            device->GetTextureStageState(s.stage, D3DTEXTURESTAGESTATETYPE(s.type), &after);
        }
        EXPECT_EQ(after, before) << s.type;
    }
    // The device starts where it draws: modulated alpha, clamped addresses.
    DWORD value = 0;
    device->GetTextureStageState(0, D3DTSS_ALPHAOP, &value);
    EXPECT_EQ(value, DWORD(D3DTOP_MODULATE));
    device->GetTextureStageState(0, D3DTSS_ADDRESSV, &value);
    EXPECT_EQ(value, DWORD(D3DTADDRESS_CLAMP));
}

TEST_F(D3DTest, ABlendTheRendererCannotDrawIsRefused)
{
    // The device's own renderer is SDL's software renderer, which takes no
    // composed blend modes.
    SDL_Surface* probe = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = probe ? SDL_CreateSoftwareRenderer(probe) : nullptr;
    ASSERT_NE(renderer, nullptr);
    // Source times destination colour plus nothing is the same product that D3DBLEND_DESTCOLOR
    // with D3DBLEND_ZERO asks of the device below.
    const SDL_BlendMode composed =
        SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_DST_COLOR, SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD,
                                   SDL_BLENDFACTOR_DST_COLOR, SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD);
    const bool takesComposed = SDL_SetRenderDrawBlendMode(renderer, composed) == 0;
    // The renderer draws on the probe surface, so it has to go before the surface does.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(probe);
    // The refusal expected below rests on this limit of SDL, so where the limit is absent the test
    // is skipped and not failed.
    if (takesComposed)
        GTEST_SKIP() << "this SDL's software renderer takes composed blend modes";

    ASSERT_EQ(device->BeginScene(), D3D_OK);
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_DESTCOLOR);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO);
    EXPECT_EQ(FillTarget(0xFFFF0000), DDERR_UNSUPPORTED);
    // (ONE, ONE) adds exactly only over an opaque source.
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    // SDL's additive mode multiplies the source by its alpha first, so 0x40 at alpha 0x80 would
    // add only about 0x20. At alpha 0xFF the two sums agree, and the next draws are accepted.
    EXPECT_EQ(FillTarget(0x80404040), DDERR_UNSUPPORTED);
    EXPECT_EQ(FillTarget(0xFF404040), D3D_OK);
    EXPECT_EQ(FillTarget(0xFF404040), D3D_OK);
    device->EndScene();
    // Two accepted draws of 0x40 over black make exactly 0x80 in each channel, so the refused
    // draws cannot have added anything.
    EXPECT_EQ(Pixels()[50 * 100 + 50], 0x808080u);
}

TEST_F(D3DTest, TextureCoordinatesOutsideTheTextureAreRefused)
{
    // SDL draws coordinates within 0 to 1 only: a rounding error past the
    // edge is held to it, anything further answers the failure instead of
    // drawing nothing.
    IDirectDrawSurface7* texture = Surface(64, 64, DDSCAPS_TEXTURE, Argb8888());
    ASSERT_NE(texture, nullptr);
    Fill<uint32_t>(texture, 0xFF00FF00);
    const D3DCOLOR white = 0xFFFFFFFF;
    const float slightly = 1.00001f;
    // The coordinates stray from the range by about 0.00001 in both directions, below 0 at the
    // first vertex and above 1 at the others.
    D3DTLVERTEX v[4] = {{-0.5f, -0.5f, 0, 1, white, 0, -0.00001f, 0}, {-0.5f, 10.5f, 0, 1, white, 0, 0, slightly},
                        {9.5f, -0.5f, 0, 1, white, 0, slightly, 0}, {11.5f, 12.5f, 0, 1, white, 0, slightly, 1}};
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0), D3D_OK);
    // One vertex far outside the range is enough to have the whole primitive refused.
    v[3].tu = 3.0f;
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0), DDERR_UNSUPPORTED);
    device->EndScene();
    // The green is from the first draw, which shows that coordinates held to the edge still draw
    // their texture.
    EXPECT_EQ(Pixels()[5 * 100 + 5], 0x00FF00u);
    texture->Release();
}

} // namespace

} // namespace d3d_test
