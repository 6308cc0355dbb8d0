// JPEG files through libjpeg: grey and RGB pictures are read, RGB pictures
// written at quality 80. The library's messages go to the log.
#include "engine/imagelib/ImageFile.h"

#include "nelvo/log.h"

#include <cstdio>
// jpeglib.h leaves FILE and size_t to its includer.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <vector>

namespace ImageLib {

namespace {

// What the library may hold for one picture (progressive files keep every
// coefficient of a picture within the caps).
constexpr long kMaxLibraryMemory = 512L << 20;

struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void LogMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    nelvo::log_warning << "JPEG: " << text << std::endl;
}

[[noreturn]] void JumpBack(j_common_ptr info)
{
    (*info->err->output_message)(info);
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

void UseErrorJump(ErrorJump& error, j_common_ptr info)
{
    info->err = jpeg_std_error(&error.manager);
    error.manager.error_exit = &JumpBack;
    error.manager.output_message = &LogMessage;
}

// The source manager over a file of the file layer.
struct PakSource {
    jpeg_source_mgr manager;
    PakFile* file;
    bool readAny;
    JOCTET buffer[65536];
};

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<PakSource*>(info->src);
    int got = Vivra::PakRead(source->buffer, 1, sizeof source->buffer, source->file);
    if (got <= 0) {
        if (!source->readAny)
            ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        // A fake end of image: the picture keeps what was decoded.
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    }
    source->readAny = true;
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = size_t(got);
    return TRUE;
}

void SkipInput(j_decompress_ptr info, long count)
{
    auto* source = reinterpret_cast<PakSource*>(info->src);
    if (count <= 0)
        return;
    while (count > long(source->manager.bytes_in_buffer)) {
        count -= long(source->manager.bytes_in_buffer);
        FillInput(info);
    }
    source->manager.next_input_byte += count;
    source->manager.bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

// The decompression from header to end; false on a library error or a
// picture this reader does not make. Free of objects with destructors
// while the library may jump out.
bool Decompress(jpeg_decompress_struct& info, ErrorJump& error, PakSource& source, std::unique_ptr<Image>& image,
                std::vector<JSAMPLE>& row)
{
    if (setjmp(error.jump))
        return false;
    // Creation clears the structure: the source is set after it.
    jpeg_create_decompress(&info);
    info.src = &source.manager;
    info.mem->max_memory_to_use = kMaxLibraryMemory;
    jpeg_read_header(&info, TRUE);
    if (!PictureSizeAllowed(info.image_width, info.image_height))
        return false;
    // Grey and colour pictures come out in the pictures' own layout, each
    // word 0xAARRGGBB (blue, green, red, then an opaque alpha byte), straight
    // into the picture's rows: the same values the library's RGB rows hold.
    const bool direct = info.jpeg_color_space == JCS_GRAYSCALE || info.jpeg_color_space == JCS_YCbCr ||
                        info.jpeg_color_space == JCS_RGB;
    if (direct)
        info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    // Four components (CMYK, YCCK) would not fit three bytes per pixel.
    const int components = info.output_components;
    if (!direct && components != 1 && components != 3)
        return false;
    // Every row is written before the picture is handed out (a file that
    // ends early still gives the library's rows to its last), and a failed
    // read drops the picture: its pixels need no clearing first.
    image = NewPicture(info.output_width, info.output_height, false);
    if (!image)
        return false;
    const size_t width = info.output_width;
    if (direct) {
        while (info.output_scanline < info.output_height) {
            JSAMPROW rows[4];
            const JDIMENSION left = std::min<JDIMENSION>(4, info.output_height - info.output_scanline);
            for (JDIMENSION i = 0; i < left; ++i)
                rows[i] = reinterpret_cast<JSAMPROW>(&image->bits[size_t(info.output_scanline + i) * width]);
            if (jpeg_read_scanlines(&info, rows, left) == 0)
                return false;
        }
        jpeg_finish_decompress(&info);
        return true;
    }
    row.resize(width * size_t(components));
    while (info.output_scanline < info.output_height) {
        uint32_t* pixels = &image->bits[size_t(info.output_scanline) * width];
        JSAMPROW rows[1] = {row.data()};
        if (jpeg_read_scanlines(&info, rows, 1) != 1)
            return false;
        for (size_t x = 0; x < width; ++x) {
            const JSAMPLE* p = &row[x * size_t(components)];
            pixels[x] = components == 1 ? 0xFF000000 | uint32_t(p[0]) * 0x010101
                                        : 0xFF000000 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

// The destination manager: the compressed bytes collect in a string.
struct StringDestination {
    jpeg_destination_mgr manager;
    std::string* out;
    JOCTET buffer[65536];
};

void InitDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<StringDestination*>(info->dest);
    destination->manager.next_output_byte = destination->buffer;
    destination->manager.free_in_buffer = sizeof destination->buffer;
}

boolean EmptyOutput(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<StringDestination*>(info->dest);
    destination->out->append(reinterpret_cast<const char*>(destination->buffer), sizeof destination->buffer);
    InitDestination(info);
    return TRUE;
}

void TermDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<StringDestination*>(info->dest);
    destination->out->append(reinterpret_cast<const char*>(destination->buffer),
                             sizeof destination->buffer - destination->manager.free_in_buffer);
}

bool Compress(jpeg_compress_struct& info, ErrorJump& error, const Image& image, StringDestination& destination,
              std::vector<JSAMPLE>& row)
{
    if (setjmp(error.jump))
        return false;
    jpeg_create_compress(&info);
    info.dest = &destination.manager;
    info.image_width = JDIMENSION(image.width);
    info.image_height = JDIMENSION(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 80, TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t width = size_t(image.width);
    while (info.next_scanline < info.image_height) {
        const uint32_t* pixels = &image.bits[size_t(info.next_scanline) * width];
        for (size_t x = 0; x < width; ++x) {
            row[x * 3] = JSAMPLE(pixels[x] >> 16);
            row[x * 3 + 1] = JSAMPLE(pixels[x] >> 8);
            row[x * 3 + 2] = JSAMPLE(pixels[x]);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

Image* ReadJpegImage(const std::string& fileName)
{
    PakFileHandle file(fileName);
    if (!file)
        return nullptr;
    jpeg_decompress_struct info{};
    ErrorJump error;
    UseErrorJump(error, reinterpret_cast<j_common_ptr>(&info));
    auto source = std::make_unique<PakSource>();
    source->manager.init_source = &InitSource;
    source->manager.fill_input_buffer = &FillInput;
    source->manager.skip_input_data = &SkipInput;
    source->manager.resync_to_restart = &jpeg_resync_to_restart;
    source->manager.term_source = &TermSource;
    source->manager.bytes_in_buffer = 0;
    source->manager.next_input_byte = nullptr;
    source->file = file.get();
    source->readAny = false;
    std::unique_ptr<Image> image;
    std::vector<JSAMPLE> row;
    const bool read = Decompress(info, error, *source, image, row);
    jpeg_destroy_decompress(&info);
    return read ? image.release() : nullptr;
}

bool WriteJpegImage(const std::string& fileName, Image* image)
{
    if (!image || !image->bits || image->PixelCount() == 0)
        return false;
    jpeg_compress_struct info{};
    ErrorJump error;
    UseErrorJump(error, reinterpret_cast<j_common_ptr>(&info));
    std::string bytes;
    auto destination = std::make_unique<StringDestination>();
    destination->manager.init_destination = &InitDestination;
    destination->manager.empty_output_buffer = &EmptyOutput;
    destination->manager.term_destination = &TermDestination;
    destination->out = &bytes;
    std::vector<JSAMPLE> row(size_t(image->width) * 3);
    const bool encoded = Compress(info, error, *image, *destination, row);
    jpeg_destroy_compress(&info);
    return encoded && WriteImageBytes(fileName, bytes);
}

} // namespace ImageLib
