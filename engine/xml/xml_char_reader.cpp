// How the XML parser turns the bytes of a file into characters: the reader
// its byte-order mark chooses, decoding a chunk at a time from blocks read
// through the engine's file layer.
#include "engine/xml/xml_parser.h"

#include "engine/pak/pak_base.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#include <tmmintrin.h>
#define BRANNOC_XML_SSSE3 1
#else
#define BRANNOC_XML_SSSE3 0
#endif

namespace Vivra {

namespace {

std::u16string WidenBytes(const std::string& text)
{
    std::u16string wide;
    wide.reserve(text.size());
    for (unsigned char byte : text)
        wide += static_cast<char16_t>(byte);
    return wide;
}

constexpr int kSeekSet = 0;
constexpr int kSeekEnd = 2;

constexpr std::size_t kBlockSize = 64 * 1024;
// Characters decoded per refill: small enough to stay in the cache while the
// parser walks them.
constexpr std::size_t kChunk = 16 * 1024;
// Room before a chunk for a synthetic end tag; longer names move the chunk.
constexpr std::size_t kHeadroom = 256;
// A refill may end with a surrogate pair one place past the chunk.
constexpr std::size_t kCharsSize = kHeadroom + kChunk + 2;
// Counts the units a character read the long way gave; false when it gave
// none, at the end of the input or (error set) on bad input.
inline bool Took(int got, std::size_t& n, bool& error)
{
    if (got < 0)
        error = true;
    if (got <= 0)
        return false;
    n += static_cast<std::size_t>(got);
    return true;
}

#if BRANNOC_XML_SSSE3
// For each set of eight 16-bit lanes to keep (bit i: lane i), the byte
// shuffle that moves the kept lanes, in order, to the front, and their count
// (a table: a processor with SSSE3 may lack the popcount instruction).
struct CompactTable {
    alignas(16) unsigned char shuffles[256][16];
    unsigned char counts[256];
    constexpr CompactTable() : shuffles(), counts()
    {
        for (unsigned keep = 0; keep < 256; ++keep) {
            unsigned k = 0;
            for (unsigned lane = 0; lane < 8; ++lane) {
                if (keep & (1u << lane)) {
                    shuffles[keep][k++] = static_cast<unsigned char>(2 * lane);
                    shuffles[keep][k++] = static_cast<unsigned char>(2 * lane + 1);
                }
            }
            counts[keep] = static_cast<unsigned char>(k / 2);
            while (k < 16)
                shuffles[keep][k++] = 0x80;
        }
    }
};
constexpr CompactTable kCompact;

// Each byte's value as a character: itself for ASCII, the two-byte
// sequence it leads with the byte after it (meaningless elsewhere; those
// lanes are dropped).
__attribute__((target("ssse3"))) inline __m128i Utf8Lanes(__m128i bytes, __m128i next)
{
    const __m128i isAscii = _mm_cmplt_epi16(bytes, _mm_set1_epi16(0x80));
    const __m128i pair = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(bytes, _mm_set1_epi16(0x1F)), 6),
                                      _mm_and_si128(next, _mm_set1_epi16(0x3F)));
    return _mm_or_si128(_mm_and_si128(isAscii, bytes), _mm_andnot_si128(isAscii, pair));
}

__attribute__((target("ssse3"))) inline char16_t* StoreKept(char16_t* out, __m128i lanes, unsigned keep)
{
    const __m128i shuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(kCompact.shuffles[keep]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(lanes, shuffle));
    return out + kCompact.counts[keep];
}

