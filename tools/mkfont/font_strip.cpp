/*
 * Rasterises a system face into one strip of glyph cells, saves the strip as a PNG with a text
 * descriptor, and measures or draws text with it. make_strip comes first: it fills the cells in
 * ascending character order, and the lookup behind text_width and draw_text depends on that order.
 * descriptor turns the same cells into layer commands, and write_font stores them beside the
 * picture. Glyphs are kept white with their coverage as alpha, so the colour is chosen only when
 * text is drawn.
 */
#include "tools/mkfont/font_strip.h"

#include "nelvo/codepage.h"
#include "nelvo/file_replacement.h"
#include "platform/font_face.h"

#include <algorithm>

namespace fontstrip {

namespace {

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

// Digits and the minus sign are ASCII, so each byte widens to one UTF-16 unit. Bearings and shadow
// offsets may be negative.
std::u16string Number(int64_t value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// The commands that give layer its image and every character's cell,
// offset and advance.
std::u16string LayerCommands(const Strip& strip, const std::u16string& layer, const std::string& imageName)
{
    // Entry n of each list belongs to the same cell, so all four must grow together. A cell for A
    // with x 10, width 7, left 1 and advance 9 in a strip 15 high adds "A", (10 0 7 15), (1 0) and
    // 9.
    std::u16string chars, rects, offsets, widths;
    for (const Cell& cell : strip.cells) {
        // Taken before chars grows, so the first cell gets no blank in any list.
        const std::u16string gap = chars.empty() ? u"" : u" ";
        chars += gap + Token(cell.ch);
        rects += gap + u"(" + Number(cell.x) + u" 0 " + Number(cell.width) + u" " + Number(strip.height) + u")";
        offsets += gap + u"(" + Number(cell.left) + u" 0)";
        widths += gap + Number(cell.advance);
    }
    std::u16string text = u"CreateLayer " + layer + u";\n";
    text += u"LayerSetImage " + layer + u" '" + nelvo::from_utf8(imageName) + u"';\n";
    text += u"LayerSetAscent " + layer + u" " + Number(strip.ascent) + u";\n";
    text += u"LayerSetImageMap " + layer + u"\n  (" + chars + u")\n  (" + rects + u");\n";
    text += u"LayerSetCharOffsets " + layer + u"\n  (" + chars + u")\n  (" + offsets + u");\n";
    text += u"LayerSetCharWidths " + layer + u"\n  (" + chars + u")\n  (" + widths + u");\n";
    return text;
}

// ASCII stays bytes; anything else makes the file UTF-16 little-endian.
std::string Encode(const std::u16string& text)
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
    if (ascii)
        return std::string(text.begin(), text.end());
    // The byte-order mark, then the low byte of each unit first: U+0416 becomes 16 04. A family or
    // image name beyond ASCII leads here too, not only the cells' characters.
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    return bytes;
}

// Binary search, valid only while the cells are sorted by ch. Null when the strip has no cell for
// ch.
const Cell* FindCell(const Strip& strip, char16_t ch)
{
    auto it = std::lower_bound(strip.cells.begin(), strip.cells.end(), ch,
                               [](const Cell& cell, char16_t c) { return cell.ch < c; });
    return it != strip.cells.end() && it->ch == ch ? &*it : nullptr;
}

} // namespace

std::set<char16_t> cp1251_letters()
{
    std::set<char16_t> letters;
    // The lower half of the code page is ASCII, which make_strip adds by itself.
    for (int byte = 0x80; byte < 0x100; ++byte) {
        const char16_t ch = nelvo::cp1251_to_unicode(static_cast<unsigned char>(byte));
        // Leave out the code page's hole and the no-break space's kin that
        // have no ink worth a cell.
        if (ch >= 0xA0 && ch != 0xFFFD)
            letters.insert(ch);
    }
    return letters;
}

std::unique_ptr<Strip> make_strip(const Options& options, std::string* error)
{
    if (options.points < 1 || options.points > 500) {
        *error = "the point size must be 1 to 500";
        return nullptr;
    }
    // As the system fonts size a face: points × 96 ÷ 72, rounded.
    const int32_t pixelSize = (options.points * 96 + 36) / 72;
    // Adding 36, half the divisor, does the rounding: 11 points give (1056 + 36) / 72 = 15 pixels,
    // where plain division would cut 14.67 to 14.
    std::unique_ptr<platform::FontFace> face =
        platform::FontFace::Open(options.family, options.bold, options.italic, pixelSize);
    if (!face) {
        *error = "no face for \"" + options.family + "\"";
        return nullptr;
    }
    auto strip = std::make_unique<Strip>();
    strip->options = options;
    strip->family = face->FamilyName();
    strip->ascent = face->Ascent();
    strip->height = face->Ascent() + face->Descent();

    // The set drops characters that extra repeats from ASCII and yields the rest in ascending
    // order, as FindCell needs.
    std::set<char16_t> wanted = options.extra;
    for (char16_t c = 32; c < 127; ++c)
        wanted.insert(c);
    int32_t stripWidth = 0;
    for (char16_t c : wanted) {
        // Control characters and surrogate halves get no cell, so draw_text later passes over
        // them.
        if (c < 32 || (c >= 0xD800 && c <= 0xDFFF))
            continue;
        const platform::GlyphBitmap& glyph = face->Glyph(c);
        Cell cell;
        cell.ch = c;
        cell.x = stripWidth;
        cell.width = glyph.width;
        cell.left = glyph.left;
        cell.advance = face->Advance(c);
        strip->cells.push_back(cell);
        // The clear column follows ink only: a glyph 7 wide at x 0 puts the next one at 8. A glyph
        // without ink takes no room and shares its x with the next cell.
        stripWidth += glyph.width + (glyph.width > 0 ? 1 : 0);
    }

    // The width is known only once every glyph is measured, hence a second pass for the pixels. At
    // least one pixel each way, even when no glyph has ink.
    strip->image = std::make_unique<ImageLib::Image>(std::max(stripWidth, 1), std::max(strip->height, 1));
    for (const Cell& cell : strip->cells) {
        const platform::GlyphBitmap& glyph = face->Glyph(cell.ch);
        // The baseline lies at row ascent and glyph.top counts upwards from it: with ascent 12 and
        // top 9, the first row lands at y 3.
        for (int32_t row = 0; row < glyph.height; ++row) {
            // Rows above the ascent or below the descent are cut.
            const int32_t y = strip->ascent - glyph.top + row;
            if (y < 0 || y >= strip->height)
                continue;
            for (int32_t column = 0; column < glyph.width; ++column) {
                const uint32_t coverage = glyph.coverage[size_t(row) * size_t(glyph.width) + size_t(column)];
                strip->image->bits[size_t(y) * size_t(strip->image->width) + size_t(cell.x + column)] =
                    coverage << 24 | 0xFFFFFFu;
            }
        }
    }
    return strip;
}

std::string descriptor(const Strip& strip, const std::string& imageName)
{
    std::u16string text = u"# " + nelvo::from_utf8(strip.family) + u" at " + Number(strip.options.points) +
                          u" points, made by mkfont.\n";
    text += u"SetDefaultPointSize " + Number(strip.options.points) + u";\n";
    // Either offset alone is enough, and a negative one moves the shadow left or up.
    const bool shadow = strip.options.shadow_dx != 0 || strip.options.shadow_dy != 0;
    if (shadow) {
        // Drawn first (a lower order), offset and darkened; the face's own
        // layer comes on top of it.
        text += LayerCommands(strip, u"Shadow", imageName);
        text += u"LayerSetOffset Shadow (" + Number(strip.options.shadow_dx) + u" " +
                Number(strip.options.shadow_dy) + u");\n";
        text += u"LayerSetColorMult Shadow (0 0 0 0.6);\n";
        text += u"LayerSetBaseOrder Shadow -1;\n";
    }
    text += LayerCommands(strip, u"Main", imageName);
    return Encode(text);
}

bool write_font(const Strip& strip, const std::string& stem, std::string* error)
{
    // The descriptor names the picture without its folder: "fonts/body" gives "body.png". With no
    // slash, npos + 1 wraps to 0 and the whole stem is kept.
    const std::string imageName = stem.substr(stem.find_last_of('/') + 1) + ".png";
    // The picture goes first, so when it cannot be written the descriptor is left untouched.
    if (!ImageLib::WritePngImage(stem + ".png", strip.image.get())) {
        *error = "cannot write " + stem + ".png";
        return false;
    }
    if (!nelvo::write_file_replacing(stem + ".txt", descriptor(strip, imageName))) {
        *error = "cannot write " + stem + ".txt";
        return false;
    }
    return true;
}

// Adds up the same advances by which draw_text moves x, so a caller can place text before drawing
// it. Empty text gives 0.
int32_t text_width(const Strip& strip, const std::u16string& text)
{
    int32_t width = 0;
    for (char16_t ch : text) {
        if (const Cell* cell = FindCell(strip, ch))
            width += cell->advance;
    }
    return width;
}

void draw_text(const Strip& strip, ImageLib::Image& target, int32_t x, int32_t baseline, const std::u16string& text,
               uint32_t rgb)
{
    // Strip row 0 is the top of the line, ascent rows above the baseline.
    const int32_t top = baseline - strip.ascent;
    for (char16_t ch : text) {
        const Cell* cell = FindCell(strip, ch);
        if (!cell)
            continue;
        for (int32_t row = 0; row < strip.height; ++row) {
            const int32_t ty = top + row;
            if (ty < 0 || ty >= target.height)
                continue;
            for (int32_t column = 0; column < cell->width; ++column) {
                const int32_t tx = x + cell->left + column;
                if (tx < 0 || tx >= target.width)
                    continue;
                // Only the strip's alpha is read; the colour comes from rgb.
                const uint32_t a =
                    strip.image->bits[size_t(row) * size_t(strip.image->width) + size_t(cell->x + column)] >> 24;
                if (a == 0)
                    continue;
                uint32_t& pixel = target.bits[size_t(ty) * size_t(target.width) + size_t(tx)];
                const uint32_t da = pixel >> 24;
                uint32_t out = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    const uint32_t s = (rgb >> shift) & 0xFF;
                    const uint32_t d = (pixel >> shift) & 0xFF;
                    // A linear mix per channel: s 255 over d 0 at a 128 gives 128.
                    out |= ((s * a + d * (255 - a)) / 255) << shift;
                }
                // Over an opaque pixel the result stays opaque: 128 + 255 × 127 / 255 = 255.
                const uint32_t oa = a + da * (255 - a) / 255;
                pixel = oa << 24 | out;
            }
        }
        x += cell->advance;
    }
}

} // namespace fontstrip
