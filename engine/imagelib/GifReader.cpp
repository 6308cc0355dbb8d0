// GIF87a and GIF89a files: the first image of the file, through the LZW
// coding of the GIF standard.
#include "engine/imagelib/ImageFile.h"

#include <cstring>

namespace ImageLib {

namespace {

constexpr int kMaxCodes = 4096;
constexpr int kNoCode = -1;
constexpr uint32_t kOpaqueBlack = 0xFF000000;

// Reads an RGB colour table of 2^((flags & 7) + 1) entries into palette.
bool ReadColorTable(ByteReader& in, uint8_t flags, uint32_t palette[256])
{
    const int entries = 2 << (flags & 7);
    uint8_t rgb[256 * 3];
    if (!in.Read(rgb, size_t(entries) * 3))
        return false;
    for (int i = 0; i < entries; ++i)
        palette[i] = kOpaqueBlack | uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
    return true;
}

// Runs of data sub-blocks: a length byte, that many bytes, until length 0.
// The first `keep` data bytes are copied out. False at the end of the file.
bool ReadSubBlocks(ByteReader& in, uint8_t* kept = nullptr, size_t keep = 0, size_t* keptCount = nullptr)
{
    size_t got = 0;
    for (;;) {
        int length = in.Byte();
        if (length < 0)
            return false;
        if (length == 0)
            break;
        uint8_t block[255];
        if (!in.Read(block, size_t(length)))
            return false;
        for (int i = 0; i < length && got < keep; ++i)
            kept[got++] = block[i];
    }
    if (keptCount)
        *keptCount = got;
    return true;
}

// The image's code stream: codes of `width` bits, least significant bit
// first, taken from the data sub-blocks.
class CodeReader {
public:
    explicit CodeReader(ByteReader& in) : m_in(in) {}

    // The next code, or kNoCode when the data end.
    int Next(int width)
    {
        while (m_bitCount < width) {
            if (m_blockNext == m_blockSize && !NextBlock())
                return kNoCode;
            m_bits |= uint32_t(m_block[m_blockNext++]) << m_bitCount;
            m_bitCount += 8;
        }
        int code = int(m_bits & ((1u << width) - 1));
        m_bits >>= width;
        m_bitCount -= width;
        return code;
    }

private:
    bool NextBlock()
    {
        if (m_ended)
            return false;
        int length = m_in.Byte();
        if (length <= 0 || !m_in.Read(m_block, size_t(length))) {
            m_ended = true;
            return false;
        }
        m_blockSize = size_t(length);
        m_blockNext = 0;
        return true;
    }

    ByteReader& m_in;
    uint8_t m_block[256];
    size_t m_blockSize = 0;
    size_t m_blockNext = 0;
    uint32_t m_bits = 0;
    int m_bitCount = 0;
    bool m_ended = false;
};

// Puts decoded indices into the picture, row by row from the top, or in the
// four passes of an interlaced image.
class PixelSink {
public:
    PixelSink(Image& image, bool interlaced, const uint32_t* palette, int transparent)
        : m_image(image), m_interlaced(interlaced), m_palette(palette), m_transparent(transparent)
    {
        m_row = &m_image.bits[0];
    }

    bool Full() const { return m_full; }

    void Put(uint8_t index)
    {
        m_row[m_x] = index == m_transparent ? 0 : m_palette[index];
        if (++m_x == m_image.width)
            NextRow();
    }

private:
    void NextRow()
    {
        static const int kPassStart[] = {0, 4, 2, 1};
        static const int kPassStep[] = {8, 8, 4, 2};
        m_x = 0;
        if (!m_interlaced) {
            ++m_y;
        } else {
            m_y += kPassStep[m_pass];
            while (m_y >= m_image.height && ++m_pass < 4)
                m_y = kPassStart[m_pass];
        }
        if (m_y >= m_image.height) {
            m_full = true;
            return;
        }
        m_row = &m_image.bits[size_t(m_y) * size_t(m_image.width)];
    }

