// The 3D device on an accelerated windowed display over the stand-ins,
// headless: the texture format an image takes, the life of its textures,
// the vertices each drawing operation sends, pixels on the draw surface, and
// what a Direct3D failure leads to.
#include "engine/display/D3DInterface.h"
#include "engine/display/DDInterface.h"
#include "engine/images/MemoryImage.h"
#include "platform/d3d_control.h"
#include "platform/ddraw_control.h"
#include "platform/window.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace d3d_device_test {

using namespace platform;
using Vivra::Color;
using Vivra::D3DInterface;
using Vivra::DDInterface;
using Vivra::IntRect;
using Vivra::MemoryImage;

namespace {

class D3DDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDDrawForTesting();
        // Per-user configuration is sent to the temporary folder, so a test neither reads nor
        // changes the settings of whoever runs it.
        m_env.set("XDG_CONFIG_HOME", m_dir.path());
        SetDesktopForTesting(RECT{0, 0, 1280, 800}, 1280, 800);
        WNDCLASSW windowClass;
        windowClass.lpfnWndProc = &DefWindowProcW;
        windowClass.lpszClassName = u"D3DDeviceTest";
        RegisterClassW(windowClass);
        window = CreateWindowExW(0, u"D3DDeviceTest", u"3D", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr);
        ASSERT_NE(window, nullptr);
        app.width = 640;
        app.height = 480;
        app.registryKey = "VivraTests\\" + app.productName;
        display = std::make_unique<DDInterface>(&app);
        // Acceleration has to be asked for before Init. Start checks that the flag is still set
        // afterwards, so a fallback to software drawing fails the test at once.
        display->is3D = true;
        app.display = display.get();
        Start(D3DConfig{});
    }
    void TearDown() override
    {
        // The application holds a plain pointer to the display, so it is cleared before the
        // display is destroyed.
        app.display = nullptr;
        display.reset();
        ResetWindowsForTesting();
        ResetDDrawForTesting();
    }

    // (Re)starts the display with the device configured so.
    void Start(D3DConfig config)
    {
        // Recording is switched on whatever the caller passed, and the configuration is set before
        // Init so that the new device is created under it. Anything recorded during Init is
        // dropped at the end, so tests count only their own primitives.
        config.recordPrimitives = true;
        SetD3DConfig(config);
        ASSERT_EQ(display->Init(window, true), DDInterface::RESULT_OK) << display->errorText;
        ASSERT_TRUE(display->is3D);
        ClearRecordedPrimitives();
    }

    // Looks the device up on every call, because Start and Cleanup can replace or release it. A
    // reference kept across either of them may dangle.
    D3DInterface& d3d() { return *display->d3d; }

    // Makes an image of one colour, with alpha in the top byte of argb.
    std::unique_ptr<MemoryImage> Picture(int32_t width, int32_t height, uint32_t argb)
    {
        auto image = std::make_unique<MemoryImage>(app);
        std::vector<uint32_t> pixels(size_t(width) * size_t(height), argb);
        image->SetPixels(pixels.data(), width, height, true);
        return image;
    }

    // The draw surface's pixel at (x, y) as 0xRRGGBB (32-bit desktop).
    uint32_t DrawSurfacePixel(int x, int y)
    {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        EXPECT_EQ(display->drawSurface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
        // Starts at zero because a 16-bit pixel fills only two of the four bytes.
        uint32_t v = 0;
        const int bytes = int(desc.ddpfPixelFormat.dwRGBBitCount / 8);
        // The row is found through lPitch, which may be larger than the width in bytes. Copying
        // the bytes avoids assumptions about the pixel's size and alignment.
        std::memcpy(&v, static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * bytes, size_t(bytes));
        display->drawSurface->Unlock(nullptr);
        // For 5-6-5 pixels each channel is stretched to 0 to 255, so a full red of 31 gives 31 *
        // 255 / 31 = 255 and 0xF800 becomes 0xFF0000.
        if (bytes == 2)
            return ((v >> 11) & 0x1F) * 255 / 31 << 16 | ((v >> 5) & 0x3F) * 255 / 63 << 8 | (v & 0x1F) * 255 / 31;
        return v & 0xFFFFFFu;
    }

    // Compares the box around all vertices, so the order in which the device sends them does not
    // matter. A primitive without vertices keeps the starting values of 1e9 and fails.
    static void ExpectCorners(const RecordedPrimitive& p, float left, float top, float right, float bottom)
    {
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (const D3DTLVERTEX& v : p.vertices) {
            minX = std::min(minX, v.sx);
            minY = std::min(minY, v.sy);
            maxX = std::max(maxX, v.sx);
            maxY = std::max(maxY, v.sy);
        }
        EXPECT_FLOAT_EQ(minX, left);
        EXPECT_FLOAT_EQ(minY, top);
        EXPECT_FLOAT_EQ(maxX, right);
        EXPECT_FLOAT_EQ(maxY, bottom);
    }

    // Members are destroyed in reverse order, so the display and the application go while the
    // environment setting and the folder still stand.
    testing_support::TempDir m_dir;
    testing_support::EnvGuard m_env;
    testing_support::Trace trace;
    testing_support::TestApp app{trace};
    HWND window = nullptr;
    std::unique_ptr<DDInterface> display;
};

