#pragma once
// Image files made in memory for the decoder tests, the fuzz seeds and the
// benchmarks: TGA and GIF written byte by byte (GIF with an LZW encoder of
// our own), PNG through libpng, JPEG through libjpeg. Pictures are given as
// 0xAARRGGBB pixels or palette indices, row by row from the top.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <jpeglib.h>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

inline void append_u16(std::string& out, unsigned value)
{
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

// An uncompressed true-colour TGA of the given depth; 32-bit pixels are
// stored blue, green, red, alpha, rows from the bottom up.
inline std::string tga_file(int width, int height, const std::vector<uint32_t>& pixels, int depth = 32)
{
    std::string out;
    out += char(0);  // ID length
    out += char(0);  // no colour map
    out += char(2);  // true colour
    append_u16(out, 0);
    append_u16(out, 0);
    out += char(0);
    append_u16(out, 0);
    append_u16(out, 0);
    append_u16(out, unsigned(width));
    append_u16(out, unsigned(height));
    out += char(depth);
    out += char(depth == 32 ? 8 : 0);
    const int bytes = depth / 8;
    for (int r = height - 1; r >= 0; --r)
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[size_t(r) * size_t(width) + size_t(x)];
            for (int b = 0; b < bytes; ++b)
                out += char((p >> (8 * b)) & 0xFF);
        }
    return out;
}

// LZW data of the GIF standard for the indices, least significant bit
// first, split into sub-blocks and closed by an empty one. A clear code
// starts the data and follows whenever the table is about to fill.
inline std::string gif_lzw(const std::vector<uint8_t>& indices, int codeSize)
{
    const int clear = 1 << codeSize;
    const int end = clear + 1;
    std::string bytes;
    uint32_t bits = 0;
    int bitCount = 0;
    int width = codeSize + 1;
    auto put = [&](int code) {
        bits |= uint32_t(code) << bitCount;
        bitCount += width;
        while (bitCount >= 8) {
            bytes += char(bits & 0xFF);
            bits >>= 8;
            bitCount -= 8;
        }
    };
    std::map<std::pair<int, int>, int> table;
    int next = clear + 2;
    put(clear);
    int current = -1;
    for (uint8_t index : indices) {
        if (current < 0) {
            current = index;
            continue;
        }
        auto found = table.find({current, index});
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        put(current);
        table[{current, index}] = next++;
        // The decoder's table runs one entry behind: it grows its width when
        // its next free code reaches the width's limit.
        if (next - 1 >= (1 << width) && width < 12)
            ++width;
        if (next >= 4095) {
            put(clear);
            table.clear();
            next = clear + 2;
            width = codeSize + 1;
        }
        current = index;
    }
    if (current >= 0) {
        put(current);
        if (next >= (1 << width) && width < 12)
            ++width;
    }
    put(end);
    if (bitCount > 0)
        bytes += char(bits & 0xFF);
    std::string out;
    out += char(codeSize);
    for (size_t at = 0; at < bytes.size(); at += 255) {
        size_t n = std::min<size_t>(255, bytes.size() - at);
        out += char(n);
        out.append(bytes, at, n);
    }
    out += char(0);
    return out;
}

struct GifSpec {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> palette;  // 0xRRGGBB; written as the global table
    std::vector<uint8_t> indices;   // row by row from the top
    int transparent = -1;           // a graphic control block when >= 0
    bool interlaced = false;
    int codeSize = 0;               // 0: from the palette's size (at least 2)
};

// The table size field for n entries: 2^(field + 1) >= n.
inline int gif_table_field(size_t entries)
{
    int field = 0;
    while ((size_t(2) << field) < entries)
        ++field;
    return field;
}

inline std::string gif_file(const GifSpec& spec)
{
    std::string out = "GIF89a";
    append_u16(out, unsigned(spec.width));
    append_u16(out, unsigned(spec.height));
    const int field = gif_table_field(spec.palette.size());
    out += char(spec.palette.empty() ? 0 : 0x80 | field);
    out += char(0);  // background
    out += char(0);  // aspect
    if (!spec.palette.empty())
        for (int i = 0; i < (2 << field); ++i) {
            uint32_t c = i < int(spec.palette.size()) ? spec.palette[size_t(i)] : 0;
            out += char(c >> 16);
            out += char(c >> 8);
            out += char(c);
        }
    if (spec.transparent >= 0) {
        out += "\x21\xF9\x04";
        out += char(1);
        append_u16(out, 0);
        out += char(spec.transparent);
        out += char(0);
    }
    out += ',';
    append_u16(out, 0);
    append_u16(out, 0);
    append_u16(out, unsigned(spec.width));
    append_u16(out, unsigned(spec.height));
    out += char(spec.interlaced ? 0x40 : 0);
    std::vector<uint8_t> order;
    if (!spec.interlaced) {
        order = spec.indices;
    } else {
        const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < spec.height; y += step[pass])
                order.insert(order.end(), spec.indices.begin() + y * spec.width,
                             spec.indices.begin() + (y + 1) * spec.width);
    }
    const int codeSize = spec.codeSize ? spec.codeSize : std::max(2, field + 1);
    out += gif_lzw(order, codeSize);
    out += ';';
    return out;
}

// A PNG of the given colour type and depth; rows are the file's own packed
// bytes, one string per row.
struct PngSpec {
    int width = 0;
    int height = 0;
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<uint8_t> transparency;  // tRNS entries for a palette
    std::vector<std::string> rows;
};

inline void png_append(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

inline std::string png_file(const PngSpec& spec)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::string out;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("png fixture");
    }
    png_set_write_fn(png, &out, &png_append, nullptr);
    png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
    if (!spec.transparency.empty())
        png_set_tRNS(png, info, spec.transparency.data(), int(spec.transparency.size()), nullptr);
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    for (const std::string& row : spec.rows)
        rows.push_back(reinterpret_cast<png_bytep>(const_cast<char*>(row.data())));
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A JPEG of 1 (grey) or 3 (RGB) components, or of the colour space given;
// samples row by row. Baseline unless progressive.
inline std::string jpeg_file(int width, int height, int components, const std::vector<uint8_t>& samples,
                             int quality = 95, bool progressive = false, J_COLOR_SPACE space = JCS_UNKNOWN)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = space != JCS_UNKNOWN ? space : components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(&samples[size_t(info.next_scanline) * size_t(width * components)]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return out;
}

} // namespace testing_support
