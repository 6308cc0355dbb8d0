/*
 * Converts text between UTF-16, UTF-8 and windows-1251. The Unicode paths decode one character at
 * a time to a code point and encode that again, while windows-1251 goes byte by byte through a
 * table and a fixed offset. The buffer functions report failure as -1; the string functions
 * replace what they cannot convert. In the buffer functions the system code page is handled as
 * windows-1251.
 */
#include "nelvo/codepage.h"

#include <array>

namespace nelvo {

namespace {

// windows-1251, bytes 0x80..0xBF. 0xC0..0xFF are U+0410..U+044F in order; the
// one byte the code page leaves undefined (0x98) keeps its own value so that
// every byte survives a round trip.
constexpr char16_t high_table[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

bool is_known_code_page(unsigned code_page)
{
    return code_page == code_page_system || code_page == code_page_1251 || code_page == code_page_utf8;
}

// Decodes one UTF-16 character at wide[i], advancing i; unpaired halves give U+FFFD.
char32_t next_utf16(const char16_t* wide, std::size_t length, std::size_t& i)
{
    // Needs i < length and consumes at least one unit, so callers' loops end. 0xD83D 0xDE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    char32_t unit = wide[i++];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        if (i < length && wide[i] >= 0xDC00 && wide[i] <= 0xDFFF) {
            char32_t low = wide[i++];
            return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        // Only the lone half is consumed; the unit after it is decoded on its own.
        return 0xFFFD;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF)
        return 0xFFFD;
    return unit;
}

// Decodes one UTF-8 character at text[i], advancing i; malformed input gives U+FFFD.
char32_t next_utf8(const unsigned char* text, std::size_t length, std::size_t& i)
{
    unsigned char lead = text[i++];
    if (lead < 0x80)
        return lead;
    int extra;
    char32_t ch;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) { extra = 1; ch = lead & 0x1F; minimum = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { extra = 2; ch = lead & 0x0F; minimum = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { extra = 3; ch = lead & 0x07; minimum = 0x10000; }
    else return 0xFFFD;
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks the sequence is not consumed, so E2 82 41 gives U+FFFD and then
        // "A".
        if (i >= length || (text[i] & 0xC0) != 0x80)
            return 0xFFFD;
        ch = (ch << 6) | (text[i++] & 0x3F);
    }
    // Rejects overlong forms such as C0 80, values above the Unicode range and surrogates.
    if (ch < minimum || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
        return 0xFFFD;
    return ch;
}

// Expects a valid code point, as the decoders above return. U+20AC takes three bytes, E2 82 AC.
void append_utf8(std::string& out, char32_t ch)
{
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

void append_utf16(std::u16string& out, char32_t ch)
{
    if (ch < 0x10000) {
        out += static_cast<char16_t>(ch);
    } else {
        ch -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (ch >> 10));
        out += static_cast<char16_t>(0xDC00 + (ch & 0x3FF));
    }
}

// A negative length means zero-terminated text, so u"ab" measures 3; an explicit length is taken
// as it is.
std::size_t measure(const char16_t* wide, int length)
{
    if (length >= 0)
        return static_cast<std::size_t>(length);
    std::size_t n = 0;
    while (wide[n])
        ++n;
    return n + 1; // the terminating zero is converted too
}

std::size_t measure(const char* text, int length)
{
    if (length >= 0)
        return static_cast<std::size_t>(length);
    std::size_t n = 0;
    while (text[n])
        ++n;
    return n + 1;
}

} // namespace

char16_t cp1251_to_unicode(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    if (byte < 0xC0)
        return high_table[byte - 0x80];
    return static_cast<char16_t>(0x0410 + (byte - 0xC0));
}

// Returns -1 when no byte fits. The table is searched by value, and what then remains below 0x100
// goes out as the byte of the same number, U+00E9 as 0xE9. A byte passed through
// cp1251_to_unicode() comes back unchanged, which to_lower() relies on.
int unicode_to_cp1251(char32_t ch)
{
    if (ch < 0x80)
        return static_cast<int>(ch);
    if (ch >= 0x0410 && ch <= 0x044F)
        return static_cast<int>(ch - 0x0410 + 0xC0);
    for (int i = 0; i < 64; ++i)
        if (high_table[i] == ch)
            return 0x80 + i;
    if (ch < 0x100)
        return static_cast<int>(ch);
    return -1;
}

// Converts into a string first and copies only when all of it fits, so out is untouched on
// failure. The result counts the terminator when length is negative; with an explicit length none
// is added.
int wide_to_multibyte(const char16_t* wide, int length, char* out, int out_size, unsigned code_page)
{
    if (!wide || !out || out_size <= 0 || !is_known_code_page(code_page))
        return -1;
    std::size_t n = measure(wide, length);
    std::string text;
    std::size_t i = 0;
    while (i < n) {
        char32_t ch = next_utf16(wide, n, i);
        if (code_page == code_page_utf8) {
            append_utf8(text, ch);
        } else {
            int byte = unicode_to_cp1251(ch);
            // Unlike in narrow(), one character outside the code page fails the whole call.
            if (byte < 0)
                return -1;
            text += static_cast<char>(byte);
        }
    }
    if (text.size() > static_cast<std::size_t>(out_size))
        return -1;
    text.copy(out, text.size());
    return static_cast<int>(text.size());
}

// out_size and the result count UTF-16 units. Malformed UTF-8 does not fail the call but comes out
// as U+FFFD.
int multibyte_to_wide(const char* text, int length, char16_t* out, int out_size, unsigned code_page)
{
    if (!text || !out || out_size <= 0 || !is_known_code_page(code_page))
        return -1;
    std::size_t n = measure(text, length);
    std::u16string wide;
    if (code_page == code_page_utf8) {
        wide = from_utf8(std::string_view(text, n));
    } else {
        for (std::size_t i = 0; i < n; ++i)
            wide += cp1251_to_unicode(static_cast<unsigned char>(text[i]));
    }
    if (wide.size() > static_cast<std::size_t>(out_size))
        return -1;
    wide.copy(out, wide.size());
    return static_cast<int>(wide.size());
}

// Yields at most one byte per unit. A surrogate pair becomes a single "?", so positions can shift
// against the input.
std::string narrow(std::u16string_view wide)
{
    std::string out;
    out.reserve(wide.size());
    std::size_t i = 0;
    while (i < wide.size()) {
        int byte = unicode_to_cp1251(next_utf16(wide.data(), wide.size(), i));
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

// One unit per byte, so the length and all positions stay the same.
std::u16string widen(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char c : text)
        out += cp1251_to_unicode(static_cast<unsigned char>(c));
    return out;
}

std::string to_utf8(std::u16string_view wide)
{
    std::string out;
    std::size_t i = 0;
    while (i < wide.size())
        append_utf8(out, next_utf16(wide.data(), wide.size(), i));
    return out;
}

std::u16string from_utf8(std::string_view text)
{
    std::u16string out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < text.size())
        append_utf16(out, next_utf8(bytes, text.size(), i));
    return out;
}

// Works in place, since each capital handled here has its small letter in the code page as one
// byte: 0xC0 goes through U+0410 to U+0430 and comes back as 0xE0. The result does not depend on
// the locale.
void to_lower(std::string& text)
{
    for (char& c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 'A' && byte <= 'Z') {
            c = static_cast<char>(byte + 0x20);
        } else if (byte >= 0x80) {
            // Through Unicode, where the Cyrillic capitals sit in fixed blocks.
            char32_t ch = cp1251_to_unicode(byte);
            if (ch >= 0x0400 && ch <= 0x040F)
                ch += 0x50;
            else if (ch >= 0x0410 && ch <= 0x042F)
                ch += 0x20;
            else if (ch == 0x0490)
                ch = 0x0491;
            c = static_cast<char>(unicode_to_cp1251(ch));
        }
    }
}

std::string to_lower(std::string_view text)
{
    std::string copy(text);
    to_lower(copy);
    return copy;
}

} // namespace nelvo
