#pragma once
// One small file of every format and variant the decoders handle, with the
// pixels each must give: the pixel table of the decoder tests, the files the
// robustness table cuts and flips, and the pak round trip's content.
#include "support/image_fixtures.h"
#include "support/j2k_fixtures.h"

#include <cstdint>
#include <string>
#include <vector>

namespace imagelib_test {

struct Fixture {
    std::string name;  // file name, its extension choosing the decoder
    std::string bytes;
    int width = 0;     // 0: the file gives no picture
    int height = 0;
    std::vector<uint32_t> pixels;  // empty: not compared exactly
    bool keepsPartial = false;     // a cut file still gives a picture of its size
};

inline std::string Png(const testing_support::PngSpec& spec)
{
    return testing_support::png_file(spec);
}

inline std::vector<Fixture> Fixtures()
{
    using namespace testing_support;
    std::vector<Fixture> out;

    // TGA: file rows bottom-up, bytes blue, green, red, alpha.
    std::string tga = tga_file(2, 2, {0, 0, 0, 0});
    tga.resize(18);
    tga += std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);  // first file row: the bottom
    tga += std::string("\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10", 8);
    out.push_back({"tga32.tga", tga, 2, 2, {0x0C0B0A09, 0x100F0E0D, 0x04030201, 0x08070605}});
    out.push_back({"tga24.tga", tga_file(2, 1, {0x112233, 0x445566}, 24), 0, 0, {}});

    // GIF: palette red, green, blue, white; index 3 transparent.
    GifSpec transparent;
    transparent.width = 3;
    transparent.height = 2;
    transparent.palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    transparent.indices = {0, 1, 3, 3, 2, 0};
    transparent.transparent = 3;
    out.push_back({"transparent.gif", gif_file(transparent), 3, 2,
                   {0xFFFF0000, 0xFF00FF00, 0, 0, 0xFF0000FF, 0xFFFF0000}, true});

    // Nine rows, row y in colour y: interlaced storage, normal order out.
    GifSpec interlaced;
    interlaced.width = 2;
    interlaced.height = 9;
    for (uint32_t i = 0; i < 9; ++i)
        interlaced.palette.push_back(0x101010 * (i + 1));
    for (uint8_t y = 0; y < 9; ++y)
        interlaced.indices.insert(interlaced.indices.end(), {y, y});
    interlaced.interlaced = true;
    std::vector<uint32_t> rows;
    for (uint32_t y = 0; y < 9; ++y)
        rows.insert(rows.end(), 2, 0xFF000000 | 0x101010 * (y + 1));
    out.push_back({"interlaced.gif", gif_file(interlaced), 2, 9, rows, true});

    // No colour table at all, and an index past a 4-entry table: opaque black.
    GifSpec bare;
    bare.width = 2;
    bare.height = 1;
    bare.indices = {1, 2};
    bare.codeSize = 2;
    out.push_back({"bare.gif", gif_file(bare), 2, 1, {0xFF000000, 0xFF000000}, true});
    GifSpec beyond;
    beyond.width = 2;
    beyond.height = 1;
    beyond.palette = {0x123456, 0x654321, 0, 0};
    beyond.indices = {1, 6};
    beyond.codeSize = 3;
    out.push_back({"beyond.gif", gif_file(beyond), 2, 1, {0xFF654321, 0xFF000000}, true});

    // The image data end after two of four pixels: the rest stay 0.
    GifSpec shortData;
    shortData.width = 2;
    shortData.height = 1;
    shortData.palette = {0x112233, 0x445566, 0, 0};
    shortData.indices = {1, 0};
    std::string stopped = gif_file(shortData);
    stopped[stopped.find(',') + 7] = 2;  // the image claims two rows
    out.push_back({"stopped.gif", stopped, 2, 2, {0xFF445566, 0xFF112233, 0, 0}, true});

