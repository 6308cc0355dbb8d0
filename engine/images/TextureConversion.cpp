/*
 * Copies a rectangle of pixels between an image and texture memory in four texel layouts. The
 * upload and read functions mostly just choose a texel type and a converter for the templates
 * Upload and Read, which check the arguments and walk the rows; the palette upload copies index
 * bytes directly. Texture memory starts at the rectangle's first texel, while x and y offset the
 * image side only. Arguments that fail a check leave the destination as it was.
 */
#include "engine/images/TextureConversion.h"

#include "engine/images/MemoryImage.h"

#include <cstring>

namespace Vivra {

namespace {

// Sums are taken in 64 bits: x = 2147483647 with width 1 gives 2147483648 and is refused, where 32
// bits would overflow. A negative size is not caught here, so callers reject width and height of
// zero or less first.
bool RegionInside(int64_t imageWidth, int64_t imageHeight, int32_t x, int32_t y, int32_t width, int32_t height)
{
    return x >= 0 && y >= 0 && int64_t(x) + width <= imageWidth && int64_t(y) + height <= imageHeight;
}

// Converts the region through texel(pixel) into texels of type T.
template <class T, class Convert>
void Upload(void* bits, int32_t pitch, MemoryImage& image, int32_t x, int32_t y, int32_t width, int32_t height,
            bool pad, Convert texel)
{
    if (!bits || width <= 0 || height <= 0 || !RegionInside(image.Width(), image.Height(), x, y, width, height))
        return;
    const uint32_t* palette = nullptr;
    const uint8_t* indices = nullptr;
    const uint32_t* pixels = nullptr;
    // A paletted image is converted straight from its indices; Pixels() is asked only when the
    // palette or the indices are absent, and a null from it ends the upload.
    if (image.palette && image.paletteIndices) {
        palette = image.palette.get();
        indices = image.paletteIndices.get();
    } else {
        pixels = image.Pixels();
        if (!pixels)
            return;
    }
    auto* row = static_cast<uint8_t*>(bits);
    // The pitch is in bytes and may exceed the texels' width, so the row pointer is a byte pointer
    // and any gap between rows stays unwritten.
    for (int32_t j = 0; j < height; ++j, row += pitch) {
        const size_t first = size_t(y + j) * size_t(image.Width()) + size_t(x);
        T value{};
        for (int32_t i = 0; i < width; ++i) {
            const uint32_t argb = palette ? palette[indices[first + size_t(i)]] : pixels[first + size_t(i)];
            value = texel(argb);
            // Copied bytewise, so neither the pointer nor the pitch has to be aligned for T.
            std::memcpy(row + size_t(i) * sizeof(T), &value, sizeof(T));
        }
        // Repeats the row's last texel one column further right, so a padded destination needs
        // room for width + 1 texels per row. As width is at least 1, value holds that last texel
        // by now.
        if (pad)
            std::memcpy(row + size_t(width) * sizeof(T), &value, sizeof(T));
    }
}

// The reverse of Upload: texels go through pixel() into the rectangle at (x, y) of a full-width
// pixel array, and pixels outside the rectangle keep their values.
template <class T, class Convert>
void Read(const void* bits, int32_t pitch, uint32_t* pixels, int32_t imageWidth, int32_t imageHeight, int32_t x,
          int32_t y, int32_t width, int32_t height, Convert pixel)
{
    if (!bits || !pixels || width <= 0 || height <= 0 || !RegionInside(imageWidth, imageHeight, x, y, width, height))
        return;
    const auto* row = static_cast<const uint8_t*>(bits);
    for (int32_t j = 0; j < height; ++j, row += pitch) {
        uint32_t* out = pixels + size_t(y + j) * size_t(imageWidth) + size_t(x);
        for (int32_t i = 0; i < width; ++i) {
            T texel;
            std::memcpy(&texel, row + size_t(i) * sizeof(T), sizeof(T));
            out[i] = pixel(texel);
        }
    }
}

} // namespace

// Keeps the top four bits of each channel and drops the rest without rounding: 0xFF8040C0 becomes
// 0xF84C.
uint16_t ToA4R4G4B4(uint32_t p)
{
    return uint16_t(((p >> 28) << 12) | (((p >> 20) & 0xF) << 8) | (((p >> 12) & 0xF) << 4) | ((p >> 4) & 0xF));
}

// Alpha is lost; red and blue keep their top five bits and green its top six, so 0xFF8040C0
// becomes 0x8218.
uint16_t ToR5G6B5(uint32_t p)
{
    return uint16_t((((p >> 19) & 0x1F) << 11) | (((p >> 10) & 0x3F) << 5) | ((p >> 3) & 0x1F));
}

// Each nibble returns as the high half of its byte with zeros below: 0xF84C gives 0xF08040C0, so
// full alpha reads back as 0xF0.
uint32_t FromA4R4G4B4(uint16_t t)
{
    const uint32_t a = (t >> 12) & 0xF, r = (t >> 8) & 0xF, g = (t >> 4) & 0xF, b = t & 0xF;
    return ((a << 4) << 24) | ((r << 4) << 16) | ((g << 4) << 8) | (b << 4);
}

// Alpha is always opaque and the dropped low bits come back as zeros: 0xFFFF gives 0xFFF8FCF8.
uint32_t FromR5G6B5(uint16_t t)
{
    const uint32_t r = (t >> 11) & 0x1F, g = (t >> 5) & 0x3F, b = t & 0x1F;
    return 0xFF000000u | ((r << 3) << 16) | ((g << 2) << 8) | (b << 3);
}

void UploadTextureA8R8G8B8(void* bits, int32_t pitch, MemoryImage& image, int32_t x, int32_t y, int32_t width,
                           int32_t height, bool pad)
{
    Upload<uint32_t>(bits, pitch, image, x, y, width, height, pad, [](uint32_t p) { return p; });
}

void UploadTextureA4R4G4B4(void* bits, int32_t pitch, MemoryImage& image, int32_t x, int32_t y, int32_t width,
                           int32_t height, bool pad)
{
    Upload<uint16_t>(bits, pitch, image, x, y, width, height, pad, &ToA4R4G4B4);
}

void UploadTextureR5G6B5(void* bits, int32_t pitch, MemoryImage& image, int32_t x, int32_t y, int32_t width,
                         int32_t height, bool pad)
{
    Upload<uint16_t>(bits, pitch, image, x, y, width, height, pad, &ToR5G6B5);
}

void UploadTexturePalette8(void* bits, int32_t pitch, MemoryImage& image, int32_t x, int32_t y, int32_t width,
                           int32_t height, bool pad)
{
    // The palette must exist although its colours are not used: the texels written are the raw
    // indices, which mean nothing for an image without one.
    if (!bits || width <= 0 || height <= 0 || !image.palette || !image.paletteIndices ||
        !RegionInside(image.Width(), image.Height(), x, y, width, height))
        return;
    const uint8_t* indices = image.paletteIndices.get();
    auto* row = static_cast<uint8_t*>(bits);
    for (int32_t j = 0; j < height; ++j, row += pitch) {
        const uint8_t* from = indices + size_t(y + j) * size_t(image.Width()) + size_t(x);
        std::memcpy(row, from, size_t(width));
        if (pad)
            row[width] = row[width - 1];
    }
}

void ReadTextureA8R8G8B8(const void* bits, int32_t pitch, uint32_t* pixels, int32_t imageWidth,
                         int32_t imageHeight, int32_t x, int32_t y, int32_t width, int32_t height)
{
    Read<uint32_t>(bits, pitch, pixels, imageWidth, imageHeight, x, y, width, height, [](uint32_t t) { return t; });
}

void ReadTextureA4R4G4B4(const void* bits, int32_t pitch, uint32_t* pixels, int32_t imageWidth,
                         int32_t imageHeight, int32_t x, int32_t y, int32_t width, int32_t height)
{
    Read<uint16_t>(bits, pitch, pixels, imageWidth, imageHeight, x, y, width, height, &FromA4R4G4B4);
}

void ReadTextureR5G6B5(const void* bits, int32_t pitch, uint32_t* pixels, int32_t imageWidth,
                       int32_t imageHeight, int32_t x, int32_t y, int32_t width, int32_t height)
{
    Read<uint16_t>(bits, pitch, pixels, imageWidth, imageHeight, x, y, width, height, &FromR5G6B5);
}

// Fetches the whole palette once, then turns each index byte into a colour by lookup. If the
// entries cannot be had, pixels stays untouched; null bits or pixels are left for Read to refuse.
void ReadTexturePalette8(platform::IDirectDrawPalette* palette, const void* bits, int32_t pitch, uint32_t* pixels,
                         int32_t imageWidth, int32_t imageHeight, int32_t x, int32_t y, int32_t width,
                         int32_t height)
{
    if (!palette || width <= 0 || height <= 0)
        return;
    platform::PALETTEENTRY entries[256] = {};
    if (Failed(palette->GetEntries(0, 0, 256, entries)))
        return;
    // With 256 entries any byte is a valid index. The entry's peFlags byte serves as alpha.
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = (uint32_t(entries[i].peFlags) << 24) | (uint32_t(entries[i].peRed) << 16) |
                     (uint32_t(entries[i].peGreen) << 8) | uint32_t(entries[i].peBlue);
    Read<uint8_t>(bits, pitch, pixels, imageWidth, imageHeight, x, y, width, height,
                  [&](uint8_t t) { return colours[t]; });
}

} // namespace Vivra
