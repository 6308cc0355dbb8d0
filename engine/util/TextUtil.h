#pragma once
// The engine's text helpers: narrow and wide conversions, formatting, number
// parsing and entity decoding.
//
// Narrow text is windows-1251 bytes; wide text is UTF-16 (std::u16string).
// Letter case and white space follow the "C" locale (ASCII only), whatever the
// process locale is. Failures are answers: an empty text, false or -1.
#include <cstddef>
#include <string>

namespace Vivra {

// Each byte becomes the character of the same value; no code-page conversion.
std::u16string ToWide(const char* text);
std::u16string ToWide(const std::string& text);
std::u16string ToWide(const std::u16string& text);

// Wide text in windows-1251, up to its first zero. Empty when any character
// has no byte in the code page.
std::string ToNarrow(const char16_t* text);
std::string ToNarrow(const std::u16string& text);

std::string ToUpper(const std::string& text);
std::string ToLower(const std::string& text);
std::u16string ToUpperW(const std::u16string& text);

// Leading and trailing white space removed.
std::string Trim(const std::string& text);

// The longest text the formatters produce; a longer result is cut there.
constexpr std::size_t kMaxFormattedLength = 1310720;

// printf-style formatting.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same over 16-bit formats. The conversions are printf's, except that %s
// (and %ls, %ws) takes 16-bit text and %c a 16-bit character, while %S and
// %hs take narrow text and %C and %hc a narrow character. %n writes nothing;
// widths and precisions beyond kMaxFormattedLength count as that length.
std::u16string FormatTextW(const char16_t* format, ...);

// Formats like FormatTextW and writes the narrow text to the debug output
// (standard error).
void OutputDebugTextW(const char16_t* format, ...);

// Decimal digits with ',' before each group of three from the right
// ("1,234,567"). A negative value gives an empty text.
std::u16string CommaSeparate(int value);

// The index of the first match of pattern in text, ignoring ASCII letter case;
// -1 when there is none or text is empty. An empty pattern matches at 0.
int FindNoCase(const std::string& text, const std::string& pattern);

// The XML entities of text decoded (see DecodeXmlEntities).
std::u16string XMLDecode(const std::u16string& text);

// An optional leading '-', then decimal digits, or "0x"/"0X" and up to eight
// hexadecimal digits (read as 32 bits, so "0xFFFFFFFF" is -1). A lone "-" or
// "0x" reads as 0. On failure (empty text, another character, a decimal value
// outside 32 bits) the answer is false and *out is 0.
bool ParseInt(const std::string& text, int* out);
bool ParseInt(const std::u16string& text, int* out);

// An optional leading '-', decimal digits, optionally '.' and more digits.
// On failure the answer is false and *out is 0.
bool ParseDouble(const std::u16string& text, double* out);

} // namespace Vivra