    Image& m_image;
    bool m_interlaced;
    const uint32_t* m_palette;
    int m_transparent;
    uint32_t* m_row;
    int m_x = 0;
    int m_y = 0;
    int m_pass = 0;
    bool m_full = false;
};

// Decodes the LZW data into the sink until the end code, a code the table
// cannot hold, the end of the data or a full picture.
void DecodeLzw(CodeReader& codes, int codeSize, PixelSink& sink)
{
    uint16_t prefix[kMaxCodes];
    uint8_t suffix[kMaxCodes];
    uint8_t stack[kMaxCodes + 1];
    const int clear = 1 << codeSize;
    const int end = clear + 1;
    for (int i = 0; i < clear; ++i) {
        prefix[i] = 0;
        suffix[i] = uint8_t(i);
    }
    int width = codeSize + 1;
    int next = clear + 2;
    int previous = kNoCode;
    uint8_t first = 0;

    while (!sink.Full()) {
        int code = codes.Next(width);
        if (code == kNoCode || code == end || code > next)
            return;
        if (code == clear) {
            width = codeSize + 1;
            next = clear + 2;
            previous = kNoCode;
            continue;
        }
        if (previous == kNoCode) {
            // The first code after a clear stands for itself.
            if (code >= clear)
                return;
            first = uint8_t(code);
            sink.Put(first);
            previous = code;
            continue;
        }
        if (next >= kMaxCodes)
            return;
        const int incoming = code;
        int depth = 0;
        if (code == next) {
            stack[depth++] = first;
            code = previous;
        }
        // Every entry's prefix is an earlier code, so the walk ends at a
        // root within kMaxCodes steps.
        while (code > end) {
            stack[depth++] = suffix[code];
            code = prefix[code];
        }
        first = suffix[code];
        stack[depth++] = first;
        prefix[next] = uint16_t(previous);
        suffix[next] = first;
        ++next;
        if (next >= (1 << width) && width < 12)
            ++width;
        previous = incoming;
        while (depth > 0 && !sink.Full())
            sink.Put(stack[--depth]);
    }
}

} // namespace

Image* ReadGifImage(const std::string& fileName)
{
    PakFileHandle file(fileName);
    if (!file)
        return nullptr;
    ByteReader in(file.get());
    uint8_t header[13];
    if (!in.Read(header, sizeof header))
        return nullptr;
    if (std::memcmp(header, "GIF87", 5) != 0 && std::memcmp(header, "GIF89", 5) != 0)
        return nullptr;

    // Indices past the table in force, or all of them without a table, are
    // opaque black.
    uint32_t globalPalette[256];
    for (uint32_t& entry : globalPalette)
        entry = kOpaqueBlack;
    if ((header[10] & 0x80) && !ReadColorTable(in, header[10], globalPalette))
        return nullptr;

    int transparent = kNoCode;
    for (;;) {
        int introducer = in.Byte();
        if (introducer < 0 || introducer == ';')
            return nullptr;
        if (introducer == ',')
            break;
        if (introducer != '!')
            continue;
        int label = in.Byte();
        if (label < 0)
            return nullptr;
        uint8_t control[4];
        size_t got = 0;
        if (!ReadSubBlocks(in, control, label == 0xF9 ? 4 : 0, &got))
            return nullptr;
        if (label == 0xF9 && got == 4 && (control[0] & 1))
            transparent = control[3];
    }

    uint8_t descriptor[9];
    if (!in.Read(descriptor, sizeof descriptor))
        return nullptr;
    // Width and height are signed 16-bit values in the original reader; zero
    // or negative sizes are refused by the size check.
    const int width = int16_t(descriptor[4] | descriptor[5] << 8);
    const int height = int16_t(descriptor[6] | descriptor[7] << 8);
    const uint8_t flags = descriptor[8];
    uint32_t localPalette[256];
    const uint32_t* palette = globalPalette;
    if (flags & 0x80) {
        for (uint32_t& entry : localPalette)
            entry = kOpaqueBlack;
        if (!ReadColorTable(in, flags, localPalette))
            return nullptr;
        palette = localPalette;
    }
    const int codeSize = in.Byte();
    if (codeSize < 0 || codeSize > 8)
        return nullptr;
    std::unique_ptr<Image> image = NewPicture(width, height);
    if (!image)
        return nullptr;

    CodeReader codes(in);
    PixelSink sink(*image, (flags & 0x40) != 0, palette, transparent);
    DecodeLzw(codes, codeSize, sink);
    return image.release();
}

} // namespace ImageLib
