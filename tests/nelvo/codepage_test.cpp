#include "nelvo/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace codepage_test {

namespace {

TEST(CodePage, CyrillicLettersMapToTheirCodePoints)
{
    EXPECT_EQ(nelvo::cp1251_to_unicode(0xC0), u'\u0410');  // А
    EXPECT_EQ(nelvo::cp1251_to_unicode(0xFF), u'\u044F');  // я
    EXPECT_EQ(nelvo::cp1251_to_unicode(0xA8), u'\u0401');  // Ё
    EXPECT_EQ(nelvo::cp1251_to_unicode(0xB9), u'\u2116');  // №
    EXPECT_EQ(nelvo::cp1251_to_unicode(0x88), u'\u20AC');  // €
    EXPECT_EQ(nelvo::cp1251_to_unicode(0x41), u'A');
    EXPECT_EQ(nelvo::unicode_to_cp1251(U'\u0416'), 0xC6);  // Ж
    EXPECT_EQ(nelvo::unicode_to_cp1251(U'\u2014'), 0x97);  // —
    EXPECT_EQ(nelvo::unicode_to_cp1251(U'\u4E2D'), -1);    // not in the code page
}

TEST(CodePage, EveryByteRoundTrips)
{
    for (int byte = 0; byte < 256; ++byte) {
        char16_t wide = nelvo::cp1251_to_unicode(static_cast<unsigned char>(byte));
        EXPECT_EQ(nelvo::unicode_to_cp1251(wide), byte) << "byte " << byte;
    }
    std::string all;
    for (int byte = 1; byte < 256; ++byte)
        all += static_cast<char>(byte);
    EXPECT_EQ(nelvo::narrow(nelvo::widen(all)), all);
}

TEST(CodePage, LatinOneCharactersNarrowToTheirOwnByte)
{
    // Text read byte for byte arrives as U+0000..U+00FF and must give the same bytes back.
    EXPECT_EQ(nelvo::narrow(u"\u00C0\u00E9"), std::string("\xC0\xE9"));
    EXPECT_EQ(nelvo::narrow(u"\u00A9"), std::string("\xA9"));  // © is in the code page at the same byte
    EXPECT_EQ(nelvo::narrow(u"a\u4E2Db"), "a?b");
}

TEST(CodePage, ConversionsReportFailure)
{
    char out[8];
    const char16_t hello[] = u"Привет";
    EXPECT_EQ(nelvo::wide_to_multibyte(hello, 6, out, 8), 6);
    EXPECT_EQ(std::string(out, 6), "\xCF\xF0\xE8\xE2\xE5\xF2");
    EXPECT_EQ(nelvo::wide_to_multibyte(hello, -1, out, 8), 7);  // with the zero
    EXPECT_EQ(nelvo::wide_to_multibyte(hello, 6, out, 5), -1);  // would not fit
    EXPECT_EQ(nelvo::wide_to_multibyte(u"\u4E2D", 1, out, 8), -1);  // no byte for it
    EXPECT_EQ(nelvo::wide_to_multibyte(hello, 6, out, 8, 437), -1);  // unknown code page
    EXPECT_EQ(nelvo::wide_to_multibyte(u"\u4E2D", 1, out, 8, nelvo::code_page_utf8), 3);
    EXPECT_EQ(std::string(out, 3), "\xE4\xB8\xAD");

    char16_t wide[8];
    EXPECT_EQ(nelvo::multibyte_to_wide("\xC0\xE1", 2, wide, 8), 2);
    EXPECT_EQ(wide[0], u'\u0410');
    EXPECT_EQ(wide[1], u'\u0431');
    EXPECT_EQ(nelvo::multibyte_to_wide("abc", 3, wide, 2), -1);
}

TEST(CodePage, Utf8RoundTripAndMalformedInput)
{
    std::u16string text = u"Ёлка \U0001F384 ok";
    EXPECT_EQ(nelvo::from_utf8(nelvo::to_utf8(text)), text);
    EXPECT_EQ(nelvo::from_utf8("\xC3\xA9"), u"\u00E9");
    EXPECT_EQ(nelvo::from_utf8("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(nelvo::from_utf8("\xE4\xB8"), u"\uFFFD");          // cut short
    EXPECT_EQ(nelvo::from_utf8("\xC0\x80"), u"\uFFFD");          // overlong
    EXPECT_EQ(nelvo::to_utf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");  // lone surrogate
}

TEST(CodePage, ToLowerHandlesAsciiAndCyrillic)
{
    // "ПРИВЕТ Ёж ЇЅЂ" in windows-1251, lowered.
    std::string text = "HeLLo \xCF\xD0\xC8\xC2\xC5\xD2 \xA8\xE6 \xAF\xBD\x80";
    nelvo::to_lower(text);
    EXPECT_EQ(text, "hello \xEF\xF0\xE8\xE2\xE5\xF2 \xB8\xE6 \xBF\xBE\x90");
    EXPECT_EQ(nelvo::to_lower(std::string_view("ABC\xC0")), "abc\xE0");
}

} // namespace

} // namespace codepage_test