// Decodes 16 bytes at a time while they hold only ASCII and whole two-byte
// sequences of ordinary characters (a lead byte C2 to DF, then a
// continuation byte); stops, with what it read counted, at the first window
// that holds anything else, which is left to the checks of the one-byte
// decoder. Mixed Cyrillic and Latin text switches between the two kinds at
// every word: here that costs no branch. Reads up to 17 bytes ahead of in and
// writes up to 16 units ahead of out.
__attribute__((target("ssse3"))) void DecodeUtf8Windows(const unsigned char*& inRef, const unsigned char* limit,
                                                        char16_t*& outRef)
{
    const unsigned char* in = inRef;
    char16_t* out = outRef;
    const __m128i zero = _mm_setzero_si128();
    while (limit - in >= 17) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const unsigned nonAscii = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        if (nonAscii == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
            in += 16;
            out += 16;
            continue;
        }
        // Signed bytes: C2..DF are -62..-33.
        const unsigned leads = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-63)), _mm_cmplt_epi8(bytes, _mm_set1_epi8(-32)))));
        const unsigned continuations = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_and_si128(bytes, _mm_set1_epi8(static_cast<char>(0xC0))),
                           _mm_set1_epi8(static_cast<char>(0x80)))));
        // Every byte from 0x80 up a lead or a continuation, and the
        // continuations exactly the bytes after the leads; a lead in the last
        // place waits for the next window.
        if ((leads | continuations) != nonAscii || continuations != ((leads << 1) & 0xFFFF))
            break;
        const unsigned keep = ~continuations & (leads & 0x8000 ? 0x7FFF : 0xFFFF);
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 1));
        out = StoreKept(out, Utf8Lanes(_mm_unpacklo_epi8(bytes, zero), _mm_unpacklo_epi8(next, zero)), keep & 0xFF);
        out = StoreKept(out, Utf8Lanes(_mm_unpackhi_epi8(bytes, zero), _mm_unpackhi_epi8(next, zero)), keep >> 8);
        in += leads & 0x8000 ? 15 : 16;
    }
    inRef = in;
    outRef = out;
}

bool HasSsse3()
{
    // The detection is set up here too: a parser may run in a static
    // constructor before the runtime's own.
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return has;
}
#endif

} // namespace

bool XMLParser::OpenFile(const std::string& fileName)
{
    CloseFile();
    m_fileName.clear();
    m_errorText.clear();
    m_failed = false;
    m_section.clear();
    m_blockPos = m_blockEnd = 0;
    m_pos = m_end = 0;
    m_readError = m_errorPending = false;
    m_endTagDue = false;
    m_firstChar = true;
    m_swapBytes = false;
    m_lineNumber = 0;

    m_file = PakOpen(fileName.c_str(), "r");
    if (!m_file) {
        Fail(u"Unable to open file " + WidenBytes(fileName));
        return false;
    }

    // The byte-order mark picks the reader. The bytes are peeked and the file
    // rewound: stdio promises only one byte of push-back.
    m_reader = CharReader::Byte;
    PakSeek(m_file, 0, kSeekEnd);
    int size = PakTell(m_file);
    PakSeek(m_file, 0, kSeekSet);
    if (size >= 2) {
        int first = PakReadByte(m_file);
        int second = PakReadByte(m_file);
        if ((first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF))
            m_reader = CharReader::Utf16;
        PakSeek(m_file, 0, kSeekSet);
    }
    if (m_reader == CharReader::Byte && size >= 3) {
        int first = PakReadByte(m_file);
        int second = PakReadByte(m_file);
        int third = PakReadByte(m_file);
        if (first == 0xEF && second == 0xBB && third == 0xBF)
            m_reader = CharReader::Utf8;
        PakSeek(m_file, 0, kSeekSet);
    }
    if (!m_block)
        m_block.reset(new unsigned char[kBlockSize]);
    if (m_chars.size() < kCharsSize)
        m_chars.resize(kCharsSize);
    // Only a file actually opened is named: the manifest reader adds the
    // name to its errors, and a file that never opened has no place in it.
    m_fileName = fileName;
    m_lineNumber = 1;
    return true;
}

bool XMLParser::FillBlock()
{
    int got = PakRead(m_block.get(), 1, kBlockSize, m_file);
    if (got <= 0)
        return false;
    m_blockPos = 0;
    m_blockEnd = std::min(static_cast<std::size_t>(got), kBlockSize);
    return true;
}

bool XMLParser::ReadRawByte(unsigned char& byte)
{
    if (m_blockPos == m_blockEnd && !FillBlock())
        return false;
    byte = m_block[m_blockPos++];
    return true;
}

int XMLParser::DeliverCodePoint(std::uint32_t codePoint, char16_t* units)
{
    if (codePoint > 0x10FFFF) {
        units[0] = 0xFFFD;
        return 1;
    }
    if (codePoint < 0x10000) {
        units[0] = static_cast<char16_t>(codePoint);
        return 1;
    }
    codePoint -= 0x10000;
    units[0] = static_cast<char16_t>(0xD800 | (codePoint >> 10));
    units[1] = static_cast<char16_t>(0xDC00 | (codePoint & 0x3FF));
    return 2;
}