    out.push_back({"trailer.gif", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14), 0, 0, {}});

    // PNG, each as 0xAARRGGBB.
    PngSpec palette;
    palette.width = 3;
    palette.height = 1;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.bitDepth = 2;
    palette.palette = {{0x10, 0x20, 0x30}, {0x40, 0x50, 0x60}, {0x70, 0x80, 0x90}};
    palette.transparency = {0x00, 0x80};
    palette.rows = {std::string(1, char(0x00 << 6 | 0x01 << 4 | 0x02 << 2))};
    out.push_back({"palette.png", Png(palette), 3, 1, {0x00102030, 0x80405060, 0xFF708090}});

    PngSpec grey1;
    grey1.width = 3;
    grey1.height = 1;
    grey1.colorType = PNG_COLOR_TYPE_GRAY;
    grey1.bitDepth = 1;
    grey1.rows = {std::string(1, char(0xA0))};  // 1 0 1
    out.push_back({"grey1.png", Png(grey1), 3, 1, {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}});

    PngSpec greyAlpha;
    greyAlpha.width = 2;
    greyAlpha.height = 1;
    greyAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    greyAlpha.rows = {std::string("\x40\x80\xC0\x10", 4)};
    out.push_back({"greyalpha.png", Png(greyAlpha), 2, 1, {0x80404040, 0x10C0C0C0}});

    PngSpec rgba;
    rgba.width = 2;
    rgba.height = 1;
    rgba.rows = {std::string("\x11\x22\x33\x44\x55\x66\x77\x88", 8)};
    out.push_back({"rgba.png", Png(rgba), 2, 1, {0x44112233, 0x88556677}});

    PngSpec rgba16;
    rgba16.width = 1;
    rgba16.height = 1;
    rgba16.bitDepth = 16;
    rgba16.rows = {std::string("\x12\x34\x56\x78\x9A\xBC\xDE\xF0", 8)};
    out.push_back({"rgba16.png", Png(rgba16), 1, 1, {0xDE12569A}});

    PngSpec adam7;
    adam7.width = 3;
    adam7.height = 3;
    adam7.colorType = PNG_COLOR_TYPE_RGB;
    adam7.interlaced = true;
    std::vector<uint32_t> adam7Pixels;
    for (int y = 0; y < 3; ++y) {
        std::string row;
        for (int x = 0; x < 3; ++x) {
            const uint8_t r = uint8_t(0x10 * (y * 3 + x + 1)), g = uint8_t(0xFF - r), b = uint8_t(x * 0x40);
            row += char(r);
            row += char(g);
            row += char(b);
            adam7Pixels.push_back(0xFF000000 | uint32_t(r) << 16 | uint32_t(g) << 8 | b);
        }
        adam7.rows.push_back(row);
    }
    out.push_back({"adam7.png", Png(adam7), 3, 3, adam7Pixels});

    // JPEG: grey gives equal channels (compared by the test, not exactly).
    std::vector<uint8_t> greySamples(16 * 8);
    for (size_t i = 0; i < greySamples.size(); ++i)
        greySamples[i] = uint8_t(0x40 + (i % 16) * 4);
    out.push_back({"grey.jpg", jpeg_file(16, 8, 1, greySamples), 16, 8, {}, true});

    // JPEG-2000, lossless: exact colours, always opaque.
    for (int components : {3, 4}) {
        std::vector<uint8_t> samples;
        std::vector<uint32_t> expected;
        for (int i = 0; i < 5 * 4; ++i) {
            const uint8_t r = uint8_t(i * 12), g = uint8_t(255 - i * 7), b = uint8_t(i * 5 + 3), a = uint8_t(i * 11);
            samples.insert(samples.end(), {r, g, b});
            if (components == 4)
                samples.push_back(a);
            expected.push_back(0xFF000000 | uint32_t(r) << 16 | uint32_t(g) << 8 | b);
        }
        for (bool jp2 : {false, true}) {
            const std::string name = "rgb" + std::to_string(components) + (jp2 ? ".jp2" : ".j2k");
            out.push_back({name, j2k_file(5, 4, components, samples, jp2), 5, 4, expected});
        }
    }
    return out;
}

} // namespace imagelib_test
