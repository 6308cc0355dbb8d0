/*
 * Pins down the pixel format arithmetic, the clamping table for channel sums, and the bond between
 * images and the services they belong to. An image joins the services it is given, or the current
 * ones if it is given none, and leaves them when it is destroyed. The services pass texture
 * removals on to a hook, for which the fake device stands in and logs each image it is told about.
 * Scope and declaration order matter in these tests: an image has to be destroyed before its
 * services, and several checks run just after a scope has closed.
 */
#include "engine/images/ImageServices.h"
#include "engine/images/MemoryImage.h"
#include "fake_textures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace image_services_test {

namespace {

using images_test::FakeTextures;
using Vivra::BasicImageServices;
using Vivra::ImageServices;
using Vivra::MemoryImage;
using Vivra::PixelFormat;

// Takes the three bit widths first and then the three shifts, each in the order red, green, blue.
// Comparing field by field lets a failure name the channel that is off.
void ExpectShape(const PixelFormat& f, int rb, int gb, int bb, int rs, int gs, int bs)
{
    EXPECT_EQ(f.redBits, rb);
    EXPECT_EQ(f.greenBits, gb);
    EXPECT_EQ(f.blueBits, bb);
    EXPECT_EQ(f.redShift, rs);
    EXPECT_EQ(f.greenShift, gs);
    EXPECT_EQ(f.blueShift, bs);
}

TEST(PixelFormat, BitsAndShiftsFromMasks)
{
    // Width is the number of set bits in a mask and shift is the position of its lowest one:
    // 0xF800 covers bits 11 to 15, so red gets 5 bits and shift 11.
    ExpectShape(PixelFormat::FromMasks(16, 0xF800, 0x07E0, 0x001F), 5, 6, 5, 11, 5, 0);
    ExpectShape(PixelFormat::FromMasks(16, 0x7C00, 0x03E0, 0x001F), 5, 5, 5, 10, 5, 0);
    ExpectShape(PixelFormat::FromMasks(32, 0xFF0000, 0xFF00, 0xFF), 8, 8, 8, 16, 8, 0);
    // An empty mask has no lowest set bit; it must come out as width 0 and shift 0.
    ExpectShape(PixelFormat::FromMasks(16, 0, 0x07E0, 0), 0, 6, 0, 0, 5, 0);
    // The constants are the same formats.
    ExpectShape(PixelFormat::RGB565, 5, 6, 5, 11, 5, 0);
    ExpectShape(PixelFormat::RGB555, 5, 5, 5, 10, 5, 0);
    ExpectShape(PixelFormat::XRGB8888, 8, 8, 8, 16, 8, 0);
    EXPECT_EQ(PixelFormat::RGB565, PixelFormat::FromMasks(16, 0xF800, 0x07E0, 0x001F));
    EXPECT_EQ(PixelFormat::XRGB8888.bitCount, 32);

    EXPECT_TRUE(PixelFormat::RGB565.StandardOrder());
    EXPECT_TRUE(PixelFormat::XRGB8888.StandardOrder());
    // Red sits in the low bits and blue in the high ones here, so the widths match RGB565 but the
    // order does not.
    EXPECT_FALSE(PixelFormat::FromMasks(16, 0x001F, 0x07E0, 0xF800).StandardOrder());

    // Channels the native tables cannot hold.
    EXPECT_THROW(PixelFormat::FromMasks(32, 0x3FF00000, 0xFFC00, 0x3FF), std::invalid_argument);
    // Red is 8 bits wide like the other channels, so what gets it refused is its position at bit
    // 24; the case before fails with channels of 10 bits.
    EXPECT_THROW(PixelFormat::FromMasks(32, 0xFF000000, 0xFF00, 0xFF), std::invalid_argument);
}

// The index is the sum of two 8-bit channels, at most 255 + 255 = 510, and the entry is that sum
// held at 255. The last check requires the same table on every call, so callers may keep the
// pointer.
TEST(ImageServices, SaturationTable)
{
    const uint8_t* table = ImageServices::SaturationTable();
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[200], 200);
    EXPECT_EQ(table[255], 255);
    EXPECT_EQ(table[256], 255);
    EXPECT_EQ(table[511], 255);
    EXPECT_EQ(table, ImageServices::SaturationTable());
}

TEST(ImageServices, CurrentServicesDefaultToNoDisplay)
{
    ImageServices& fallback = ImageServices::Current();
    EXPECT_EQ(fallback.DisplayFormat(), nullptr);
    EXPECT_FALSE(fallback.IsAccelerated());
    EXPECT_EQ(fallback.Textures(), nullptr);
    {
        // Built without services, so it has to pick up the current ones at construction.
        MemoryImage early;
        EXPECT_EQ(early.app, &fallback);
        EXPECT_TRUE(fallback.IsRegistered(&early));
    }
    {
        BasicImageServices app(PixelFormat::RGB565);
        ImageServices::SetCurrent(&app);
        EXPECT_EQ(&ImageServices::Current(), &app);
        // Declared after the services, so it is destroyed before them and can still unregister.
        MemoryImage image;
        EXPECT_EQ(image.app, &app);
        EXPECT_FALSE(fallback.IsRegistered(&image));
    }
    // Services that go away stop being current.
    EXPECT_EQ(&ImageServices::Current(), &fallback);
}

