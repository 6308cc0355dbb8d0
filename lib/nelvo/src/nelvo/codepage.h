#pragma once
// Conversions between wide text and 8-bit text.
//
// Wide text is UTF-16 in std::u16string everywhere in the project: file formats
// that store wide text keep two bytes a unit, as they were written. 8-bit text
// is windows-1251 (the data's code page) on every machine, converted by our own
// table, whatever the process locale is.
#include <cstddef>
#include <string>
#include <string_view>

namespace nelvo {

constexpr unsigned code_page_system = 0;    // the system code page: windows-1251
constexpr unsigned code_page_1251 = 1251;
constexpr unsigned code_page_utf8 = 65001;

// The Unicode character of a windows-1251 byte (every byte has one).
char16_t cp1251_to_unicode(unsigned char byte);

// The windows-1251 byte of a Unicode character, or -1 when it has none.
// Characters below U+0100 that the code page does not define map to the byte
// of the same value, so text read byte-for-byte as U+0000..U+00FF narrows back
// to the bytes it came from.
int unicode_to_cp1251(char32_t ch);

// Converts length units of wide into the code page (system, 1251 or UTF-8).
// A length of -1 means "up to the terminating zero", which is then written too.
// Answers the number of bytes written, or -1 when a character has no byte in the
// code page, the output would not fit, or the code page is unknown.
int wide_to_multibyte(const char16_t* wide, int length, char* out, int out_size,
                      unsigned code_page = code_page_system);

// The reverse: bytes of the code page into wide text; answers units or -1.
int multibyte_to_wide(const char* text, int length, char16_t* out, int out_size,
                      unsigned code_page = code_page_system);

// Wide text in the system code page; characters it lacks become '?'.
std::string narrow(std::u16string_view wide);

// System-code-page text as wide text.
std::u16string widen(std::string_view text);

// UTF-8 <-> UTF-16; malformed input becomes U+FFFD.
std::string to_utf8(std::u16string_view wide);
std::u16string from_utf8(std::string_view text);

// Lower-cases system-code-page text: ASCII and the Cyrillic letters of
// windows-1251.
void to_lower(std::string& text);
std::string to_lower(std::string_view text);

} // namespace nelvo
