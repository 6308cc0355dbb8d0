// mkfont: draws the glyphs of a system face into a PNG strip and writes the
// font descriptor that maps them, so that the game's image fonts are made
// from fonts we are free to ship (DejaVu) instead of drawn by hand.
//
//   mkfont <family> <points> <output stem> [--bold] [--italic] [--chars TEXT]
//
// writes "<stem>.png" and "<stem>.txt". The strip holds the printable ASCII
// characters and the characters of TEXT (UTF-8), white with the face's
// anti-aliased coverage as alpha, each in a cell of the line's full height
// (ascent + descent) with one clear column between cells. The descriptor
// makes one layer "Main" at the face's ascent, with each character's cell,
// its offset (the glyph's left bearing) and its advance. A descriptor with
// characters beyond ASCII is written as UTF-16 with its byte-order mark.
// Both files are replaced whole, so a failed run leaves the old ones.
#include "engine/imagelib/ImageLib.h"
#include "nelvo/codepage.h"
#include "nelvo/file_replacement.h"
#include "platform/font_face.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

struct Cell {
    char16_t ch = 0;
    int32_t x = 0;        // in the strip
    int32_t width = 0;    // the glyph's ink
    int32_t left = 0;     // left bearing: the descriptor's offset x
    int32_t advance = 0;
};

int Usage()
{
    std::fputs("usage: mkfont <family> <points> <output stem> [--bold] [--italic] [--chars TEXT]\n", stderr);
    return 2;
}

// A character as a descriptor token: quoted, so that separators, '#' and ';'
// stay characters. Inside quotes a backslash escapes the next character, so
// the backslash is written twice; the double quote is put in single quotes.
std::u16string Token(char16_t ch)
{
    if (ch == u'\\')
        return u"\"\\\\\"";
    if (ch == u'"')
        return u"'\"'";
    return std::u16string(u"\"") + ch + u"\"";
}

std::u16string Number(int64_t value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

std::u16string Describe(const std::vector<Cell>& cells, const std::string& family, int points, int32_t ascent,
                        int32_t height, const std::string& imageName)
{
    std::u16string chars, rects, offsets, widths;
    for (const Cell& cell : cells) {
        const std::u16string gap = chars.empty() ? u"" : u" ";
        chars += gap + Token(cell.ch);
        rects += gap + u"(" + Number(cell.x) + u" 0 " + Number(cell.width) + u" " + Number(height) + u")";
        offsets += gap + u"(" + Number(cell.left) + u" 0)";
        widths += gap + Number(cell.advance);
    }
    std::u16string text = u"# " + nelvo::from_utf8(family) + u" at " + Number(points) + u" points, made by mkfont.\n";
    text += u"SetDefaultPointSize " + Number(points) + u";\n";
    text += u"CreateLayer Main;\n";
    text += u"LayerSetImage Main '" + nelvo::from_utf8(imageName) + u"';\n";
    text += u"LayerSetAscent Main " + Number(ascent) + u";\n";
    text += u"LayerSetImageMap Main\n  (" + chars + u")\n  (" + rects + u");\n";
    text += u"LayerSetCharOffsets Main\n  (" + chars + u")\n  (" + offsets + u");\n";
    text += u"LayerSetCharWidths Main\n  (" + chars + u")\n  (" + widths + u");\n";
    return text;
}

// ASCII stays bytes; anything else makes the file UTF-16 little-endian.
std::string Encode(const std::u16string& text)
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
    if (ascii)
        return std::string(text.begin(), text.end());
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return Usage();
    const std::string family = argv[1];
    const int points = std::atoi(argv[2]);
    const std::string stem = argv[3];
    bool bold = false;
    bool italic = false;
    std::set<char16_t> wanted;
    for (char16_t c = 32; c < 127; ++c)
        wanted.insert(c);
    for (int i = 4; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--bold") {
            bold = true;
        } else if (option == "--italic") {
            italic = true;
        } else if (option == "--chars" && i + 1 < argc) {
            for (char16_t c : nelvo::from_utf8(argv[++i]))
                if (c >= 32 && (c < 0xD800 || c > 0xDFFF))
                    wanted.insert(c);
        } else {
            return Usage();
        }
    }
    if (points < 1 || points > 500)
        return Usage();

    // As the system fonts size a face: points × 96 ÷ 72, rounded.
    const int32_t pixelSize = (points * 96 + 36) / 72;
    std::unique_ptr<platform::FontFace> face = platform::FontFace::Open(family, bold, italic, pixelSize);
    if (!face) {
        std::fprintf(stderr, "mkfont: no face for \"%s\"\n", family.c_str());
        return 1;
    }
    const int32_t ascent = face->Ascent();
    const int32_t height = face->Ascent() + face->Descent();

    std::vector<Cell> cells;
    int32_t stripWidth = 0;
    for (char16_t c : wanted) {
        const platform::GlyphBitmap& glyph = face->Glyph(c);
        Cell cell;
        cell.ch = c;
        cell.x = stripWidth;
        cell.width = glyph.width;
        cell.left = glyph.left;
        cell.advance = face->Advance(c);
        cells.push_back(cell);
        stripWidth += glyph.width + (glyph.width > 0 ? 1 : 0);
    }

    ImageLib::Image strip(std::max(stripWidth, 1), std::max(height, 1));
    for (const Cell& cell : cells) {
        const platform::GlyphBitmap& glyph = face->Glyph(cell.ch);
        for (int32_t row = 0; row < glyph.height; ++row) {
            // Rows above the ascent or below the descent are cut.
            const int32_t y = ascent - glyph.top + row;
            if (y < 0 || y >= height)
                continue;
            for (int32_t column = 0; column < glyph.width; ++column) {
                const uint32_t coverage = glyph.coverage[size_t(row) * size_t(glyph.width) + size_t(column)];
                strip.bits[size_t(y) * size_t(strip.width) + size_t(cell.x + column)] = coverage << 24 | 0xFFFFFFu;
            }
        }
    }

    const std::string imageName = stem.substr(stem.find_last_of('/') + 1) + ".png";
    if (!ImageLib::WritePngImage(stem + ".png", &strip)) {
        std::fprintf(stderr, "mkfont: cannot write %s.png\n", stem.c_str());
        return 1;
    }
    const std::string descriptor = Encode(Describe(cells, face->FamilyName(), points, ascent, height, imageName));
    if (!nelvo::write_file_replacing(stem + ".txt", descriptor)) {
        std::fprintf(stderr, "mkfont: cannot write %s.txt\n", stem.c_str());
        return 1;
    }
    return 0;
}