TEST_F(D3DDeviceTest, FormatAnImageTakes)
{
    const DWORD all = kD3DFormatA8R8G8B8 | kD3DFormatA4R4G4B4 | kD3DFormatR5G6B5;
    enum Kind { Opaque, Translucent, Palette };
    struct Case {
        const char* name;
        DWORD offered;
        bool alphaPalettes;
        Kind kind;
        uint32_t hints;
        // The expected format: 1 is A8R8G8B8, 2 is A4R4G4B4, 4 is R5G6B5 and 8 is a palette
        // texture.
        int32_t format;
    };
    // Opaque images take R5G6B5, then A8R8G8B8, then A4R4G4B4, as far as each is offered. A hint
    // goes before that order but falls away when its format is missing. A palette texture also
    // needs alpha palettes here, since the image is translucent.
    const Case cases[] = {
        {"opaque", all, false, Opaque, 0, 4},
        {"opaque, prefer A8R8G8B8", all, false, Opaque, MemoryImage::HINT_PREFER_A8R8G8B8, 1},
        {"opaque without R5G6B5", kD3DFormatA8R8G8B8 | kD3DFormatA4R4G4B4, false, Opaque, 0, 1},
        {"opaque with only A4R4G4B4", kD3DFormatA4R4G4B4, false, Opaque, 0, 2},
        {"translucent", all, false, Translucent, 0, 1},
        {"prefer A4R4G4B4", all, false, Translucent, MemoryImage::HINT_PREFER_A4R4G4B4, 2},
        {"prefer A4R4G4B4, not offered", kD3DFormatA8R8G8B8, false, Translucent,
         MemoryImage::HINT_PREFER_A4R4G4B4, 1},
        {"palette without alpha palettes", all | kD3DFormatPalette8, false, Palette, 0, 1},
        {"palette with alpha palettes", all | kD3DFormatPalette8, true, Palette, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3DConfig config;
        config.textureFormats = c.offered;
        config.alphaPalettes = c.alphaPalettes;
        // The offered formats are fixed when the device is created, so every case needs a new one.
        Start(config);
        auto image = Picture(20, 10, c.kind == Opaque ? 0xFF204060 : 0x80204060);
        if (c.kind == Palette) {
            // One fully transparent pixel among half-transparent ones gives the palette two
            // entries with different alpha. The change is announced before Palettize reads the
            // pixels.
            image->Pixels()[0] = 0x00000000;
            image->NotifyBitsChanged();
            ASSERT_TRUE(image->Palettize());
        }
        // The hint has to be set before GetTextureData, which is where the format is chosen.
        image->acceleratedHints = c.hints;
        ASSERT_TRUE(d3d().GetTextureData(*image));
        EXPECT_EQ(image->acceleratedData->format, c.format);
        if (c.format == 8) {
            // The palette texture reads back with the image's alpha.
            std::vector<uint32_t> back(200);
            ASSERT_TRUE(d3d().ReadBackTextures(*image, back.data()));
            EXPECT_EQ(back[0], 0u);
            EXPECT_EQ(back[1], 0x80204060u);
        }
    }
}

TEST_F(D3DDeviceTest, TexturesAreRefilledOrRemade)
{
    auto image = Picture(100, 50, 0xFF102030);
    ASSERT_TRUE(d3d().GetTextureData(*image));
    ASSERT_EQ(image->acceleratedData->format, 4);
    EXPECT_EQ(image->acceleratedData->pieces.size(), 1u);
    // Texture sides are rounded up to powers of two: 100 × 50 becomes 128 × 64, at two bytes a
    // pixel for R5G6B5, 16384 bytes in all.
    EXPECT_EQ(image->acceleratedData->textureMemory, 128 * 64 * 2);
    EXPECT_EQ(d3d().images.count(image.get()), 1u);
    // Counts taken after the first upload. More surfaces mean that textures were remade, more
    // locks alone that existing ones were refilled.
    const int made = DDrawCallCount("CreateSurface");
    const int locks = DDrawCallCount("Lock");

    // Same data: nothing happens.
    ASSERT_TRUE(d3d().GetTextureData(*image));
    EXPECT_EQ(DDrawCallCount("Lock"), locks);

    // A change: refilled in place; stale data reads back nothing until then.
    image->Pixels()[0] = 0xFFF80000;
    // Marks the textures as stale; the upload itself waits for the next GetTextureData.
    image->NotifyBitsChanged();
    std::vector<uint32_t> back(100 * 50);
    EXPECT_FALSE(d3d().TexturesCurrent(*image));
    // A stale texture must not be read back, or the old pixels would overwrite the change just
    // made.
    EXPECT_FALSE(d3d().ReadBackTextures(*image, back.data()));
    ASSERT_TRUE(d3d().GetTextureData(*image));
    EXPECT_EQ(DDrawCallCount("CreateSurface"), made);
    EXPECT_GT(DDrawCallCount("Lock"), locks);
    ASSERT_TRUE(d3d().ReadBackTextures(*image, back.data()));
    // Both colours survive R5G6B5 exactly because the bits it drops are zero: 0xF8 is 31 * 8 and
    // 0x20 is 8 * 4.
    EXPECT_EQ(back[0], 0xFFF80000u);
    EXPECT_EQ(back[1], 0xFF102030u);

    // Another format (the hint) and another size: new textures.
    image->acceleratedHints = MemoryImage::HINT_PREFER_A8R8G8B8;
    ASSERT_TRUE(d3d().GetTextureData(*image));
    EXPECT_EQ(image->acceleratedData->format, 1);
    // The image still fits one piece, so the new format costs one new surface.
    EXPECT_EQ(DDrawCallCount("CreateSurface"), made + 1);
    std::vector<uint32_t> wide(300 * 50, 0xFF000000);
    image->SetPixels(wide.data(), 300, 50, true);
    ASSERT_TRUE(d3d().GetTextureData(*image));
    // The 300 columns split into 256 and a rest of 44, which is rounded up to 64. That adds two
    // surfaces to the one made for the format change.
    EXPECT_EQ(DDrawCallCount("CreateSurface"), made + 3);  // 256 and 64 wide

    // A texture that cannot be made leaves no usable data; the next draw
    // tries again.
    image->acceleratedHints = 0;
    // Removing the hint changes the wanted format back to R5G6B5, so a new surface is needed and
    // the failure is met. It applies to one call, which lets the second attempt succeed.
    FailDDrawCall("CreateSurface", DDERR_OUTOFVIDEOMEMORY);
    EXPECT_FALSE(d3d().GetTextureData(*image));
    EXPECT_TRUE(d3d().GetTextureData(*image));

    // Releasing the device drops every image's data.
    display->Cleanup();
    EXPECT_EQ(image->acceleratedData, nullptr);
    EXPECT_TRUE(d3d().images.empty());
}

TEST_F(D3DDeviceTest, PurgedImagesGiveTheirPixelsBack)
{
    struct Case {
        const char* name;
        uint32_t hints;
        uint32_t pixel;
        uint32_t back;
    };
    // The colours lose nothing in their formats: 0x80405060 has zero low nibbles for A4R4G4B4, and
    // 0x40, 0x50 and 0x60 are multiples of 8 for R5G6B5.
    const Case cases[] = {
        {"A8R8G8B8", 0, 0x80405060, 0x80405060},
        // Alpha survives A4R4G4B4: the textures are the only copy.
        {"A4R4G4B4", MemoryImage::HINT_PREFER_A4R4G4B4, 0x80405060, 0x80405060},
        {"R5G6B5", 0, 0xFF405060, 0xFF405060},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = Picture(70, 70, c.pixel);
        image->acceleratedHints = c.hints;
        image->PurgeSoftwarePixels();  // wished for; nothing holds the picture yet
        // The pixels must stay until a texture holds them, as they are still the only copy.
        ASSERT_TRUE(image->pixels);
        ASSERT_TRUE(d3d().GetTextureData(*image));
        // The purge asked for earlier takes effect once the upload has succeeded.
        EXPECT_FALSE(image->pixels);
        // Pixels() has to fetch the picture back from the textures, since the software copy is
        // gone. The first and last pixels are checked, so both ends of the image must be restored.
        const uint32_t* pixels = image->Pixels();
        EXPECT_EQ(pixels[0], c.back);
        EXPECT_EQ(pixels[70 * 70 - 1], c.back);
        // Destroying the image drops its textures from the device.
        MemoryImage* raw = image.get();
        image.reset();
        // The old address serves only as a key to look up; the object behind it no longer exists.
        EXPECT_EQ(d3d().images.count(raw), 0u);
    }
}

TEST_F(D3DDeviceTest, VerticesOfTheDrawingOperations)
{
    d3d().DrawLine(10, 10, 20, 10, Color(255, 255, 255), 0);
    d3d().FillRect(IntRect(0, 0, 4, 4), Color(255, 0, 0), 0);
    std::vector<RecordedPrimitive> drawn = RecordedPrimitives();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].type, D3DPT_LINESTRIP);
    ASSERT_EQ(drawn[0].vertices.size(), 3u);
    // The strip ends half a pixel beyond the integer end point (20, 10) on both axes, and it has
    // three vertices rather than two.
    EXPECT_FLOAT_EQ(drawn[0].vertices[2].sx, 20.5f);
    EXPECT_FLOAT_EQ(drawn[0].vertices[2].sy, 10.5f);
    EXPECT_EQ(drawn[1].type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(drawn[1].vertices[0].color, 0xFFFF0000u);
    // Direct3D puts pixel centres at whole coordinates for such vertices. Moving the rectangle by
    // -0.5 makes it cover pixels 0 to 3 exactly, with no doubt at the edges.
    ExpectCorners(drawn[1], -0.5f, -0.5f, 3.5f, 3.5f);
    EXPECT_TRUE(drawn[1].alphaBlend);
    EXPECT_EQ(drawn[1].sourceBlend, DWORD(D3DBLEND_SRCALPHA));

    // Blits through the identity, centred and not.
    auto image = Picture(100, 50, 0xFF00FF00);
    const Vivra::Matrix3x3 identity;
    ClearRecordedPrimitives();
    d3d().BlitTransformed(*image, nullptr, Color(255, 255, 255), 0, IntRect(0, 0, 100, 50), identity, false, 200, 100,
                          true);
    d3d().BlitTransformed(*image, nullptr, Color(255, 255, 255), 1, IntRect(0, 0, 100, 50), identity, false, 200, 100,
                          false);
    drawn = RecordedPrimitives();
    ASSERT_EQ(drawn.size(), 2u);
    // Centred, the 100 × 50 image reaches 50 and 25 to each side of (200, 100), with no half-pixel
    // shift. Not centred, (200, 100) is the top-left corner and the shift of -0.5 applies.
    ExpectCorners(drawn[0], 150, 75, 250, 125);
    ExpectCorners(drawn[1], 199.5f, 99.5f, 299.5f, 149.5f);
    // Draw mode 1 adds to what is there: the destination keeps its full weight.
    EXPECT_EQ(drawn[1].destinationBlend, DWORD(D3DBLEND_ONE));
    // The image fills 100 of the texture's 128 columns, so its right edge lies at 0.78125 rather
    // than 1.
    EXPECT_FLOAT_EQ(drawn[0].vertices[3].tu, 100.0f / 128.0f);

    // Inside the clip: a plain quad; a corner on its right edge: clipped.
    ClearRecordedPrimitives();
    // Drawn at x = 200.5, the quad runs from 200 to 300 after the half-pixel shift. A clip ending
    // at 301 contains it, while one ending at 300 has the corner on its edge, which already counts
    // as needing to be clipped.
    const IntRect roomy(0, 0, 301, 200), tight(0, 0, 300, 200);
    d3d().BlitTransformed(*image, &roomy, Color(255, 255, 255), 0, IntRect(0, 0, 100, 50), identity, false, 200.5f,
                          100, false);
    d3d().BlitTransformed(*image, &tight, Color(255, 255, 255), 0, IntRect(0, 0, 100, 50), identity, false, 200.5f,
                          100, false);
    drawn = RecordedPrimitives();
    ASSERT_EQ(drawn.size(), 2u);
    // The primitive type shows which path was taken: an untouched quad is sent as a strip, a
    // clipped one as a fan.
    EXPECT_EQ(drawn[0].type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(drawn[1].type, D3DPT_TRIANGLEFAN);

    // A polygon of 150 points goes out whole.
    std::vector<Vivra::PolygonPoint> points;
    for (int i = 0; i < 150; ++i)
        points.push_back({i, i % 2 ? 100 : 0});
    ClearRecordedPrimitives();
    // The offset (5, 6) is added to each point without a half-pixel shift: the last point, (149,
    // 100), becomes (154, 106).
    d3d().FillPolygon(points.data(), 150, nullptr, Color(1, 2, 3), 0, 5, 6);
    // Two points enclose no area, so this call must add no primitive to the one above.
    d3d().FillPolygon(points.data(), 2, nullptr, Color(1, 2, 3), 0, 0, 0);
    drawn = RecordedPrimitives();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].type, D3DPT_TRIANGLEFAN);
    ASSERT_EQ(drawn[0].vertices.size(), 150u);
    EXPECT_FLOAT_EQ(drawn[0].vertices[149].sx, 154.0f);
    EXPECT_FLOAT_EQ(drawn[0].vertices[149].sy, 106.0f);
}

