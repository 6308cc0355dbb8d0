#pragma once
// Reads a screen dumped as XWD (the X window dump format Xvfb keeps in its
// -fbdir file): the header's fields are big-endian 32-bit words, then the
// window name, the colour map (12 bytes an entry) and the rows of pixels.
// Only what the screenshot tests need: 24- and 32-bit true-colour pixels.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace testing_support {

class XwdImage {
public:
    // False, with the reason in error, when the bytes are not such a dump.
    bool Parse(const std::string& bytes)
    {
        m_bytes = bytes;
        if (m_bytes.size() < 100)
            return Fail("shorter than the header");
        const uint32_t headerSize = Word(0);
        if (Word(1) != 7)
            return Fail("not version 7");
        if (Word(2) != 2)
            return Fail("not a Z pixmap");
        width = int(Word(4));
        height = int(Word(5));
        m_lsbFirst = Word(7) == 0;
        m_bitsPerPixel = Word(11);
        m_bytesPerLine = Word(12);
        m_red = Word(14);
        m_green = Word(15);
        m_blue = Word(16);
        const uint64_t colours = Word(19);
        if (m_bitsPerPixel != 24 && m_bitsPerPixel != 32)
            return Fail("not 24 or 32 bits a pixel");
        m_offset = uint64_t(headerSize) + colours * 12;
        const uint64_t need = m_offset + uint64_t(m_bytesPerLine) * uint64_t(height);
        if (width <= 0 || height <= 0 || uint64_t(m_bytesPerLine) < uint64_t(width) * (m_bitsPerPixel / 8) ||
            need > m_bytes.size())
            return Fail("sizes do not fit the file");
        return true;
    }

    // The pixel at (x, y) as 0xRRGGBB; 0 outside.
    uint32_t Pixel(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        const uint64_t at = m_offset + uint64_t(y) * m_bytesPerLine + uint64_t(x) * (m_bitsPerPixel / 8);
        uint32_t v = 0;
        const int n = int(m_bitsPerPixel / 8);
        for (int i = 0; i < n; ++i) {
            const uint32_t byte = uint8_t(m_bytes[size_t(at) + size_t(i)]);
            v |= m_lsbFirst ? byte << (8 * i) : byte << (8 * (n - 1 - i));
        }
        return (Channel(v, m_red) << 16) | (Channel(v, m_green) << 8) | Channel(v, m_blue);
    }

    int width = 0;
    int height = 0;
    std::string error;

private:
    uint32_t Word(int index) const
    {
        const size_t at = size_t(index) * 4;
        return (uint32_t(uint8_t(m_bytes[at])) << 24) | (uint32_t(uint8_t(m_bytes[at + 1])) << 16) |
               (uint32_t(uint8_t(m_bytes[at + 2])) << 8) | uint32_t(uint8_t(m_bytes[at + 3]));
    }
    static uint32_t Channel(uint32_t v, uint32_t mask)
    {
        if (!mask)
            return 0;
        int shift = 0;
        while (!(mask & (1u << shift)))
            ++shift;
        const uint32_t max = mask >> shift;
        return ((v & mask) >> shift) * 255u / max;
    }
    bool Fail(const char* why)
    {
        error = why;
        return false;
    }

    std::string m_bytes;
    bool m_lsbFirst = true;
    uint32_t m_bitsPerPixel = 0;
    uint32_t m_bytesPerLine = 0;
    uint32_t m_red = 0, m_green = 0, m_blue = 0;
    uint64_t m_offset = 0;
};

// A point of a screenshot and the colour (0xRRGGBB) it should show.
struct ScreenProbe {
    int x;
    int y;
    uint32_t colour;
};

// Each channel within 3: a 16-bit frame reaches the 24-bit screen through the
// renderer's own conversion, which may round a full channel to 254.
inline bool NearColour(uint32_t seen, uint32_t wanted)
{
    for (int shift : {0, 8, 16}) {
        const int a = int((seen >> shift) & 255u);
        const int b = int((wanted >> shift) & 255u);
        if (a - b > 3 || b - a > 3)
            return false;
    }
    return true;
}

// The first probe the image does not show, as a text; empty when all match.
inline std::string FirstMismatch(const XwdImage& image, const std::vector<ScreenProbe>& probes)
{
    for (const ScreenProbe& p : probes) {
        const uint32_t seen = image.Pixel(p.x, p.y);
        if (!NearColour(seen, p.colour)) {
            char line[120];
            std::snprintf(line, sizeof line, "(%d, %d) is %06x, not %06x", p.x, p.y, unsigned(seen),
                          unsigned(p.colour));
            return line;
        }
    }
    return std::string();
}

} // namespace testing_support
