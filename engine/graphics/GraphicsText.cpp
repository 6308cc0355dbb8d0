// The text writers of the drawing context: one run with colour codes and
// justification, and word-wrapped text in a rectangle.
#include "engine/font/Font.h"
#include "nelvo/hex_digit.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Truncate.h"

#include <algorithm>

namespace Vivra {

namespace {

// A colour code is "^", six characters and one more that is skipped.
constexpr size_t kCodeLength = 8;

uint32_t HexDigit(char16_t c)
{
    int digit = nelvo::hex_digit_value(c);
    return digit < 0 ? 0 : uint32_t(digit);   // anything else counts as 0
}

// The 0xRRGGBB a code at text[at] (its "^") asks for; at + 8 <= text.size().
uint32_t CodeColor(const std::u16string& text, size_t at, uint32_t startColor)
{
    if (text[at + 1] == u'o')
        return text.compare(at + 1, 6, u"oldclr") == 0 ? startColor & 0xFFFFFF : 0;
    uint32_t rgb = 0;
    for (size_t k = 1; k <= 6; ++k)
        rgb = rgb * 16 + HexDigit(text[at + k]);
    return rgb;
}

} // namespace

int32_t Graphics::WriteString(const std::u16string& text, int32_t x, int32_t y, int32_t width,
                              int32_t justification, bool draw, int32_t start, int32_t length, int32_t startColor)
{
    if (!font)
        return 0;
    const uint32_t oldColor = startColor == -1 ? color.ToInt() : uint32_t(startColor);

    if (draw && (justification == 0 || justification == 1)) {
        const int64_t room = int64_t(width) - WriteString(text, 0, 0, width, -1, false, start, length, startColor);
        x = WrapToInt32(int64_t(x) + (justification == 0 ? room / 2 : room));
    }

    // A negative start would index before the text: it starts at the first
    // character instead.
    const size_t begin = start < 0 ? 0 : size_t(start);
    const size_t end = length < 0 ? text.size() : std::min(text.size(), begin + size_t(length));
    // Nothing can appear on a context without a target: the font is not asked
    // to paint there (measuring still counts every run).
    const bool paint = draw && destImage != &nullImage;

    std::u16string piece;
    int64_t offset = 0;
    size_t i = begin;
    while (i < end) {
        const char16_t c = text[i];
        if (c != u'^' || !colorCodes) {
            piece += c;
            ++i;
            continue;
        }
        if (i + 1 < end && text[i + 1] == u'^') {
            piece += u'^';
            i += 2;
            continue;
        }
        if (i + kCodeLength > end)
            break;   // a cut-off code: the rest is neither written nor measured
        if (draw) {
            if (paint && !piece.empty())
                font->PaintText(this, WrapToInt32(x + offset), y, piece, color, clipRect);
            const uint32_t rgb = CodeColor(text, i, oldColor);
            color.r = int32_t((rgb >> 16) & 0xFF);
            color.g = int32_t((rgb >> 8) & 0xFF);
            color.b = int32_t(rgb & 0xFF);
        }
        offset += font->MeasureText(piece);
        piece.clear();
        i += kCodeLength;
    }
    if (paint && !piece.empty())
        font->PaintText(this, WrapToInt32(x + offset), y, piece, color, clipRect);
    return WrapToInt32(offset + font->MeasureText(piece));
}

int32_t Graphics::WriteWordWrapped(const IntRect& rect, const std::u16string& text, int32_t lineSpacing,
                                   int32_t justification, int32_t* widest, int32_t maxChars, int32_t* lastWidth)
{
    if (!font)
        return 0;
    const Color savedColor = color;
    // The colour "^oldclr^" returns to. An opaque colour loses its alpha byte
    // so that white never reads as −1, "the current colour".
    uint32_t packed = color.ToInt();
    if (color.a == 255)
        packed &= 0x00FFFFFF;
    const int32_t startColor = int32_t(packed);

    const size_t length = text.size();
    const int64_t limit = maxChars < 0 ? int64_t(length) : int64_t(maxChars);
    int64_t lineY = int64_t(font->Ascent()) - font->AscentPadding();
    if (lineSpacing == -1)
        lineSpacing = font->LineAdvance();

    // Characters from..to (exclusive), cut at the limit; 0 when none remain.
    auto count = [&](size_t from, size_t to) -> int32_t {
        const int64_t n = std::min<int64_t>(int64_t(to) - int64_t(from), limit - int64_t(from));
        return n > 0 ? int32_t(std::min<int64_t>(n, INT32_MAX)) : 0;
    };
    auto write = [&](size_t from, int32_t n, int64_t indentX) {
        const int32_t w = WriteString(text, WrapToInt32(int64_t(rect.x) + indentX), WrapToInt32(rect.y + lineY),
                                      rect.width, justification, true, int32_t(from), n, startColor);
        if (widest && w > *widest)
            *widest = w;
        return w;
    };

    if (widest)
        *widest = 0;
    size_t lineStart = 0;
    size_t pos = 0;
    int64_t lineWidth = 0;
    int64_t indent = 0;
    char16_t previous = 0;
    char16_t c = 0;
    bool haveBreak = false;
    size_t breakPos = 0;
    bool stopped = false;
    if (lastWidth)
        indent = lineWidth = *lastWidth;

    while (pos < length) {
        c = text[pos];
        if (c == u'^' && colorCodes && pos + 1 < length) {
            if (text[pos + 1] != u'^') {
                pos += kCodeLength;   // a code takes no width
                continue;
            }
            ++pos;   // "^^" is measured as one "^"
        } else if (c == u' ') {
            haveBreak = true;
            breakPos = pos;
        } else if (c == u'\n') {
            lineWidth = int64_t(rect.width) + 1;   // forces the break
            haveBreak = true;
            breakPos = pos;
            ++pos;
        }
        lineWidth += font->MeasureCharAfter(c, previous);
        previous = c;
        if (lineWidth <= rect.width) {
            ++pos;
            continue;
        }

        if (haveBreak) {
            const int64_t physY = TruncToInt32(double(int64_t(rect.y) + lineY) + double(transY));
            const int64_t top = clipRect.y;
            // Lines outside the clip are only counted.
            if (physY >= top && physY < top + clipRect.height + lineSpacing) {
                const int32_t n = count(lineStart, breakPos);
                if (n > 0)
                    write(lineStart, n, indent);
            }
            if (indent + lineWidth < 0) {
                stopped = true;
                break;
            }
            pos = breakPos + 1;
            if (text[breakPos] != u'\n') {
                while (pos < length && text[pos] == u' ')
                    ++pos;
            }
            lineStart = pos;
        } else {
            // A word wider than the line breaks between characters, at least
            // one of them on each line.
            if (pos == lineStart)
                ++pos;
            const int32_t n = count(lineStart, pos);
            if (n == 0) {
                stopped = true;
                break;
            }
            const int32_t w = write(lineStart, n, indent);
            if (w < 0) {
                stopped = true;
                break;
            }
            if (lastWidth)
                *lastWidth = w;
            lineStart = pos;
        }
        previous = 0;
        indent = 0;
        lineWidth = 0;
        haveBreak = false;
        lineY += lineSpacing;
    }

    if (!stopped) {
        if (lineStart < length) {
            const int32_t n = count(lineStart, length);
            if (n > 0) {
                const int32_t w = write(lineStart, n, indent);
                if (w >= 0) {
                    if (lastWidth)
                        *lastWidth = w;
                    lineY += lineSpacing;
                }
            }
        } else if (c == u'\n') {
            // A text ending in a line feed has one more, empty, line.
            lineY += lineSpacing;
            if (lastWidth)
                *lastWidth = 0;
        }
    }

    color = savedColor;
    return WrapToInt32(lineY - lineSpacing + font->Descent());
}

int32_t Graphics::GetWordWrappedHeight(int32_t width, const std::u16string& text, int32_t lineSpacing,
                                       int32_t* widest)
{
    // A context without a target draws nothing and has the default switches.
    Graphics measure;
    measure.SetFont(font);
    return measure.WriteWordWrapped(IntRect(0, 0, width, 0), text, lineSpacing, -1, widest, -1, nullptr);
}

} // namespace Vivra
