#include "engine/imagelib/ImageLib.h"

#include "engine/pak/pak_base.h"
#include "nelvo/folders.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace ImageLib {

namespace {

// Larger files are not pictures we make or ship.
constexpr size_t kMaxFileBytes = size_t(256) << 20;

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    PakFile* file = Vivra::PakOpen(path.c_str(), "rb");
    if (!file)
        return false;
    uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        int got = Vivra::PakRead(chunk, 1, sizeof chunk, file);
        if (got <= 0)
            break;
        if (bytes.size() + size_t(got) > kMaxFileBytes) {
            ok = false;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    Vivra::PakClose(file);
    return ok;
}

} // namespace

Image::Image(int32_t w, int32_t h) : width(w < 0 ? 0 : w), height(h < 0 ? 0 : h)
{
    bits.reset(new uint32_t[PixelCount() ? PixelCount() : 1]());
}

size_t Image::PixelCount() const
{
    if (width <= 0 || height <= 0)
        return 0;
    return size_t(width) * size_t(height);
}

Image* DecodePngBytes(const void* data, size_t size)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size))
        return nullptr;
    if (png.width == 0 || png.height == 0 || png.width > 0x7FFFFFFF || png.height > 0x7FFFFFFF ||
        size_t(png.width) * png.height > kMaxPixels) {
        png_image_free(&png);
        return nullptr;
    }
    // Blue, green, red, alpha in memory is 0xAARRGGBB in a little-endian word;
    // the bytes are put together explicitly so the byte order does not matter.
    png.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> buffer(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, buffer.data(), 0, nullptr)) {
        png_image_free(&png);
        return nullptr;
    }
    std::unique_ptr<Image> image(new Image(int32_t(png.width), int32_t(png.height)));
    const size_t count = image->PixelCount();
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = &buffer[i * 4];
        image->bits[i] = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    return image.release();
}

Image* DecodeImageFile(const std::string& path, bool /*lookForAlpha*/)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes) || bytes.empty())
        return nullptr;
    return DecodePngBytes(bytes.data(), bytes.size());
}

bool WritePngImage(const std::string& fileName, Image* image)
{
    if (!image || !image->bits || image->PixelCount() == 0 || fileName.empty())
        return false;
    std::vector<uint8_t> rgba(image->PixelCount() * 4);
    for (size_t i = 0; i < image->PixelCount(); ++i) {
        uint32_t argb = image->bits[i];
        rgba[i * 4 + 0] = uint8_t(argb >> 16);
        rgba[i * 4 + 1] = uint8_t(argb >> 8);
        rgba[i * 4 + 2] = uint8_t(argb);
        rgba[i * 4 + 3] = uint8_t(argb >> 24);
    }
    std::string temporary = fileName + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0)
        return false;
    std::FILE* out = fdopen(fd, "wb");
    if (!out) {
        close(fd);
        unlink(temporary.c_str());
        return false;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image->width);
    png.height = png_uint_32(image->height);
    png.format = PNG_FORMAT_RGBA;
    bool ok = png_image_write_to_stdio(&png, out, 0, rgba.data(), 0, nullptr) != 0;
    png_image_free(&png);
    ok = std::fflush(out) == 0 && ok;
    ok = fsync(fileno(out)) == 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    if (!ok || !nelvo::replace_file(temporary, fileName)) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace ImageLib
