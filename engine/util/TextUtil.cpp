// The engine's text helpers: conversions, letter case, trimming, narrow
// formatting, number parsing; the wide formatter lives in FormatWide.cpp.
#include "engine/util/TextUtil.h"

#include "engine/util/FormatWide.h"
#include "engine/util/XmlEntities.h"
#include "nelvo/codepage.h"
#include "platform/debug.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace Vivra {

namespace {

// These three test plain ASCII ranges, independent of the locale. Bytes above 0x7F pass through
// unchanged and never count as space, even where char is signed.
char AsciiUpper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 0x20) : ch; }
char AsciiLower(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 0x20) : ch; }
bool AsciiSpace(char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }

// The formatters start small and only allocate for long results.
constexpr int kFirstCapacity = 160;

// Tries a buffer on the stack first and allocates only when the result is longer than 160
// characters. A formatting error gives an empty text.
std::string FormatNarrow(const char* format, va_list args)
{
    if (!format)
        return std::string();
    char first[kFirstCapacity + 1];
    va_list copy;
    // The first vsnprintf uses up the list it is given, so it works on a copy and args stays fresh
    // for a second pass.
    va_copy(copy, args);
    int length = std::vsnprintf(first, sizeof first, format, copy);
    va_end(copy);
    if (length < 0)
        return std::string();
    if (length <= kFirstCapacity)
        return std::string(first, static_cast<std::size_t>(length));
    // vsnprintf reports the full length even when it cut the text, so this size is exact up to the
    // cap, and longer results are cut there.
    std::size_t capacity = std::min(static_cast<std::size_t>(length), kMaxFormattedLength);
    std::string result(capacity + 1, '\0');
    std::vsnprintf(result.data(), result.size(), format, args);
    result.resize(capacity);
    return result;
}

// Shared by both ParseInt overloads. The whole text must be a number: spaces, a plus sign or
// trailing characters make it fail, and *out is then left at 0. A null out is allowed for callers
// that only want the test.
template <class Ch>
bool ParseIntText(const std::basic_string<Ch>& text, int* out)
{
    int ignored;
    if (!out)
        out = &ignored;
    *out = 0;
    if (text.empty())
        return false;
    bool negative = false;
    bool hex = false;
    std::uint32_t value = 0;
    const std::uint32_t decimal_limit = 2147483647u;
    for (std::size_t i = 0; i < text.size(); ++i) {
        Ch ch = text[i];
        unsigned digit;
        if (i == 0 && ch == Ch('-')) {
            negative = true;
            continue;
        }
        // The value is still 0 after a leading "0", so "0x1F" switches to hexadecimal and gives
        // 31, while "1x" fails.
        if (i == 1 && (ch == Ch('x') || ch == Ch('X')) && value == 0 && !hex) {
            hex = true;
            continue;
        }
        if (ch >= Ch('0') && ch <= Ch('9'))
            digit = static_cast<unsigned>(ch - Ch('0'));
        else if (hex && ch >= Ch('a') && ch <= Ch('f'))
            digit = static_cast<unsigned>(ch - Ch('a')) + 10;
        else if (hex && ch >= Ch('A') && ch <= Ch('F'))
            digit = static_cast<unsigned>(ch - Ch('A')) + 10;
        else
            return false;
        if (hex) {
            // Checked before the shift by four bits, so the full 32 bits are accepted:
            // "0xFFFFFFFF" gives -1.
            if (value > 0x0FFFFFFFu)
                return false;
            value = value * 16 + digit;
        } else {
            // The negative side reaches one further. For "2147483648" the value before the last
            // digit is 214748364; the bound is 214748363 without a minus, which fails, and
            // 214748364 with one, which passes.
            std::uint32_t limit = negative ? decimal_limit + 1 : decimal_limit;
            if (value > (limit - digit) / 10)
                return false;
            value = value * 10 + digit;
        }
    }
    // Two's complement in unsigned arithmetic: no signed overflow for -2^31.
    std::uint32_t bits = negative ? 0u - value : value;
    *out = static_cast<int>(bits);
    return true;
}

} // namespace

std::u16string ToWide(const char* text)
{
    return text ? ToWide(std::string(text)) : std::u16string();
}

