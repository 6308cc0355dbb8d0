// How file bytes become characters: the byte-order mark picks UTF-8 or UTF-16
// (either order); without one every byte is the character of its value.
#include "xml_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xml_encoding_test {

using xml_test::Parse;
using Records = std::vector<std::string>;

namespace {

const std::string utf8Bom = "\xEF\xBB\xBF";

std::string Utf16(std::u16string_view text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        char low = static_cast<char>(unit & 0xFF);
        char high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// Every character below U+0100, so the document has an 8-bit form too.
const std::u16string latinDocument =
    u"<?xml version=\"1.0\"?>\n<root name=\"Caf\u00E9 \u00FF\">\n  <item v=\"\u00E9\u00B5\"/>\n"
    u"  text \u00F1 &amp; \u00C0\n</root>\n";

std::string Latin1(std::u16string_view text)
{
    std::string bytes;
    for (char16_t unit : text)
        bytes += static_cast<char>(unit);
    return bytes;
}

TEST(XMLParserEncoding, OneDocumentInEveryEncodingGivesTheSameRecords)
{
    xml_test::Parsed byBytes = Parse(Latin1(latinDocument));
    ASSERT_FALSE(byBytes.failed);
    EXPECT_EQ(byBytes.records,
              (Records{"4||xml| version=\"1.0\"|", "1||root||name=Caf\u00E9 \u00FF", "1|root|item||v=\u00E9\u00B5",
                       "2|root/item|item||", "3|root|text \u00F1 & \u00C0||", "2|root|root||"}));

    const std::string forms[] = {utf8Bom + nelvo::to_utf8(latinDocument), Utf16(latinDocument, false),
                                 Utf16(latinDocument, true)};
    for (const std::string& form : forms) {
        xml_test::Parsed parsed = Parse(form);
        EXPECT_FALSE(parsed.failed) << parsed.error;
        EXPECT_EQ(parsed.records, byBytes.records);
        EXPECT_EQ(parsed.line, byBytes.line);
    }
}

TEST(XMLParserEncoding, TheUtf8MarkChangesNothingInAscii)
{
    const std::string ascii = "<?xml version=\"1.0\" encoding=\"utf-8\"?><a b=\"c\">d</a>";
    xml_test::Parsed plain = Parse(ascii);
    xml_test::Parsed marked = Parse(utf8Bom + ascii);
    EXPECT_FALSE(marked.failed);
    EXPECT_EQ(marked.records.size(), 4u);
    EXPECT_EQ(marked.records, plain.records);
}

TEST(XMLParserEncoding, WithoutAMarkBytesAreCharactersWhateverTheDeclarationSays)
{
    // "АБя" in windows-1251, declared as such, and in UTF-8 declared as UTF-8
    // but without the mark: both come byte for byte.
    xml_test::Parsed cp1251 = Parse("<?xml version=\"1.0\" encoding=\"windows-1251\"?><a>\xC0\xC1\xFF</a>");
    ASSERT_EQ(cp1251.items.size(), 4u);
    EXPECT_EQ(cp1251.items[2].m_value, (std::u16string{0xC0, 0xC1, 0xFF}));

    xml_test::Parsed unmarked = Parse("<a>\xD0\x90</a>");
    ASSERT_EQ(unmarked.items.size(), 3u);
    EXPECT_EQ(unmarked.items[1].m_value, (std::u16string{0xD0, 0x90}));

    xml_test::Parsed utf8 = Parse(utf8Bom + "<a>\xD0\x90\xD0\x91\xD1\x8F</a>");
    ASSERT_EQ(utf8.items.size(), 3u);
    EXPECT_EQ(utf8.items[1].m_value, u"\u0410\u0411\u044F");
}

struct Utf8Case {
    const char* what;
    std::string bytes;
};

const Utf8Case badUtf8[] = {
    {"overlong two-byte NUL", "\xC0\x80"},
    {"surrogate D800", "\xED\xA0\x80"},
    {"non-character FFFE", "\xEF\xBF\xBE"},
    {"non-character FFFF", "\xEF\xBF\xBF"},
    {"overlong three-byte form", "\xE0\x80\xAF"},
    {"overlong four-byte form", "\xF0\x8F\xBF\xBF"},
    {"lone continuation byte", "\x80"},
    {"lead byte FE", "\xFE"},
    {"lead byte followed by no continuation", "\xC3("},
    {"truncated sequence", "\xE2\x82"},
};

TEST(XMLParserEncoding, BadUtf8IsAnIllegalCharacterBetweenElements)
{
    for (const Utf8Case& c : badUtf8) {
        SCOPED_TRACE(c.what);
        xml_test::Parsed parsed = Parse(utf8Bom + "<a/>\n" + c.bytes);
        EXPECT_EQ(parsed.records, (Records{"1||a||", "2|a|a||"}));
        EXPECT_TRUE(parsed.failed);
        EXPECT_EQ(parsed.error, "Illegal Character");
        EXPECT_EQ(parsed.line, 2);
    }
}

TEST(XMLParserEncoding, BadUtf8InsideAnElementIsAnUnexpectedEnd)
{
    for (const Utf8Case& c : badUtf8) {
        SCOPED_TRACE(c.what);
        xml_test::Parsed parsed = Parse(utf8Bom + "<a>x" + c.bytes + "</a>");
        EXPECT_EQ(parsed.records, (Records{"1||a||"}));
        EXPECT_TRUE(parsed.failed);
        EXPECT_EQ(parsed.error, "Unexpected End of File");
    }
}

TEST(XMLParserEncoding, Utf8Characters)
{
    struct Case {
        std::string bytes;
        std::u16string units;
    };
    const Case cases[] = {
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xC2\xA9", u"\u00A9"},
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
        // Beyond U+10FFFF, and every five-byte form: the replacement character.
        {"\xF4\x90\x80\x80", u"\uFFFD"},
        {"\xF8\x88\x80\x80\x80", u"\uFFFD"},
        // A mark in the text after the first one is a character.
        {"\xEF\xBB\xBF", u"\uFEFF"},
    };
    for (const Case& c : cases) {
        xml_test::Parsed parsed = Parse(utf8Bom + "<a>x" + c.bytes + "y</a>");
        ASSERT_EQ(parsed.items.size(), 3u) << parsed.error;
        EXPECT_EQ(parsed.items[1].m_value, u"x" + c.units + u"y");
    }
}

TEST(XMLParserEncoding, Utf16SurrogatesAndHighCharacters)
{
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        // A pair, and characters from F800 up that are not surrogates.
        const std::u16string text{u'<', u'a', u'>', 0xD83D, 0xDE00, 0xFF0C, 0xF900, u'<', u'/', u'a', u'>'};
        xml_test::Parsed parsed = Parse(Utf16(text, bigEndian));
        ASSERT_EQ(parsed.items.size(), 3u) << parsed.error;
        EXPECT_EQ(parsed.items[1].m_value, (std::u16string{0xD83D, 0xDE00, 0xFF0C, 0xF900}));

        // A half without its other half is bad input, between elements and
        // inside one; so is a high half at the very end.
        const std::u16string between{u'<', u'a', u'>', 0xD83D, u'x', u'<', u'/', u'a', u'>'};
        xml_test::Parsed cut = Parse(Utf16(between, bigEndian));
        EXPECT_EQ(cut.records, (Records{"1||a||"}));
        EXPECT_EQ(cut.error, "Illegal Character");

        const std::u16string inside{u'<', u'a', u'>', u'x', 0xDE00, u'x', u'<', u'/', u'a', u'>'};
        cut = Parse(Utf16(inside, bigEndian));
        EXPECT_EQ(cut.records, (Records{"1||a||"}));
        EXPECT_EQ(cut.error, "Unexpected End of File");

        cut = Parse(Utf16(u"<a/>\xD83D", bigEndian));
        EXPECT_EQ(cut.records, (Records{"1||a||", "2|a|a||"}));
        EXPECT_EQ(cut.error, "Illegal Character");

        // Two low halves make a pair of no character.
        const std::u16string lows{u'<', u'a', u'>', 0xDC00, 0xDC01, u'<', u'/', u'a', u'>'};
        xml_test::Parsed replaced = Parse(Utf16(lows, bigEndian));
        ASSERT_EQ(replaced.items.size(), 3u) << replaced.error;
        EXPECT_EQ(replaced.items[1].m_value, u"\uFFFD");
    }
}

TEST(XMLParserEncoding, Utf16OddTrailingByteEndsTheInput)
{
    xml_test::Parsed parsed = Parse(Utf16(u"<a/>", false) + "x");
    EXPECT_EQ(parsed.records, (Records{"1||a||", "2|a|a||"}));
    EXPECT_FALSE(parsed.failed);
}

} // namespace

namespace {

TEST(XMLParserEncoding, SequencesAcrossReadBlocks)
{
    // Files are read in blocks of some kilobytes; a character split between
    // two blocks must come out whole wherever the split falls.
    for (std::size_t pad = 4080; pad < 4100; ++pad) {
        std::string doc = utf8Bom + "<a>" + std::string(pad, 'x') + "\xF0\x9F\x98\x80\xE2\x82\xAC</a>";
        xml_test::Parsed parsed = Parse(doc);
        ASSERT_EQ(parsed.items.size(), 3u) << pad;
        EXPECT_EQ(parsed.items[1].m_value, std::u16string(pad, u'x') + u"\U0001F600\u20AC") << pad;

        std::u16string wide = u"<a>" + std::u16string(pad, u'y') + u"\U0001F600</a>";
        parsed = Parse(Utf16(wide, true));
        ASSERT_EQ(parsed.items.size(), 3u) << pad;
        EXPECT_EQ(parsed.items[1].m_value, std::u16string(pad, u'y') + u"\U0001F600") << pad;
    }
}

} // namespace

} // namespace xml_encoding_test