int XMLParser::ReadCharUtf8(char16_t* units)
{
    static constexpr unsigned char masks[] = {0xE0, 0xF0, 0xF8, 0xFC};
    for (;;) {
        unsigned char lead;
        if (!ReadRawByte(lead))
            return 0;
        std::uint32_t value = lead;
        int length = 1;
        if (lead >= 0x80) {
            if ((lead & 0xC0) != 0xC0)
                return -1;
            unsigned char mask = 0;
            for (int i = 0; i < 4; ++i) {
                if ((lead & masks[i]) == ((masks[i] << 1) & masks[i])) {
                    mask = masks[i];
                    length = i + 2;
                    break;
                }
            }
            if (!mask)
                return -1;
            value = lead & static_cast<unsigned char>(~mask);
            unsigned char second = 0;
            for (int i = 1; i < length; ++i) {
                unsigned char next;
                if (!ReadRawByte(next) || (next & 0xC0) != 0x80)
                    return -1;
                if (i == 1)
                    second = next;
                value = (value << 6) | (next & 0x3F);
            }
            // Overlong forms: the lead carries no payload and the second byte
            // does not reach the smallest value of this length.
            if ((length == 2 && (lead & 0x3E) == 0) ||
                (length == 3 && (lead & 0x1F) == 0 && (second & 0x20) == 0) ||
                (length == 4 && (lead & 0x0F) == 0 && (second & 0x30) == 0) ||
                (length == 5 && (lead & 0x07) == 0 && (second & 0x38) == 0))
                return -1;
            if ((value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF)
                return -1;
        }
        if (value == 0xFEFF && m_firstChar) {
            m_firstChar = false;
            continue;
        }
        return DeliverCodePoint(length == 5 ? 0xFFFD : value, units);
    }
}

bool XMLParser::ReadUnit(std::uint16_t& unit)
{
    // A last odd byte is consumed and gives no unit.
    unsigned char bytes[2];
    if (!ReadRawByte(bytes[0]) || !ReadRawByte(bytes[1]))
        return false;
    unit = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    if (m_swapBytes)
        unit = static_cast<std::uint16_t>((unit << 8) | (unit >> 8));
    return true;
}

int XMLParser::ReadCharUtf16(char16_t* units)
{
    std::uint16_t unit;
    if (!ReadUnit(unit))
        return 0;
    if (m_firstChar) {
        m_firstChar = false;
        if (unit == 0xFEFF || unit == 0xFFFE) {
            m_swapBytes = unit == 0xFFFE;
            if (!ReadUnit(unit))
                return 0;
        }
    }
    if ((unit & 0xF800) != 0xD800) {
        units[0] = unit;
        return 1;
    }
    // A surrogate must be followed by a low surrogate. A broken pair is bad
    // input, reported like bad UTF-8, so that a damaged file does not pass for
    // a shorter whole one.
    std::uint16_t low;
    if (!ReadUnit(low) || (low & 0xFC00) != 0xDC00)
        return -1;
    if (unit >= 0xDC00) {
        // Two low halves: no character.
        units[0] = 0xFFFD;
        return 1;
    }
    units[0] = unit;
    units[1] = low;
    return 2;
}

std::size_t XMLParser::DecodeBytes(char16_t* out)
{
    std::size_t n = 0;
    while (n < kChunk && (m_blockPos < m_blockEnd || FillBlock())) {
        const std::size_t count = std::min(kChunk - n, m_blockEnd - m_blockPos);
        const unsigned char* in = m_block.get() + m_blockPos;
        for (std::size_t i = 0; i < count; ++i)
            out[n + i] = in[i];
        n += count;
        m_blockPos += count;
    }
    return n;
}

std::size_t XMLParser::DecodeUtf8(char16_t* out, bool& error)
{
    const unsigned char* const block = m_block.get();
    std::size_t n = 0;
    while (n < kChunk && (m_blockPos < m_blockEnd || FillBlock())) {
        const unsigned char* in = block + m_blockPos;
        const unsigned char* const inEnd = block + m_blockEnd;
        const unsigned char* const stop = in + std::min(kChunk - n, m_blockEnd - m_blockPos);
        char16_t* o = out + n;
        // ASCII, eight bytes at a time while no byte has its top bit.
        while (stop - in >= 8) {
            std::uint64_t word;
            std::memcpy(&word, in, 8);
            if (word & 0x8080808080808080u)
                break;
            for (int k = 0; k < 8; ++k)
                o[k] = in[k];
            in += 8;
            o += 8;
        }
        // Then ASCII and whole two- and three-byte sequences of ordinary
        // characters, while a whole sequence surely fits in the block; the
        // rest, a sequence split between blocks included, the long way.
        const unsigned char* const safe = inEnd - in > 3 ? std::min(stop, inEnd - 3) : in;
#if BRANNOC_XML_SSSE3
        const bool windows = HasSsse3();
        // Where the one-byte decoder hands back to the windows after one
        // they could not take.
        const unsigned char* resume = in;
#endif
        while (in < safe) {
#if BRANNOC_XML_SSSE3
            if (windows && in >= resume) {
                DecodeUtf8Windows(in, safe, o);
                resume = in + 16;
                if (in >= safe)
                    break;
            }
#endif
            const unsigned lead = in[0];
            const unsigned second = in[1];
            if (lead < 0x80) {
                *o++ = static_cast<char16_t>(lead);
                in += 1;
            } else if (lead >= 0xC2 && lead <= 0xDF && (second & 0xC0) == 0x80) {
                *o++ = static_cast<char16_t>(((lead & 0x1F) << 6) | (second & 0x3F));
                in += 2;
            } else if ((lead & 0xF0) == 0xE0 && (second & 0xC0) == 0x80 && (in[2] & 0xC0) == 0x80) {
                const unsigned value = ((lead & 0x0F) << 12) | ((second & 0x3F) << 6) | (in[2] & 0x3F);
                if (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF) || value >= 0xFFFE || value == 0xFEFF)
                    break;
                *o++ = static_cast<char16_t>(value);
                in += 3;
            } else {
                break;
            }
        }
        while (in < stop && *in < 0x80)
            *o++ = *in++;
        n = static_cast<std::size_t>(o - out);
        m_blockPos = static_cast<std::size_t>(in - block);
        if (in == stop || n >= kChunk)
            continue;
        if (!Took(ReadCharUtf8(out + n), n, error))
            break;
    }
    return n;
}