TEST(ImageServices, ImagesRegisterForTheirLifetime)
{
    FakeTextures textures;
    BasicImageServices services(PixelFormat::RGB565, false, &textures);
    const MemoryImage* gone = nullptr;
    {
        MemoryImage image(services);
        MemoryImage copy(image);
        EXPECT_EQ(copy.app, &services);
        auto images = services.RegisteredImages();
        // Registration order is not part of the contract, so both lists are sorted by address
        // before they are compared.
        std::sort(images.begin(), images.end());
        std::vector<MemoryImage*> expected{&image, &copy};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(images, expected);
        gone = &image;
        // Set after the copy was made, so just one of the two images holds a texture record when
        // the scope ends.
        image.acceleratedData = FakeTextures::Token();
    }
    EXPECT_TRUE(services.RegisteredImages().empty());
    // Both destructors reach the hook, including that of the copy, which has no texture record.
    // The address in gone is compared but not dereferenced, as its image no longer exists.
    ASSERT_EQ(textures.removed.size(), 2u);
    EXPECT_TRUE(std::count(textures.removed.begin(), textures.removed.end(), gone) == 1);
}

TEST(ImageServices, DropAcceleratedDataReachesTheDevice)
{
    FakeTextures textures;
    BasicImageServices services(PixelFormat::RGB565, true, &textures);
    MemoryImage image(services);
    image.acceleratedData = FakeTextures::Token();
    image.DropAcceleratedData();
    EXPECT_EQ(image.acceleratedData, nullptr);
    // Checked while the image is still alive, so the one entry comes from the explicit drop and
    // not from the destructor.
    ASSERT_EQ(textures.removed.size(), 1u);
    EXPECT_EQ(textures.removed[0], &image);

    // Without a 3D device there is nothing to tell.
    BasicImageServices bare;
    MemoryImage plain(bare);
    plain.DropAllCaches();
    EXPECT_EQ(textures.removed.size(), 1u);
}

// Textures may be released when the image can rebuild them from its 32-bit pixels or its palette
// form. Four images cover the combinations, and just the first two may lose their textures.
TEST(ImageServices, ReleasingRebuildableTexturesKeepsTheOnlyCopies)
{
    FakeTextures textures;
    BasicImageServices services(PixelFormat::RGB565, true, &textures);
    const uint32_t four[4] = {0xFF102030u, 0x80405060u, 0x00000000u, 0xFFFFFFFFu};

    MemoryImage full(services);  // 32-bit pixels and textures
    full.SetPixels(four, 2, 2, true);
    full.acceleratedData = FakeTextures::Token();
    MemoryImage indexed(services);  // the palette form and textures
    indexed.SetPixels(four, 2, 2, true);
    ASSERT_TRUE(indexed.Palettize());
    // Palettizing gives up the 32-bit pixels, which leaves the indices as the one source for a
    // rebuild.
    ASSERT_FALSE(indexed.pixels);
    indexed.acceleratedData = FakeTextures::Token();
    MemoryImage purged(services);  // textures alone hold the picture
    purged.SetPixels(four, 2, 2, true);
    purged.acceleratedData = FakeTextures::Token();
    // The token is set before the purge, while the fake reports textures as current, so the
    // picture survives in the textures alone.
    purged.PurgeSoftwarePixels();
    ASSERT_FALSE(purged.pixels);
    ASSERT_FALSE(purged.paletteIndices);
    MemoryImage undrawn(services);  // pixels, no textures
    undrawn.SetPixels(four, 2, 2, true);

    services.ReleaseRebuildableTextures();
    EXPECT_EQ(full.acceleratedData, nullptr);
    EXPECT_EQ(indexed.acceleratedData, nullptr);
    EXPECT_EQ(purged.acceleratedData, FakeTextures::Token());
    // Two entries also show that the image without textures was not reported to the device.
    ASSERT_EQ(textures.removed.size(), 2u);
    EXPECT_EQ(std::count(textures.removed.begin(), textures.removed.end(), &full), 1);
    EXPECT_EQ(std::count(textures.removed.begin(), textures.removed.end(), &indexed), 1);
    // The pictures themselves are untouched.
    ASSERT_TRUE(full.pixels);
    EXPECT_EQ(full.pixels.get()[1], four[1]);
    EXPECT_TRUE(indexed.paletteIndices);

    // Without a 3D device nothing is asked.
    BasicImageServices bare(PixelFormat::RGB565);
    MemoryImage plain(bare);
    plain.SetPixels(four, 2, 2, true);
    bare.ReleaseRebuildableTextures();
    EXPECT_EQ(textures.removed.size(), 2u);
}

} // namespace

} // namespace image_services_test