// Each byte becomes the character of the same number, with no code page involved. ToNarrow does
// use one, so bytes above 0x7F need not survive a round trip.
std::u16string ToWide(const std::string& text)
{
    std::u16string wide(text.size(), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        wide[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
    return wide;
}

std::u16string ToWide(const std::u16string& text) { return text; }

// One character without a narrow counterpart empties the whole result, so callers get a complete
// text or none. A null pointer also gives an empty text.
std::string ToNarrow(const char16_t* text)
{
    std::string narrow;
    if (!text)
        return narrow;
    for (; *text; ++text) {
        int byte = nelvo::unicode_to_cp1251(*text);
        if (byte < 0)
            return std::string();
        narrow += static_cast<char>(byte);
    }
    return narrow;
}

// Going through c_str() means that the text ends at its first zero character.
std::string ToNarrow(const std::u16string& text) { return ToNarrow(text.c_str()); }

std::string ToUpper(const std::string& text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), AsciiUpper);
    return result;
}

std::string ToLower(const std::string& text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), AsciiLower);
    return result;
}

// Only a to z change; other letters, accented or Cyrillic, stay as they are.
std::u16string ToUpperW(const std::u16string& text)
{
    std::u16string result(text);
    for (char16_t& ch : result)
        if (ch >= u'a' && ch <= u'z')
            ch = static_cast<char16_t>(ch - 0x20);
    return result;
}

// Since last never drops below first, a text of nothing but spaces gives an empty result.
std::string Trim(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && AsciiSpace(text[first]))
        ++first;
    while (last > first && AsciiSpace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::string FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = FormatNarrow(format, args);
    va_end(args);
    return result;
}

std::u16string FormatTextW(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::u16string result = FormatWide(format, args);
    va_end(args);
    return result;
}

// ToNarrow gives an empty text when any character cannot be converted, and then an empty message
// is sent.
void OutputDebugTextW(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = ToNarrow(FormatWide(format, args));
    va_end(args);
    platform::OutputDebugStringA(text.c_str());
}

// Collects the digits from the lowest up, with a comma before every fourth one, and reverses at
// the end: 1234567 is built as "765,432,1". A negative value gives an empty text.
std::u16string CommaSeparate(int value)
{
    if (value < 0)
        return std::u16string();
    std::u16string digits;
    int count = 0;
    // The body runs once even for 0, which therefore gives "0".
    do {
        if (count > 0 && count % 3 == 0)
            digits += u',';
        digits += static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
        ++count;
    } while (value > 0);
    std::reverse(digits.begin(), digits.end());
    return digits;
}

// Gives the index of the first match, or -1. An empty pattern matches at 0, except in an empty
// text, which is answered with -1 beforehand.
int FindNoCase(const std::string& text, const std::string& pattern)
{
    if (text.empty())
        return -1;
    auto found = std::search(text.begin(), text.end(), pattern.begin(), pattern.end(),
                             [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
    if (found == text.end() && !pattern.empty())
        return -1;
    std::size_t index = static_cast<std::size_t>(found - text.begin());
    return index > static_cast<std::size_t>(std::numeric_limits<int>::max()) ? -1 : static_cast<int>(index);
}

std::u16string XMLDecode(const std::u16string& text) { return DecodeXmlEntities(text); }

bool ParseInt(const std::string& text, int* out) { return ParseIntText(text, out); }
bool ParseInt(const std::u16string& text, int* out) { return ParseIntText(text, out); }

// Reads digits with at most one '.', whatever the locale. Exponents, spaces and a plus sign fail
// and leave *out at 0. A negative zero is stored as plain 0.
bool ParseDouble(const std::u16string& text, double* out)
{
    double ignored;
    if (!out)
        out = &ignored;
    *out = 0;
    if (text.empty())
        return false;
    bool negative = false;
    bool fraction = false;
    double value = 0;
    double weight = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t ch = text[i];
        if (i == 0 && ch == u'-') {
            negative = true;
        } else if (ch == u'.' && !fraction) {
            fraction = true;
        } else if (ch >= u'0' && ch <= u'9') {
            int digit = ch - u'0';
            if (fraction) {
                // Each decimal place weighs a tenth of the one before: "1.25" adds 2 * 0.1 and
                // then 5 * 0.01 to 1. The weights are rounded, so the last bits can differ from a
                // correctly rounded conversion.
                weight *= 0.1;
                value += digit * weight;
            } else {
                value = value * 10 + digit;
            }
        } else {
            return false;
        }
    }
    *out = negative && value != 0 ? -value : value;
    return true;
}

} // namespace Vivra
