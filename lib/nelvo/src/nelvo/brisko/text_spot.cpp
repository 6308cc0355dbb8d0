/*
 * Wraps a text into lines and paints them with a sharp part, a fading part and a hidden rest.
 * Setters that affect the wrapping clear the list of lines, and an empty list is the sign that the
 * layout is due; draw and update_size then call break_lines. Colour, centring and the two
 * character counts are read at drawing time and leave the layout alone. Set the font and width
 * before asking for a size, because both decide where lines break.
 */
#include "nelvo/brisko/text_spot.h"

#include "engine/font/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Truncate.h"

#include <algorithm>
#include <cstddef>

namespace nelvo::brisko {

class TextSpot_Impl_ {
public:
    std::u16string text;
    Vivra::Font* font = nullptr;
    Vivra::Color color;
    int centered_lines = 0;
    int visible_count = 0;
    int fade_count = 0;
    float fade_factor = 0.5f;
    int block_width = 0;
    int block_height = 0;
    bool break_long_words = true;
    std::vector<std::u16string> lines;
};

namespace {

// The search goes on behind the inserted text, so a replacement is not scanned again. The searched
// string must not be empty, or the loop would not end.
void replace_all(std::u16string& text, const std::u16string& from, const std::u16string& to)
{
    for (std::size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

TextSpot::TextSpot() : m_impl(std::make_unique<TextSpot_Impl_>()) {}

TextSpot::~TextSpot() = default;

void TextSpot::set_text(const std::u16string& text)
{
    std::u16string stored = text;
    replace_all(stored, u"\\n", u"\n");
    replace_all(stored, u"\\t", u"    ");
    m_impl->text = std::move(stored);
    m_impl->lines.clear();
    // Counted after the escapes are replaced, because the count refers to stored characters;
    // clamped so that it fits an int.
    m_impl->visible_count = int(std::min<std::size_t>(m_impl->text.size(), INT32_MAX));
}

const std::u16string& TextSpot::text() const { return m_impl->text; }

void TextSpot::set_font(Vivra::Font* font)
{
    m_impl->font = font;
    m_impl->lines.clear();
}

Vivra::Color& TextSpot::set_color(const Vivra::Color& color)
{
    m_impl->color = color;
    // The reference gives direct access to the stored colour, and a change made through it shows
    // at the next draw.
    return m_impl->color;
}

void TextSpot::set_centered_lines(int centered) { m_impl->centered_lines = centered; }
void TextSpot::set_visible_count(int count) { m_impl->visible_count = count; }

void TextSpot::set_fade(int count, float factor)
{
    m_impl->fade_count = count;
    m_impl->fade_factor = factor;
}

void TextSpot::set_break_long_words(bool on) { m_impl->break_long_words = on; }

const std::vector<std::u16string>& TextSpot::lines() const { return m_impl->lines; }

void TextSpot::on_resized() { m_impl->lines.clear(); }

void TextSpot::update_size()
{
    // Lines already laid out are reused. Without a font the block is empty and the spot shrinks to
    // (0, 0).
    if (m_impl->lines.empty())
        break_lines();
    set_dimensions({m_impl->block_width, m_impl->block_height});
}

void TextSpot::break_lines()
{
    TextSpot_Impl_& d = *m_impl;
    d.lines.clear();
    d.block_width = 0;
    d.block_height = 0;
    if (!d.font)
        return;

    const std::u16string& text = d.text;
    const int limit = width();
    const std::size_t none = std::u16string::npos;
    std::size_t start = 0;
    std::size_t last_space = none;
    // Greedy wrapping, measuring from the line's start through the current character. At 10 pixels
    // a character and a limit of 50, "one two three" overflows at the "w" and breaks after "one",
    // overflows again at the "h" and breaks after "two", and ends with "three", which fits
    // exactly.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // Noted before measuring, so a space that itself overflows becomes the break, and the word
        // before it stays whole on its line.
        if (c == u' ')
            last_space = i;
        if (c == u'\n') {
            // Two line breaks in a row push an empty string, which keeps the blank line in the
            // height.
            d.lines.push_back(text.substr(start, i - start));
            start = i + 1;
            last_space = none;
            continue;
        }
        if (d.font->MeasureText(text.substr(start, i + 1 - start)) <= limit) {
            if (i + 1 == text.size()) {
                d.lines.push_back(text.substr(start));
                // Moving start to the end keeps the check after the loop from adding the last line
                // twice.
                start = text.size();
            }
        } else if (last_space != none) {
            // The space the line breaks at is dropped.
            d.lines.push_back(text.substr(start, last_space - start));
            start = last_space + 1;
            last_space = none;
        } else if (d.break_long_words) {
            d.lines.push_back(text.substr(start, i - start));
            start = i;
        }
    }
    // Reached with text left when the last character overflowed. A text ending in a line break has
    // nothing left, so no empty line follows it.
    if (start < text.size())
        d.lines.push_back(text.substr(start));

    for (const std::u16string& line : d.lines)
        d.block_width = std::max(d.block_width, d.font->MeasureText(line));
    if (!d.lines.empty()) {
        const int advance = d.font->Height() + d.font->LineGapOffset();
        // The gap counts between lines but not below the last: three lines of height 20 with a gap
        // of 4 give 3 * 24 - 4 = 68.
        d.block_height = int(d.lines.size()) * advance - d.font->LineGapOffset();
    }
}

void TextSpot::draw(Vivra::Graphics* g)
{
    TextSpot_Impl_& d = *m_impl;
    if (d.text.empty() || !d.font)
        return;
    if (d.lines.empty())
        break_lines();

    Vivra::Font& font = *d.font;
    Vivra::Color faded = d.color;
    faded.a = Vivra::TruncToInt32(double(faded.a) * d.fade_factor);
    // The clip is the spot's own rectangle in the target's pixels.
    const Vivra::IntRect clip(Vivra::TruncToInt32(double(g->transX) + left()),
                              Vivra::TruncToInt32(double(g->transY) + top()), width(), height());
    const int advance = font.Height() + font.LineGapOffset();

    int y = top() + font.Ascent();
    // Both counts are used up by characters in the lines, so spaces and breaks dropped by the
    // wrapping cost nothing. With lines "one" and "two", 4 full and 3 fading, "one" and "t" are
    // sharp, "wo" is faded, and 1 fading character is left for the next line.
    int full = d.visible_count;
    int fading = d.fade_count;
    for (const std::u16string& line : d.lines) {
        if (full <= 0 && fading <= 0)
            break;
        int x = left();
        // The whole line is measured, not its visible part, so a centred line stays put while it
        // is revealed.
        if (d.centered_lines != 0)
            x += (width() - font.MeasureText(line)) / 2;
        std::u16string rest = line;
        if (full > 0) {
            if (std::size_t(full) >= line.size()) {
                font.PaintText(g, x, y, line, d.color, clip);
                full -= int(line.size());
                rest.clear();
            } else {
                const std::u16string head = line.substr(0, std::size_t(full));
                rest = line.substr(std::size_t(full));
                font.PaintText(g, x, y, head, d.color, clip);
                // The tail starts where it would in the unbroken line,
                // kerning after the head's last character included.
                x += font.MeasureText(head) + font.MeasureCharAfter(rest.front(), head.back()) -
                     font.MeasureChar(rest.front());
                full = 0;
            }
        }
        if (fading > 0 && !rest.empty()) {
            if (std::size_t(fading) >= rest.size()) {
                font.PaintText(g, x, y, rest, faded, clip);
                fading -= int(rest.size());
            } else {
                font.PaintText(g, x, y, rest.substr(0, std::size_t(fading)), faded, clip);
                fading = 0;
            }
        }
        y += advance;
    }
}

} // namespace nelvo::brisko
