/*
 * Checks number parsing, XML entity decoding, conversion between byte and 16-bit text, and
 * printf-style formatting. The parsers report success separately from the value and store 0 on
 * failure, so the tests fill the output with another number first. The two conversions are not
 * inverses: ToWide widens each byte unchanged, while ToNarrow encodes to windows-1251. The
 * formatters cut their result at kMaxFormattedLength.
 */
#include "engine/util/TextUtil.h"
#include "engine/util/XmlEntities.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace util_text_test {

namespace {

using Vivra::ParseInt;

// The value is what the output must hold afterwards, on failure as well.
struct IntCase {
    const char* text;
    bool ok;
    int value;
};

// A minus sign is accepted before decimal digits but not before 0x. Hex digits give a 32-bit
// pattern, so 0xFFFFFFFF is -1, while 0x100000000 needs a 33rd bit and fails. A bare "-" or "0x"
// counts as 0. The lowest int is written as a subtraction because 2147483648 is not itself an int.
const IntCase kIntCases[] = {
    {"0x1F", true, 31},
    {"0X1f", true, 31},
    {"-12", true, -12},
    {"12a", false, 0},
    {"", false, 0},
    {"-0x1F", false, 0},
    {"1x5", false, 0},
    {"0xG", false, 0},
    {" 1", false, 0},
    {"-", true, 0},
    {"0x", true, 0},
    {"007", true, 7},
    {"2147483647", true, 2147483647},
    {"-2147483648", true, -2147483647 - 1},
    {"2147483648", false, 0},
    {"-2147483649", false, 0},
    {"99999999999999999999", false, 0},
    {"0x100000000", false, 0},
    {"0xFFFFFFFF", true, -1},
    {"0x7fffffff", true, 2147483647},
    {"0x80000000", true, -2147483647 - 1},
};

TEST(ParseInt, NarrowAndWideAgreeOnEveryCase)
{
    for (const IntCase& c : kIntCases) {
        SCOPED_TRACE(c.text);
        int narrow = 12345;
        EXPECT_EQ(ParseInt(std::string(c.text), &narrow), c.ok);
        EXPECT_EQ(narrow, c.value);

        std::u16string wide;
        // Widening one character at a time is correct here because the table holds only ASCII.
        for (const char* p = c.text; *p; ++p)
            wide += static_cast<char16_t>(*p);
        int wide_value = 12345;
        EXPECT_EQ(ParseInt(wide, &wide_value), c.ok);
        EXPECT_EQ(wide_value, c.value);
    }
}

TEST(ParseInt, WideDigitsBeyondAsciiAreRefused)
{
    int value = 5;
    EXPECT_FALSE(ParseInt(std::u16string(u"1\u0661"), &value));  // Arabic-Indic one
    // The leading 1 was a valid digit, but a later failure discards it and stores 0.
    EXPECT_EQ(value, 0);
}

TEST(ParseDouble, Cases)
{
    struct Case {
        std::u16string text;
        bool ok;
        double value;
    };
    // The decimal sign is a dot, and digits may be missing on either side of it. A comma, an
    // exponent or a second dot makes the whole text fail.
    const Case cases[] = {
        {u"1.5", true, 1.5}, {u"1.", true, 1.0},   {u"1,5", false, 0}, {u"-", true, 0},
        {u".", true, 0},     {u"-2.25", true, -2.25}, {u".5", true, 0.5}, {u"", false, 0},
        {u"1.2.3", false, 0}, {u"1e5", false, 0},  {u"7", true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        double value = 99;
        EXPECT_EQ(Vivra::ParseDouble(c.text, &value), c.ok);
        EXPECT_DOUBLE_EQ(value, c.value);
    }
}

TEST(XmlDecode, EntitiesAndLooseAmpersands)
{
    struct Case {
        std::u16string in, out;
    };
    // An ampersand with a later ';' is replaced together with everything up to that ';', and an
    // unknown name leaves just "&". Without a ';' the text stays as it is. Decoded output is not
    // scanned again, so "&amp;amp;" stops at "&amp;".
    const Case cases[] = {
        {u"a&lt;b&gt;c", u"a<b>c"},
        {u"x &amp; y", u"x & y"},
        {u"one&cr;two", u"one\ntwo"},
        {u"&quot;&apos;&nbsp;", u"\"' "},
        {u"&foo;bar", u"&bar"},
        {u"&#65;", u"&"},            // numeric references are not decoded
        {u"a & b", u"a & b"},        // no ';' after it
        {u"a & b &lt", u"a & b &lt"},
        {u"&amp;amp;", u"&amp;"},   // decoded once, not again
        {u"&;", u"&"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        // Both functions have to give the same result for each input.
        EXPECT_EQ(Vivra::XMLDecode(c.in), c.out);
        EXPECT_EQ(Vivra::DecodeXmlEntities(c.in), c.out);
    }
}

TEST(CommaSeparate, GroupsOfThree)
{
    EXPECT_EQ(Vivra::CommaSeparate(1000), u"1,000");
    EXPECT_EQ(Vivra::CommaSeparate(999), u"999");
    EXPECT_EQ(Vivra::CommaSeparate(0), u"0");
    EXPECT_EQ(Vivra::CommaSeparate(1234567), u"1,234,567");
    EXPECT_EQ(Vivra::CommaSeparate(2147483647), u"2,147,483,647");
    // A negative number gives empty text, not a grouped number with a sign.
    EXPECT_EQ(Vivra::CommaSeparate(-5), u"");
}

TEST(FindNoCase, Cases)
{
    EXPECT_EQ(Vivra::FindNoCase("Hello World", "WORLD"), 6);
    EXPECT_EQ(Vivra::FindNoCase("abcabc", "CA"), 2);
    EXPECT_EQ(Vivra::FindNoCase("abc", ""), 0);
    EXPECT_EQ(Vivra::FindNoCase("", "a"), -1);
    // The empty text is tested before the empty pattern, so this gives -1 although an empty
    // pattern is found at 0 in "abc".
    EXPECT_EQ(Vivra::FindNoCase("", ""), -1);
    EXPECT_EQ(Vivra::FindNoCase("abc", "abcd"), -1);
    EXPECT_EQ(Vivra::FindNoCase("abc", "x"), -1);
}

TEST(Conversions, ToWideCopiesBytesAndToNarrowUsesTheCodePage)
{
    // Byte 0xC0 becomes U+00C0 and not the Cyrillic letter it stands for in windows-1251.
    EXPECT_EQ(Vivra::ToWide(std::string("A\xC0\xFF")), std::u16string(u"A\u00C0\u00FF"));
    EXPECT_EQ(Vivra::ToWide("ab"), u"ab");
    // The cast picks the pointer overload, for which null means empty text.
    EXPECT_EQ(Vivra::ToWide(static_cast<const char*>(nullptr)), u"");
    // Cyrillic A is 0xC0 in windows-1251; the euro sign is 0x88.
    EXPECT_EQ(Vivra::ToNarrow(std::u16string(u"\u0410\u20AC")), "\xC0\x88");
    EXPECT_EQ(Vivra::ToNarrow(u"plain"), "plain");
    // A character the code page lacks empties the whole result.
    EXPECT_EQ(Vivra::ToNarrow(std::u16string(u"ok\u4E2D")), "");
    EXPECT_EQ(Vivra::ToNarrow(static_cast<const char16_t*>(nullptr)), "");
}

TEST(Conversions, CaseAndTrimFollowTheCLocaleWhateverTheProcessLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because a later setlocale call may overwrite the text that the pointer
    // refers to.
    std::string saved = old ? old : "C";
    std::setlocale(LC_ALL, "C.UTF-8");
    // 0xE0 is a lowercase letter in windows-1251, but only ASCII letters may change case.
    EXPECT_EQ(Vivra::ToUpper("abc\xE0z1"), "ABC\xE0Z1");
    EXPECT_EQ(Vivra::ToLower("ABC\xC0Z1"), "abc\xC0z1");
    EXPECT_EQ(Vivra::ToUpperW(u"abc\u00E9\u0430"), u"ABC\u00E9\u0430");
    EXPECT_EQ(Vivra::Trim(" \t\r\n text here \v\f"), "text here");
    EXPECT_EQ(Vivra::Trim("   "), "");
    // 0xA0 is a no-break space in windows-1251, yet it is not trimmed because the C locale does
    // not count it as white space.
    EXPECT_EQ(Vivra::Trim("\xA0x\xA0"), "\xA0x\xA0");
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(FormatText, FormatsAndGrowsPastTheFirstCapacity)
{
    EXPECT_EQ(Vivra::FormatText("%d-%s-%.2f", 42, "x", 1.5), "42-x-1.50");
    std::string exact(160, 'a');
    EXPECT_EQ(Vivra::FormatText("%s", exact.c_str()), exact);
    std::string longer(5000, 'b');
    // The closing bracket comes after the long argument, so it would be missing if the result were
    // cut.
    EXPECT_EQ(Vivra::FormatText("<%s>", longer.c_str()), "<" + longer + ">");
}

TEST(FormatText, CutsAtTheCap)
{
    std::string huge(Vivra::kMaxFormattedLength + 100, 'c');
    std::string result = Vivra::FormatText("%s", huge.c_str());
    EXPECT_EQ(result.size(), Vivra::kMaxFormattedLength);
    EXPECT_EQ(result, huge.substr(0, Vivra::kMaxFormattedLength));

    std::u16string wide(Vivra::kMaxFormattedLength + 100, u'w');
    EXPECT_EQ(Vivra::FormatTextW(u"%s", wide.c_str()).size(), Vivra::kMaxFormattedLength);
    // The width comes from the argument and asks for two billion characters, so the cap has to
    // limit the padding too.
    EXPECT_EQ(Vivra::FormatTextW(u"%*d", 2000000000, 1).size(), Vivra::kMaxFormattedLength);
}

TEST(FormatTextW, SixteenBitStringsAndPrintfConversions)
{
    struct Case {
        std::u16string result, expected;
    };
    const char16_t* name = u"\u0416ora";
    // %S and %hs take narrow text and decode it as windows-1251, so 0xC0 becomes U+0410. %hd and
    // %hhu keep the low bits: 70000 - 65536 = 4464 and 300 - 256 = 44. 2.25 at one decimal is an
    // exact tie and rounds to the even digit, 2.2. Unknown conversions are copied as they stand,
    // and a null format gives empty text.
    const Case cases[] = {
        {Vivra::FormatTextW(u"%s!", name), u"\u0416ora!"},
        {Vivra::FormatTextW(u"[%6s|%-6s]", u"ab", u"cd"), u"[    ab|cd    ]"},
        {Vivra::FormatTextW(u"%.2s", u"abcdef"), u"ab"},
        {Vivra::FormatTextW(u"%ls %ws", u"l", u"w"), u"l w"},
        {Vivra::FormatTextW(u"%S/%hs", "nar\xC0", "row"), u"nar\u0410/row"},
        {Vivra::FormatTextW(u"%c%C", u'\u0416', 'z'), u"\u0416z"},
        {Vivra::FormatTextW(u"%d %i %u", -5, 7, 4000000000u), u"-5 7 4000000000"},
        {Vivra::FormatTextW(u"%05d|%-4d|%+d", 42, 7, 3), u"00042|7   |+3"},
        {Vivra::FormatTextW(u"%x %X %#o", 255u, 255u, 8u), u"ff FF 010"},
        {Vivra::FormatTextW(u"%lld %I64d %zu", -9000000000LL, 9000000000LL, std::size_t(12)),
         u"-9000000000 9000000000 12"},
        {Vivra::FormatTextW(u"%hd %hhu", 70000, 300), u"4464 44"},
        {Vivra::FormatTextW(u"%*d|%-*d|%.*f", 4, 1, 3, 2, 1, 2.25), u"   1|2  |2.2"},
        {Vivra::FormatTextW(u"%.3f %e %g", 3.14159, 1500.0, 0.5), u"3.142 1.500000e+03 0.5"},
        {Vivra::FormatTextW(u"100%%"), u"100%"},
        {Vivra::FormatTextW(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)"},
        {Vivra::FormatTextW(u"%y and %"), u"%y and %"},
        {Vivra::FormatTextW(nullptr), u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected);
}

TEST(FormatTextW, PercentNWritesNothing)
{
    int target = 77;
    // %n prints and stores nothing but still uses up its argument. Otherwise %d would receive the
    // pointer instead of 5.
    EXPECT_EQ(Vivra::FormatTextW(u"ab%ncd%d", &target, 5), u"abcd5");
    EXPECT_EQ(target, 77);
}

TEST(OutputDebugTextW, WritesTheNarrowTextToStandardError)
{
    testing::internal::CaptureStderr();
    Vivra::OutputDebugTextW(u"value %d of %s\n", 3, u"\u0410");
    // The text leaves as windows-1251, so U+0410 arrives as the single byte 0xC0.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "value 3 of \xC0\n");
}

} // namespace

} // namespace util_text_test
