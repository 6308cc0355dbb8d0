// Pixels to texture texels and back, per format: the texel layouts, the pad
// texel, palette images, transparency kept through A4R4G4B4, and regions
// that copy nothing.
#include "engine/images/MemoryImage.h"
#include "engine/images/TextureConversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace texture_conversion_test {

using namespace Vivra;

namespace {

// A palette that answers fixed entries, as the texture's DirectDraw palette.
class FixedPalette : public platform::IDirectDrawPalette {
public:
    platform::PALETTEENTRY entries[256] = {};
    HRESULT QueryInterface(const platform::IID&, void**) override { return platform::E_NOINTERFACE; }
    platform::ULONG AddRef() override { return 1; }
    platform::ULONG Release() override { return 1; }
    HRESULT GetEntries(platform::DWORD, platform::DWORD base, platform::DWORD count,
                       platform::PALETTEENTRY* out) override
    {
        std::memcpy(out, entries + base, count * sizeof *out);
        return 0;
    }
    HRESULT SetEntries(platform::DWORD, platform::DWORD, platform::DWORD, const platform::PALETTEENTRY*) override
    {
        return 0;
    }
    HRESULT GetCaps(platform::DWORD*) override { return 0; }
};

TEST(TextureConversionTest, OnePixelThroughEachFormat)
{
    // (alpha, red, green, blue) = (128, 255, 64, 32).
    const uint32_t pixel = 0x80FF4020;
    struct Case {
        const char* name;
        void (*upload)(void*, int32_t, MemoryImage&, int32_t, int32_t, int32_t, int32_t, bool);
        void (*read)(const void*, int32_t, uint32_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
        uint32_t texel;
        int bytes;
        uint32_t back;
    };
    const Case cases[] = {
        {"A8R8G8B8", &UploadTextureA8R8G8B8, &ReadTextureA8R8G8B8, 0x80FF4020, 4, 0x80FF4020},
        // Fields 8, 15, 4, 2; the alpha comes back widened like the colours.
        {"A4R4G4B4", &UploadTextureA4R4G4B4, &ReadTextureA4R4G4B4, 0x8F42, 2, 0x80F04020},
        // Fields 31, 16, 4; read back opaque.
        {"R5G6B5", &UploadTextureR5G6B5, &ReadTextureR5G6B5, 0xFA04, 2, 0xFFF84020},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BasicImageServices services;
        MemoryImage image(services);
        image.SetPixels(&pixel, 1, 1, false);
        uint8_t texture[8] = {};
        c.upload(texture, 8, image, 0, 0, 1, 1, false);
        uint32_t texel = 0;
        std::memcpy(&texel, texture, size_t(c.bytes));
        EXPECT_EQ(texel, c.texel);
        uint32_t back = 0;
        c.read(texture, 8, &back, 1, 1, 0, 0, 1, 1);
        EXPECT_EQ(back, c.back);
    }
}

TEST(TextureConversionTest, RegionsRowsAndThePadTexel)
{
    BasicImageServices services;
    MemoryImage image(services);
    std::vector<uint32_t> pixels(5 * 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | uint32_t(i);
    image.SetPixels(pixels.data(), 5, 3, false);

    // Columns 1..3 of rows 1..2 into a piece 4 texels wide, pitch 20 bytes.
    std::vector<uint32_t> texture(5 * 3, 0xDEADBEEF);
    UploadTextureA8R8G8B8(texture.data(), 20, image, 1, 1, 3, 2, true);
    const std::vector<uint32_t> wanted = {0xFF000006, 0xFF000007, 0xFF000008, 0xFF000008, 0xDEADBEEF,
                                          0xFF00000B, 0xFF00000C, 0xFF00000D, 0xFF00000D, 0xDEADBEEF,
                                          0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF};
    EXPECT_EQ(texture, wanted);

    // And back into another picture at the same place.
    std::vector<uint32_t> back(5 * 3, 0);
    ReadTextureA8R8G8B8(texture.data(), 20, back.data(), 5, 3, 1, 1, 3, 2);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool inside = x >= 1 && x <= 3 && y >= 1;
            EXPECT_EQ(back[size_t(y) * 5 + size_t(x)], inside ? pixels[size_t(y) * 5 + size_t(x)] : 0u) << x << y;
        }

    // Sizes of 0 or less, and regions outside the image, copy nothing.
    std::vector<uint32_t> untouched(16, 0x12345678);
    UploadTextureA8R8G8B8(untouched.data(), 16, image, 0, 0, 0, 2, true);
    UploadTextureA8R8G8B8(untouched.data(), 16, image, 0, 0, 2, -1, true);
    UploadTextureA8R8G8B8(untouched.data(), 16, image, 3, 0, 3, 1, false);
    ReadTextureR5G6B5(untouched.data(), 16, back.data(), 5, 3, 0, 0, -2, 1);
    ReadTextureR5G6B5(untouched.data(), 16, back.data(), 5, 3, 0, 2, 1, 2);
    EXPECT_EQ(untouched, std::vector<uint32_t>(16, 0x12345678));
    EXPECT_EQ(back[0], 0u);
}

TEST(TextureConversionTest, PaletteImagesAndPalette8)
{
    BasicImageServices services;
    MemoryImage image(services);
    const uint32_t pixels[4] = {0xFF112233, 0x00000000, 0xFF112233, 0x80445566};
    image.SetPixels(pixels, 2, 2, false);
    ASSERT_TRUE(image.Palettize());
    ASSERT_TRUE(image.paletteIndices);

    // The other formats read the palette form.
    uint16_t texels[4] = {};
    UploadTextureR5G6B5(texels, 4, image, 0, 0, 2, 2, false);
    EXPECT_EQ(texels[0], ToR5G6B5(0xFF112233));
    EXPECT_EQ(texels[3], ToR5G6B5(0x80445566));

    // Palette8 copies the index bytes, with the pad byte.
    uint8_t indices[6] = {};
    UploadTexturePalette8(indices, 3, image, 0, 0, 2, 2, true);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(indices[y * 3 + 0], image.paletteIndices[size_t(y) * 2]);
        EXPECT_EQ(indices[y * 3 + 1], image.paletteIndices[size_t(y) * 2 + 1]);
        EXPECT_EQ(indices[y * 3 + 2], indices[y * 3 + 1]);
    }

    // Read back: the flags byte is the alpha, so flags 0 is transparent.
    FixedPalette palette;
    palette.entries[1] = platform::PALETTEENTRY{0x10, 0x20, 0x30, 0xFF};
    palette.entries[2] = platform::PALETTEENTRY{0x40, 0x50, 0x60, 0x00};
    const uint8_t texture[2] = {1, 2};
    uint32_t back[2] = {};
    ReadTexturePalette8(&palette, texture, 2, back, 2, 1, 0, 0, 2, 1);
    EXPECT_EQ(back[0], 0xFF102030u);
    EXPECT_EQ(back[1], 0x00405060u);
    EXPECT_EQ(back[1] >> 24, 0u);
}

} // namespace

} // namespace texture_conversion_test
