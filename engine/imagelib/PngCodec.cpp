// PNG files through libpng: every valid file is read as 8-bit blue, green,
// red and alpha; pictures are written as 8-bit RGBA.
#include "engine/imagelib/ImageFile.h"

#include "nelvo/log.h"

#include <png.h>

#include <csetjmp>
#include <string>
#include <vector>

namespace ImageLib {

namespace {

// A reader's error pointer is the name of the file it reads: a content maker
// with a thousand pictures is told which one.
void LogPngMessage(png_structp png, png_const_charp message, const char* fallback)
{
    const auto* file = static_cast<const std::string*>(png_get_error_ptr(png));
    nelvo::log_warning << "PNG: " << (file ? *file + ": " : std::string()) << (message ? message : fallback)
                       << std::endl;
}

void PngError(png_structp png, png_const_charp message)
{
    LogPngMessage(png, message, "error");
    png_longjmp(png, 1);
}

void PngWarning(png_structp png, png_const_charp message)
{
    LogPngMessage(png, message, "warning");
}

// On a little-endian machine a pixel's bytes in memory are blue, green, red,
// alpha: the layout the reader asks libpng for.
constexpr bool kPixelsAreBgraBytes =
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    true;
#else
    false;
#endif

void ReadThroughPak(png_structp png, png_bytep data, png_size_t length)
{
    auto* file = static_cast<PakFile*>(png_get_io_ptr(png));
    if (length == 0)
        return;
    if (Vivra::PakRead(data, 1, length, file) != int(length))
        png_error(png, "Read Error");
}

// Runs the read with every transformation requested; false on a library
// error. Kept free of objects with destructors: an error jumps out of it.
bool ReadPicture(png_structp png, png_infop info, PakFile* file, std::unique_ptr<Image>& image,
                 std::vector<uint8_t>& row, png_uint_32& refusedWidth, png_uint_32& refusedHeight)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, file, &ReadThroughPak);
    png_set_user_limits(png, png_uint_32(kMaxDimension), png_uint_32(kMaxDimension));
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!PictureSizeAllowed(width, height)) {
        refusedWidth = width;
        refusedHeight = height;
        return false;
    }
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        return false;
    // Every pixel is written before the picture is handed out (each row of
    // each pass; an error discards the picture), so the straight read needs
    // no zeroed block.
    image = NewPicture(width, height, !kPixelsAreBgraBytes);
    if (!image)
        return false;
    if (kPixelsAreBgraBytes) {
        // The rows go straight into the picture: its pixels already are the
        // blue, green, red, alpha bytes libpng writes, and later passes of
        // an interlaced file add to the row read so far in place.
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < height; ++y)
                png_read_row(png, reinterpret_cast<png_bytep>(&image->bits[size_t(y) * width]), nullptr);
    } else {
        row.resize(size_t(width) * 4);
        for (int pass = 0; pass < passes; ++pass) {
            for (png_uint_32 y = 0; y < height; ++y) {
                uint32_t* pixels = &image->bits[size_t(y) * width];
                LoadBgraRow(pixels, row.data(), width);
                png_read_row(png, row.data(), nullptr);
                StoreBgraRow(row.data(), pixels, width);
            }
        }
    }
    png_read_end(png, nullptr);
    return true;
}

void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

bool WritePicture(png_structp png, png_infop info, const Image& image, std::string& out, std::vector<uint8_t>& row)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &out, &AppendBytes, &NoFlush);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color_8 significant{};
    significant.red = significant.green = significant.blue = significant.alpha = 8;
    png_set_sBIT(png, info, &significant);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int32_t y = 0; y < image.height; ++y) {
        LoadBgraRow(&image.bits[size_t(y) * size_t(image.width)], row.data(), size_t(image.width));
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    return true;
}

} // namespace

Image* ReadPngImage(const std::string& fileName)
{
    PakFileHandle file(fileName);
    if (!file)
        return nullptr;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, const_cast<std::string*>(&fileName), &PngError,
                                             &PngWarning);
    if (!png)
        return nullptr;
    png_infop info = png_create_info_struct(png);
    std::unique_ptr<Image> image;
    std::vector<uint8_t> row;
    png_uint_32 refusedWidth = 0, refusedHeight = 0;
    const bool read = info && ReadPicture(png, info, file.get(), image, row, refusedWidth, refusedHeight);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (refusedWidth != 0 || refusedHeight != 0)
        nelvo::log_warning << "PNG: " << fileName << ": " << refusedWidth << " x " << refusedHeight
                           << " pixels is more than a picture may hold" << std::endl;
    return read ? image.release() : nullptr;
}

bool WritePngImage(const std::string& fileName, Image* image)
{
    if (!image || !image->bits || image->PixelCount() == 0)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngError, &PngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    std::string bytes;
    std::vector<uint8_t> row(size_t(image->width) * 4);
    const bool encoded = info && WritePicture(png, info, *image, bytes, row);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return encoded && WriteImageBytes(fileName, bytes);
}

} // namespace ImageLib
