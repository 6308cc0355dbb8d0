#pragma once
// An image font drawn from a system face: the glyphs in one PNG strip and the
// font descriptor that maps them. Shared by the font tool and the demo
// content generator, which also writes text on its pictures with the same
// strips, so that a picture's label and the game's text look alike.
#include "engine/imagelib/ImageLib.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fontstrip {

struct Options {
    std::string family;
    int points = 12;
    bool bold = false;
    bool italic = false;
    // Characters beyond printable ASCII, which every strip holds.
    std::set<char16_t> extra;
    // A second layer "Shadow" drawn first, this far right and down, in
    // translucent black; none when both are 0.
    int32_t shadow_dx = 0;
    int32_t shadow_dy = 0;
};

struct Cell {
    char16_t ch = 0;
    int32_t x = 0;        // in the strip
    int32_t width = 0;    // the glyph's ink
    int32_t left = 0;     // left bearing: the descriptor's offset x
    int32_t advance = 0;
};

struct Strip {
    Options options;
    std::string family;   // the face's own family name
    int32_t ascent = 0;
    int32_t height = 0;   // ascent + descent
    std::vector<Cell> cells;
    std::unique_ptr<ImageLib::Image> image;
};

// The printable characters of windows-1251 above ASCII, at their Unicode
// code points.
std::set<char16_t> cp1251_letters();

// Null (and the reason in *error) when the face cannot be opened or the
// point size is outside 1..500.
std::unique_ptr<Strip> make_strip(const Options& options, std::string* error);

// The descriptor text naming image_name as the layers' picture: 8-bit when
// every character is ASCII, else UTF-16 little-endian with its byte-order
// mark.
std::string descriptor(const Strip& strip, const std::string& image_name);

// Writes "<stem>.png" and "<stem>.txt", each replaced whole.
bool write_font(const Strip& strip, const std::string& stem, std::string* error);

// Text on a picture: the advance of text, and text drawn with its baseline
// at y in the colour rgb (0xRRGGBB), blended over what is there. Characters
// the strip lacks are skipped.
int32_t text_width(const Strip& strip, const std::u16string& text);
void draw_text(const Strip& strip, ImageLib::Image& target, int32_t x, int32_t baseline, const std::u16string& text,
               uint32_t rgb);

} // namespace fontstrip