std::size_t XMLParser::DecodeUtf16(char16_t* out, bool& error)
{
    std::size_t n = 0;
    while (n < kChunk) {
        if (!m_firstChar && m_blockEnd - m_blockPos >= 2) {
            const unsigned char* in = m_block.get() + m_blockPos;
            const std::size_t count = std::min(kChunk - n, (m_blockEnd - m_blockPos) / 2);
            const unsigned high = m_swapBytes ? 0 : 1;
            std::size_t i = 0;
            for (; i < count; ++i) {
                const char16_t unit = static_cast<char16_t>(in[2 * i + 1 - high] | (in[2 * i + high] << 8));
                if ((unit & 0xF800) == 0xD800)
                    break;
                out[n + i] = unit;
            }
            n += i;
            m_blockPos += 2 * i;
            if (i == count)
                continue;
        }
        // A surrogate, the first unit, a unit split between blocks or the
        // end of the block.
        if (!Took(ReadCharUtf16(out + n), n, error))
            break;
    }
    return n;
}

bool XMLParser::Refill()
{
    m_readError = false;
    if (m_errorPending) {
        m_errorPending = false;
        m_readError = true;
        return false;
    }
    if (!m_file)
        return false;
    char16_t* out = m_chars.data() + kHeadroom;
    bool error = false;
    std::size_t n = 0;
    switch (m_reader) {
    case CharReader::Byte:
        n = DecodeBytes(out);
        break;
    case CharReader::Utf8:
        n = DecodeUtf8(out, error);
        break;
    case CharReader::Utf16:
        n = DecodeUtf16(out, error);
        break;
    }
    m_pos = kHeadroom;
    m_end = kHeadroom + n;
    if (error) {
        if (n == 0) {
            m_readError = true;
            return false;
        }
        m_errorPending = true;
    }
    return n > 0;
}

void XMLParser::PushEndTag(const std::u16string& name)
{
    const std::size_t length = name.size() + 3;
    if (m_pos < length) {
        // Not enough room in front of the chunk: move what is left back.
        const std::size_t left = m_end - m_pos;
        if (m_chars.size() < length + left + kHeadroom)
            m_chars.resize(std::max(m_chars.size() * 2, length + left + kHeadroom));
        std::memmove(m_chars.data() + length, m_chars.data() + m_pos, left * sizeof(char16_t));
        m_pos = length;
        m_end = length + left;
    }
    m_pos -= length;
    char16_t* out = m_chars.data() + m_pos;
    out[0] = u'<';
    out[1] = u'/';
    std::copy(name.begin(), name.end(), out + 2);
    out[length - 1] = u'>';
}

} // namespace Vivra