TEST_F(D3DDeviceTest, TexturedTriangles)
{
    // 250 triangles on one piece: batches of 100.
    auto small = Picture(64, 64, 0xFFFFFFFF);
    // Three vertices for each of the 250 triangles. Their colour of 0 means that they bring none
    // of their own.
    std::vector<Vivra::TriVertex> triangles(750, Vivra::TriVertex{1, 2, 0.5f, 0.5f, 0});
    ClearRecordedPrimitives();
    d3d().DrawTexturedTriangles(triangles.data(), 250, Color(10, 20, 30, 40), 0, *small, 0, 0, false);
    std::vector<RecordedPrimitive> drawn = RecordedPrimitives();
    ASSERT_EQ(drawn.size(), 3u);
    // A full batch holds 100 triangles, 300 vertices; the last one carries the remaining 50.
    EXPECT_EQ(drawn[0].vertices.size(), 300u);
    EXPECT_EQ(drawn[1].vertices.size(), 300u);
    EXPECT_EQ(drawn[2].vertices.size(), 150u);
    EXPECT_EQ(drawn[0].type, D3DPT_TRIANGLELIST);
    // Alpha comes first: 40, 10, 20 and 30 are 0x28, 0x0A, 0x14 and 0x1E.
    EXPECT_EQ(drawn[0].vertices[0].color, 0x280A141Eu);  // 0 takes the operation's colour

    // Across the 512 + 128 seam of a 640 × 480 image: two parts, two textures.
    auto screen = Picture(640, 480, 0xFFFFFFFF);
    // At 640 pixels wide, u = 0.7 is column 448 and u = 0.9 is column 576, on either side of the
    // seam at 512. The rows, 48 to 144, stay within one piece.
    const Vivra::TriVertex crossing[3] = {
        {0, 0, 0.7f, 0.1f, 0xFFFFFFFF}, {50, 0, 0.9f, 0.1f, 0xFFFFFFFF}, {0, 50, 0.7f, 0.3f, 0xFFFFFFFF}};
    ClearRecordedPrimitives();
    d3d().DrawTexturedTriangles(crossing, 1, Color(255, 255, 255), 0, *screen, 0, 0, true);
    drawn = RecordedPrimitives();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].type, D3DPT_TRIANGLEFAN);
    EXPECT_NE(drawn[0].texture, drawn[1].texture);
    EXPECT_EQ(drawn[0].texture, screen->acceleratedData->pieces[0].texture);
    EXPECT_EQ(drawn[1].texture, screen->acceleratedData->pieces[1].texture);
    for (const RecordedPrimitive& p : drawn)
        for (const D3DTLVERTEX& v : p.vertices) {
            // Each part must use coordinates of its own texture; values left over from the whole
            // image would reach past its edge.
            EXPECT_GE(v.tu, 0.0f);
            EXPECT_LE(v.tu, 1.0f);
        }
    // The seam itself, u = 0.8 of the image, is x = 25 in both parts.
    float seamLeft = 0, seamRight = 1e9f;
    // The seam at u = 512 / 640 = 0.8 is halfway from 0.7 to 0.9, hence x = 25 of 50. The left
    // part's largest x and the right part's smallest must meet there, or the picture would show a
    // gap or an overlap.
    for (const D3DTLVERTEX& v : drawn[0].vertices)
        seamLeft = std::max(seamLeft, v.sx);
    for (const D3DTLVERTEX& v : drawn[1].vertices)
        seamRight = std::min(seamRight, v.sx);
    EXPECT_NEAR(seamLeft, 25.0f, 1e-3f);
    EXPECT_NEAR(seamRight, 25.0f, 1e-3f);
}

