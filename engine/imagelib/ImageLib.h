#pragma once
// Decoded pictures and the image files they come from and go to.
//
// A picture is width × height 32-bit pixels 0xAARRGGBB, row after row. Files
// are outside input: a file that is not a picture, is truncated, or would
// need more memory than kMaxPixels pixels gives no picture, never a partial
// or out-of-bounds read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace ImageLib {

class Image {
public:
    int32_t width = 0;
    int32_t height = 0;
    std::unique_ptr<uint32_t[]> bits;

    Image() = default;
    // An image of this size, every pixel 0.
    Image(int32_t width, int32_t height);

    size_t PixelCount() const;
};

// The largest picture decoded (8192 × 8192).
constexpr size_t kMaxPixels = size_t(8192) * 8192;

// Decodes the file read through the engine's file layer. Null when it cannot
// be opened or decoded. The caller deletes the picture. Only PNG yet; the
// other formats and the separate alpha files join with the image loaders.
Image* DecodeImageFile(const std::string& path, bool lookForAlpha);
// Decodes PNG bytes; null when they are not a whole PNG picture.
Image* DecodePngBytes(const void* data, size_t size);

// Writes the picture as an 8-bit-per-channel RGBA PNG file. The file appears
// whole or not at all (written beside, then renamed into place). False on any
// failure, including an empty picture.
bool WritePngImage(const std::string& fileName, Image* image);

} // namespace ImageLib
