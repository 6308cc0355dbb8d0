// The system font: metrics and advances from the platform's face, glyph
// coverage blended straight into the target's locked surface.
#include "engine/font/SysFont.h"

#include "engine/app/VivraAppBase.h"
#include "engine/display/DDInterface.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Truncate.h"
#include "engine/images/DDImage.h"
#include "nelvo/codepage.h"
#include "platform/font_face.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Vivra {

namespace {

// There is one resolution here: the logical pixels per inch of every
// window's context.
constexpr int32_t kPixelsPerInch = 96;

// a × b ÷ c rounded to nearest, halves away from zero (MulDiv).
int32_t MulDivRound(int32_t a, int32_t b, int32_t c)
{
    const int64_t n = int64_t(a) * b;
    const int64_t half = c / 2;
    return int32_t(n >= 0 ? (n + half) / c : -((-n + half) / c));
}

std::u32string FromNarrow(const std::string& text)
{
    std::u32string out;
    out.reserve(text.size());
    for (unsigned char byte : text)
        out.push_back(nelvo::cp1251_to_unicode(byte));
    return out;
}

// UTF-16 with its pairs joined; a lone surrogate stays a character of its own.
std::u32string FromWide(const std::u16string& text)
{
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            out.push_back(0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The locked surface, drawn through the display's colour conversion: a
// channel is read as its bits placed at the top of a byte, and written
// through the display's 8-bit conversion tables.
class Canvas {
public:
    Canvas(const SurfaceLock& lock, const DDImage& image) : m_format(image.display->pixelFormat)
    {
        const int32_t bits = lock.BitCount();
        m_first = lock.Pixels();
        m_pitch = lock.Pitch();
        m_bytes = bits / 8;
        // Only the display's own 16- and 32-bit layouts are drawn.
        const bool layout = (bits == 16 || bits == 32) && m_format.bitCount == bits &&
                            m_format.redMask == lock.RedMask() && m_format.greenMask == lock.GreenMask() &&
                            m_format.blueMask == lock.BlueMask();
        const int32_t widths[3] = {m_format.redBits, m_format.greenBits, m_format.blueBits};
        bool channels = true;
        for (int32_t w : widths)
            channels = channels && w >= 1 && w <= 8;
        m_usable = m_first && layout && channels && m_pitch >= image.Width() * m_bytes;
        m_width = image.Width();
        m_height = image.Height();
        m_tables[0] = image.display->redConversion;
        m_tables[1] = image.display->greenConversion;
        m_tables[2] = image.display->blueConversion;
    }

    bool Usable() const { return m_usable; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }

    // Each channel: background + (colour − background) × coverage ÷ 255,
    // rounded to nearest. Coverage 0 leaves the pixel as it was.
    void Blend(int32_t x, int32_t y, uint32_t coverage, const uint32_t colour[3])
    {
        if (coverage == 0)
            return;
        uint8_t* at = m_first + size_t(y) * size_t(m_pitch) + size_t(x) * size_t(m_bytes);
        uint32_t value = 0;
        std::memcpy(&value, at, size_t(m_bytes));
        const int32_t shifts[3] = {m_format.redShift, m_format.greenShift, m_format.blueShift};
        const int32_t widths[3] = {m_format.redBits, m_format.greenBits, m_format.blueBits};
        uint32_t out = value & ~(m_format.redMask | m_format.greenMask | m_format.blueMask);
        for (int k = 0; k < 3; ++k) {
            const uint32_t background = ((value >> shifts[k]) << (8 - widths[k])) & 255u;
            const uint32_t mixed = (background * (255u - coverage) + colour[k] * coverage + 127u) / 255u;
            out |= m_tables[k][mixed];
        }
        std::memcpy(at, &out, size_t(m_bytes));
    }

private:
    const PixelFormat& m_format;
    uint8_t* m_first = nullptr;
    int32_t m_pitch = 0;
    int32_t m_bytes = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    const uint32_t* m_tables[3] = {};
    bool m_usable = false;
};

} // namespace

SysFont::SysFont(const std::string& face, int32_t pointSize, bool bold, bool italic, bool underline)
    : m_app(gVivraApp), m_underline(underline)
{
    Create(face, pointSize, bold, italic);
}

SysFont::SysFont(VivraAppBase* application, const std::string& face, int32_t pointSize, int32_t /*charSet*/,
                 bool bold, bool italic, bool underline)
    : m_app(application), m_underline(underline)
{
    Create(face, pointSize, bold, italic);
}

SysFont::SysFont(const SysFont& other) : Font(), m_app(other.m_app), m_underline(other.m_underline)
{
    if (other.m_face)
        m_face = other.m_face->Clone();
    ascent = other.ascent;
    height = other.height;
}

SysFont::~SysFont() = default;

void SysFont::Create(const std::string& face, int32_t pointSize, bool bold, bool italic)
{
    m_face = platform::FontFace::Open(face, bold, italic, MulDivRound(pointSize, kPixelsPerInch, 72));
    if (!m_face)
        return;
    ascent = m_face->Ascent();
    height = int32_t(int64_t(m_face->Ascent()) + m_face->Descent());
}

std::unique_ptr<Font> SysFont::Clone() const
{
    return std::make_unique<SysFont>(*this);
}

std::string SysFont::FaceName() const
{
    return m_face ? m_face->FamilyName() : std::string();
}

std::string SysFont::StyleName() const
{
    return m_face ? m_face->StyleName() : std::string();
}

int32_t SysFont::PixelSize() const
{
    return m_face ? m_face->PixelSize() : 0;
}

int32_t SysFont::Measure(const std::u32string& text)
{
    if (!m_face)
        return 0;
    int64_t width = 0;
    for (char32_t c : text)
        width += m_face->Advance(c);
    return WrapToInt32(width);
}

int32_t SysFont::MeasureNarrowText(const std::string& text)
{
    return Measure(FromNarrow(text));
}

int32_t SysFont::MeasureText(const std::u16string& text)
{
    return Measure(FromWide(text));
}

int32_t SysFont::MeasureChar(char16_t c)
{
    return m_face ? m_face->Advance(c) : 0;
}

int32_t SysFont::MeasureCharAfter(char16_t c, char16_t)
{
    return MeasureChar(c);
}

void SysFont::PaintNarrowText(Graphics* g, int32_t x, int32_t y, const std::string& text, const Color& color,
                              const IntRect& clip)
{
    Paint(g, x, y, FromNarrow(text), color, clip);
}

void SysFont::PaintText(Graphics* g, int32_t x, int32_t y, const std::u16string& text, const Color& color,
                        const IntRect& clip)
{
    Paint(g, x, y, FromWide(text), color, clip);
}

void SysFont::Paint(Graphics* g, int32_t x, int32_t y, const std::u32string& text, const Color& color,
                    const IntRect& clip)
{
    if (!g || !m_face || text.empty())
        return;
    auto* image = dynamic_cast<DDImage*>(g->destImage);
    if (!image || !image->GetSurface())
        return;
    // Only the clip rectangle inside the image is touched.
    const int64_t left = std::max<int64_t>(clip.x, 0);
    const int64_t top = std::max<int64_t>(clip.y, 0);
    const int64_t right = std::min<int64_t>(int64_t(clip.x) + clip.width, image->Width());
    const int64_t bottom = std::min<int64_t>(int64_t(clip.y) + clip.height, image->Height());
    if (left >= right || top >= bottom)
        return;
    const Color c = color.Clamped();
    const int64_t start = TruncToInt32(double(x) + g->transX);
    const int64_t baseline = int64_t(TruncToInt32(double(y) - ascent + 1 + g->transY)) + ascent;

    // Hands each glyph's coverage block, and the underline's, to cover (x,
    // y, width, height, coverage or null for full) with the part inside the
    // clip as x0..x1, y0..y1.
    const auto walk = [&](auto cover) {
        const auto block = [&](int64_t bx, int64_t by, int32_t w, int32_t h, const uint8_t* coverage) {
            const int64_t x0 = std::max(bx, left), x1 = std::min(bx + w, right);
            const int64_t y0 = std::max(by, top), y1 = std::min(by + h, bottom);
            if (x0 < x1 && y0 < y1)
                cover(bx, by, w, h, coverage, x0, x1, y0, y1);
        };
        int64_t pen = start;
        for (char32_t ch : text) {
            const platform::GlyphBitmap& glyph = m_face->Glyph(ch);
            if (!glyph.coverage.empty())
                block(pen + glyph.left, baseline - glyph.top, glyph.width, glyph.height, glyph.coverage.data());
            pen += m_face->Advance(ch);
        }
        if (m_underline && pen > start)
            block(start, baseline + m_face->UnderlineOffset(), int32_t(std::min<int64_t>(pen - start, INT32_MAX)),
                  m_face->UnderlineThickness(), nullptr);
    };

    if (image->IsAcceleratedTarget()) {
        // The 3D device's target cannot be locked: the coverage goes through
        // the image's span drawing, opaque colour over the frame.
        const Color opaque(c.r, c.g, c.b, 255);
        std::vector<Span> spans;
        std::vector<uint8_t> full;
        walk([&](int64_t bx, int64_t by, int32_t w, int32_t h, const uint8_t* coverage, int64_t x0, int64_t x1,
                 int64_t y0, int64_t y1) {
            if (!coverage) {
                full.assign(size_t(w) * size_t(h), 255);
                coverage = full.data();
            }
            spans.clear();
            for (int64_t py = y0; py < y1; ++py)
                spans.push_back(Span{int32_t(py), int32_t(x0), int32_t(x1 - x0)});
            image->FillSpansWithCoverage(spans.data(), int32_t(spans.size()), opaque, DRAWMODE_NORMAL, coverage,
                                         size_t(w) * size_t(h), int32_t(bx), int32_t(by), w);
        });
        return;
    }
    {
        // Reuses a lock already held: the count is the same afterwards.
        SurfaceLock lock(*image);
        Canvas canvas(lock, *image);
        if (!lock.Locked() || !canvas.Usable())
            return;
        const uint32_t colour[3] = {uint32_t(c.r), uint32_t(c.g), uint32_t(c.b)};
        walk([&](int64_t bx, int64_t by, int32_t w, int32_t, const uint8_t* coverage, int64_t x0, int64_t x1,
                 int64_t y0, int64_t y1) {
            for (int64_t py = y0; py < y1; ++py)
                for (int64_t px = x0; px < x1; ++px)
                    canvas.Blend(int32_t(px), int32_t(py),
                                 coverage ? coverage[size_t(py - by) * size_t(w) + size_t(px - bx)] : 255u, colour);
        });
    }
    // The surface now holds the only valid pixels.
    image->DropSoftwareCopies();
}

} // namespace Vivra