TEST_F(D3DDeviceTest, PixelsOnTheDrawSurface)
{
    d3d().FillRect(IntRect(0, 0, 4, 4), Color(255, 0, 0), 0);
    ASSERT_TRUE(display->Redraw(nullptr));
    // Looks two pixels beyond the rectangle on the right and below, so one drawn too large is
    // noticed as well.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(DrawSurfacePixel(x, y), (x < 4 && y < 4) ? 0xFF0000u : 0u) << x << ", " << y;

    // An image blitted through its textures, blended over what is there.
    auto image = Picture(8, 8, 0x800000FF);
    auto& data = d3d();
    ASSERT_TRUE(data.GetTextureData(*image));
    // The test calls Blit on the texture data itself, so it first makes the textures current,
    // opens the scene and chooses the blending.
    ASSERT_TRUE(data.PrepareScene());
    data.SetBlendForDrawMode(0);
    image->acceleratedData->Blit(data, 0, 0, IntRect(0, 0, 8, 8), Color(255, 255, 255));
    ASSERT_TRUE(display->Redraw(nullptr));
    const uint32_t mixed = DrawSurfacePixel(1, 1);
    // Alpha 0x80 is 128 of 255, which leaves 127 of the red beneath and adds 128 of blue. The
    // tolerance of 2 allows for rounding.
    EXPECT_NEAR(int(mixed >> 16), 127, 2);
    EXPECT_NEAR(int(mixed & 0xFF), 128, 2);
    // Outside the red rectangle the image lies over black, and the blue is the same.
    EXPECT_NEAR(int(DrawSurfacePixel(6, 6) & 0xFF), 128, 2);
}

