// The surface image's life cycle over the DirectDraw stand-in: the uploads
// and the colour-key search in four layouts with a padded pitch, counted
// locking, the read-back, surviving the cache sweeps, and failures that
// must leave the picture in its pixels.
#include "dd_image_support.h"

#include <memory>

namespace dd_image_test {
namespace {

using Vivra::DDImage;

// 2 × 2 pictures, row by row.
const uint32_t kOpaquePixels[4] = {0xFF123456, 0xFFFFFFFF, 0xFF000000, 0xFF00FF00};
const uint32_t kBlackKey[4] = {0x00000000, 0xFF123456, 0x00FFFFFF, 0xFFFFFFFF};
const uint32_t kWhiteKey[4] = {0x00FFFFFF, 0xFFFFFFFF, 0xFF000000, 0x00000000};
const uint32_t kTranslucentPixels[4] = {0xFF123456, 0x80FFFFFF, 0xFF000000, 0xFF00FF00};

struct Golden {
    Layout layout;
    // Native 0xFF123456, white, black, 0xFF00FF00 (green).
    uint32_t c123456, white, green;
};

// By hand: 5-6-5 takes r >> 3 << 11 | g >> 2 << 5 | b >> 3 (0x12 → 2,
// 0x34 → 13, 0x56 → 10); 5-5-5 takes g >> 3 (0x34 → 6).
const Golden kGoldens[] = {
    {k565, 0x11AA, 0xFFFF, 0x07E0},
    {k555, 0x08CA, 0x7FFF, 0x03E0},
    {k888, 0x123456, 0xFFFFFF, 0x00FF00},
    {kBGR, 0x563412, 0xFFFFFF, 0x00FF00},
};

TEST_F(SurfaceImageTest, UploadsAndColourKeysInEveryLayout)
{
    for (const Golden& g : kGoldens) {
        SCOPED_TRACE(g.layout.name);
        Start(g.layout);
        const uint32_t rowBytes = 2 * (g.layout.bits / 8);

        {  // Translucent: never a surface, and the pixels stay the picture.
            DDImage image(display);
            image.SetPixels(kTranslucentPixels, 2, 2, true);
            EXPECT_FALSE(image.CreateSurface());
            EXPECT_FALSE(image.CreateSurface());
            EXPECT_EQ(image.surface, nullptr);
            EXPECT_EQ(PixelsOf(image), std::vector<uint32_t>(kTranslucentPixels, kTranslucentPixels + 4));
        }
        {  // Opaque: no key.
            DDImage image(display);
            image.SetPixels(kOpaquePixels, 2, 2, true);
            ASSERT_TRUE(image.CreateSurface());
            ASSERT_TRUE(image.LockSurface());
            EXPECT_EQ(uint32_t(image.lockedDesc.lPitch), ((rowBytes + 3) & ~3u) + 12);
            image.UnlockSurface();
            bool clean = false;
            EXPECT_EQ(SurfaceValues(image, &clean), (std::vector<uint32_t>{g.c123456, g.white, 0, g.green}));
            EXPECT_TRUE(clean);
            EXPECT_FALSE(image.HasColorKey());
            DDCOLORKEY key{};
            EXPECT_EQ(image.surface->GetColorKey(DDCKEY_SRCBLT, &key), DDERR_NOCOLORKEY);
        }
        {  // The first transparent pixel is black, no opaque black: key 0.
            DDImage image(display);
            image.SetPixels(kBlackKey, 2, 2, true);
            ASSERT_TRUE(image.CreateSurface());
            bool clean = false;
            EXPECT_EQ(SurfaceValues(image, &clean), (std::vector<uint32_t>{0, g.c123456, 0, g.white}));
            EXPECT_TRUE(clean);
            ASSERT_TRUE(image.HasColorKey());
            EXPECT_EQ(image.ColorKey(), 0u);
            DDCOLORKEY key{1, 1};
            ASSERT_EQ(image.surface->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
            EXPECT_EQ(key.dwColorSpaceLowValue, 0u);
            EXPECT_EQ(key.dwColorSpaceHighValue, 0u);
        }
        {  // The first transparent pixel is white and an opaque white exists:
           // white and black are taken, so the key is 1.
            DDImage image(display);
            image.SetPixels(kWhiteKey, 2, 2, true);
            ASSERT_TRUE(image.CreateSurface());
            EXPECT_EQ(SurfaceValues(image), (std::vector<uint32_t>{1, g.white, 0, 1}));
            EXPECT_EQ(image.ColorKey(), 1u);
        }
    }
}

TEST_F(SurfaceImageTest, CountedLockingAndTheAcceleratedTarget)
{
    Start(k565);
    DDImage image(display);
    image.SetPixels(kOpaquePixels, 2, 2, true);
    const int locks = DDrawCallCount("Lock");
    const int unlocks = DDrawCallCount("Unlock");
    ASSERT_TRUE(image.LockSurface());  // makes the surface: one lock and unlock of its own
    ASSERT_TRUE(image.LockSurface());
    EXPECT_TRUE(image.UnlockSurface());
    EXPECT_EQ(image.lockCount, 1);
    EXPECT_EQ(DDrawCallCount("Lock") - locks, 2);
    EXPECT_EQ(DDrawCallCount("Unlock") - unlocks, 1);
    EXPECT_TRUE(image.UnlockSurface());
    EXPECT_EQ(DDrawCallCount("Unlock") - unlocks, 2);
    // An extra unlock is refused and changes nothing.
    EXPECT_FALSE(image.UnlockSurface());
    EXPECT_EQ(image.lockCount, 0);
    EXPECT_EQ(DDrawCallCount("Unlock") - unlocks, 2);

    // The display's draw surface on an accelerated display: no lock.
    display->is3D = true;
    DDImage target(display);
    target.AdoptSurface(display->drawSurface);
    EXPECT_TRUE(target.IsAcceleratedTarget());
    EXPECT_FALSE(target.LockSurface());
    EXPECT_FALSE(target.UnlockSurface());
    EXPECT_EQ(target.lockCount, 0);
    EXPECT_FALSE(image.IsAcceleratedTarget());
    display->is3D = false;
}

TEST_F(SurfaceImageTest, ReadBackWidensEachChannel)
{
    Start(k565);
    DDImage image(display);
    const uint32_t white[1] = {0xFFFFFFFF};
    image.SetPixels(white, 1, 1, true);
    ASSERT_TRUE(image.CreateSurface());
    EXPECT_EQ(SurfaceValues(image), std::vector<uint32_t>{0xFFFF});
    image.DropSoftwareCopies();
    ASSERT_EQ(image.pixels, nullptr);
    EXPECT_EQ(PixelsOf(image), std::vector<uint32_t>{0xFFF8FCF8});  // (255, 248, 252, 248)
    EXPECT_EQ(image.lockCount, 0);
}

// A sprite kept only in its surface comes back through the sweeps with its
// transparent pixels transparent and its colours at the layout's precision.
TEST_F(SurfaceImageTest, SurfaceOnlySpriteSurvivesTheSweeps)
{
    struct Case {
        Layout layout;
        uint32_t visible;  // 0xFF123456 read back
        uint32_t white;
    };
    const Case cases[] = {{k565, 0xFF103450, 0xFFF8FCF8}, {k888, 0xFF123456, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout.name);
        Start(c.layout);
        DDImage sprite(display);
        sprite.SetPixels(kBlackKey, 2, 2, true);
        ASSERT_TRUE(sprite.CreateSurface());
        sprite.PurgeSoftwarePixels();
        ASSERT_EQ(sprite.pixels, nullptr);
        ASSERT_NE(sprite.surface, nullptr);
        const std::vector<uint32_t> expected{0, c.visible, 0, c.white};

        sprite.DropNativeData();  // the picture goes back to pixels
        EXPECT_EQ(sprite.surface, nullptr);
        EXPECT_EQ(PixelsOf(sprite), expected);
        sprite.DeleteSurface();
        sprite.Restore();  // purged again: the surface alone holds it
        ASSERT_NE(sprite.surface, nullptr);
        EXPECT_EQ(sprite.pixels, nullptr);
        EXPECT_TRUE(sprite.hasTransparent);
        EXPECT_EQ(PixelsOf(sprite), expected);
        sprite.DeleteSurface();
        EXPECT_EQ(sprite.surface, nullptr);
        EXPECT_EQ(PixelsOf(sprite), expected);
    }
}

TEST_F(SurfaceImageTest, VideoMemoryAndChangesReleaseTheSurface)
{
    Start(k888);
    DDImage image(display);
    image.SetPixels(kOpaquePixels, 2, 2, true);
    ASSERT_TRUE(image.CreateSurface());
    IDirectDrawSurface* first = image.surface;
    image.SetInVideoMemory(false);  // unchanged: nothing happens
    EXPECT_EQ(image.surface, first);

    image.DropSoftwareCopies();
    image.SetInVideoMemory(true);  // the picture is secured, the surface goes
    EXPECT_EQ(image.surface, nullptr);
    EXPECT_EQ(PixelsOf(image), std::vector<uint32_t>(kOpaquePixels, kOpaquePixels + 4));
    ASSERT_TRUE(image.CreateSurface());
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    ASSERT_EQ(image.surface->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_NE(desc.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY, 0u);

    // A change in software: the surface goes without a read-back, and the
    // next one is built from the new pixels.
    image.pixels[0] = 0xFF000000;
    image.NotifyBitsChanged();
    EXPECT_EQ(image.surface, nullptr);
    ASSERT_TRUE(image.CreateSurface());
    EXPECT_EQ(SurfaceValues(image)[0], 0u);
}

TEST_F(SurfaceImageTest, CopyReadsTheSurfaceWithoutTouchingTheSource)
{
    Start(k565);
    DDImage sprite(display);
    sprite.SetPixels(kBlackKey, 2, 2, true);
    ASSERT_TRUE(sprite.CreateSurface());
    sprite.DropSoftwareCopies();
    Vivra::MemoryImage copy(sprite);
    EXPECT_EQ(PixelsOf(copy), (std::vector<uint32_t>{0, 0xFF103450, 0, 0xFFF8FCF8}));
    EXPECT_EQ(sprite.pixels, nullptr);
    EXPECT_EQ(sprite.lockCount, 0);
    EXPECT_NE(sprite.surface, nullptr);
}

// Every way the surface can fail leaves no surface behind and the pixels
// as they were.
TEST_F(SurfaceImageTest, FailedCreationKeepsThePicture)
{
    // 256 × 256 pixels using every 5-6-5 value; the hint claims transparent
    // pixels, so a key is needed and none is left.
    std::vector<uint32_t> every(65536);
    for (uint32_t v = 0; v < 65536; ++v)
        every[v] = 0xFF000000u | (((v >> 11) << 3) << 16) | ((((v >> 5) & 63) << 2) << 8) | ((v & 31) << 3);

    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool everyValue;
    };
    const Case cases[] = {
        {"creation fails", [] { FailDDrawCall("CreateSurface", DDERR_OUTOFMEMORY); }, false},
        {"lock fails", [] { FailDDrawCall("Lock", DDERR_SURFACEBUSY); }, false},
        {"null pointer", [] { LockAnswersNullPointer(); }, false},
        {"colour key refused", [] { FailDDrawCall("SetColorKey", DDERR_UNSUPPORTED); }, false},
        {"24-bit surface",
         [] {
             DDrawConfig c = GetDDrawConfig();
             c.offscreenBitCount = 24;
             SetDDrawConfig(c);
         },
         false},
        {"every value used", [] {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(k565);
        DDImage image(display);
        if (c.everyValue) {
            image.SetPixels(every.data(), 256, 256, true);
            image.SetTransparencyHints(true, false);
        } else {
            image.SetPixels(kBlackKey, 2, 2, true);
        }
        const std::vector<uint32_t> before = PixelsOf(image);
        c.arrange();
        EXPECT_FALSE(image.CreateSurface());
        EXPECT_EQ(image.surface, nullptr);
        EXPECT_EQ(image.lockCount, 0);
        EXPECT_EQ(PixelsOf(image), before);
    }
}

TEST_F(SurfaceImageTest, ImagesOfTheApplicationAreSurfaceImages)
{
    Start(k888);
    bool created = false;
    Vivra::SharedImageHandle handle = app.GetSharedImage("!canvas", "", &created);
    ASSERT_TRUE(created);
    EXPECT_NE(dynamic_cast<DDImage*>(handle.Get()), nullptr);
    // Shared images die before the display, as in the application.
    handle = Vivra::SharedImageHandle();
    app.SweepSharedImages();
    EXPECT_EQ(app.SharedImageCount(), 0u);
}

} // namespace
} // namespace dd_image_test