TEST_F(D3DDeviceTest, FailureTurnsAccelerationOff)
{
    // The failure is armed before drawing, so the rectangle below runs into it.
    FailDDrawCall("DrawPrimitive", DDERR_SURFACELOST);
    d3d().FillRect(IntRect(0, 0, 4, 4), Color(255, 0, 0), 0);
    // The text names the failed call, the operation in brackets and the error code.
    EXPECT_EQ(D3DInterface::ErrorText(), "DrawPrimitive (Rect): DDERR_SURFACELOST");
    DWORD type = 0;
    uint8_t text[128] = {};
    DWORD length = sizeof text;
    // The same text is kept in the registry. On entry length is the buffer's size, on return the
    // length of the value, so the string is built from it and not from a terminator.
    ASSERT_TRUE(app.RegistryRead("Test3D\\RuntimeError", &type, text, &length));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text), length), "DrawPrimitive (Rect): DDERR_SURFACELOST");
    // Drawing goes on; the next present fails and leaves accelerated mode.
    d3d().FillRect(IntRect(0, 0, 4, 4), Color(255, 0, 0), 0);
    EXPECT_FALSE(display->Redraw(nullptr));
    EXPECT_FALSE(display->is3D);

    // Minimised: nothing is drawn at all.
    display->is3D = true;
    // The failed present cleared is3D, so it is set again before this restart, which needs it.
    // Start also empties the record, so anything found below comes from the FillRect that follows.
    Start(D3DConfig{});
    app.minimizeSeen = true;
    d3d().FillRect(IntRect(0, 0, 4, 4), Color(255, 0, 0), 0);
    EXPECT_TRUE(RecordedPrimitives().empty());
    app.minimizeSeen = false;

    // A refused render target is the 3D trouble the application asks about.
    d3d().EndScene();
    // The scene was ended first, so that PrepareScene has to begin a new one and set the render
    // target again.
    FailDDrawCall("SetRenderTarget", DDERR_SURFACELOST);
    EXPECT_FALSE(d3d().PrepareScene());
    // The flag belongs to the class, not to one display. It follows the latest attempt: the
    // failure sets it and the next successful PrepareScene clears it.
    EXPECT_TRUE(DDInterface::threeDTrouble.load());
    EXPECT_TRUE(d3d().PrepareScene());
    EXPECT_FALSE(DDInterface::threeDTrouble.load());
}

} // namespace

} // namespace d3d_device_test
