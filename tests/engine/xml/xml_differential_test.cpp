// The parser against the plain reading of its rules (xml_reference_reader.h),
// record by record: the fuzz target's seeds, the tests' documents, awkward
// documents written for the purpose and generated ones, each in five
// encodings: 8-bit, UTF-8 with and without its mark (the latter read byte for
// byte), UTF-16 in both byte orders.
#include "xml_differential.h"

#include "nelvo/codepage.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace xml_differential_test {

namespace {

const std::string utf8Mark = "\xEF\xBB\xBF";

// Any units to UTF-8; a lone surrogate is written as the three bytes of its
// value, which the UTF-8 reader refuses, so bad input comes along too.
std::string Utf8(std::u16string_view text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t cp = text[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (cp < 0x80) {
            bytes += static_cast<char>(cp);
        } else if (cp < 0x800) {
            bytes += static_cast<char>(0xC0 | (cp >> 6));
            bytes += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            bytes += static_cast<char>(0xE0 | (cp >> 12));
            bytes += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | (cp >> 18));
            bytes += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return bytes;
}

std::string Utf16(std::u16string_view text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

struct Form {
    const char* name;
    std::string bytes;
};

std::vector<Form> FiveForms(std::u16string_view text)
{
    std::string eightBit;
    for (char16_t unit : text)
        eightBit += static_cast<char>(unit & 0xFF);
    return {{"8-bit", eightBit},
            {"UTF-8", utf8Mark + Utf8(text)},
            {"UTF-8 without its mark", Utf8(text)},
            {"UTF-16LE", Utf16(text, false)},
            {"UTF-16BE", Utf16(text, true)}};
}

// A file's characters: UTF-8 after its mark, else one per byte.
std::u16string Characters(const std::string& bytes)
{
    if (bytes.compare(0, 3, utf8Mark) == 0)
        return nelvo::from_utf8(std::string_view(bytes).substr(3));
    std::u16string text;
    for (unsigned char byte : bytes)
        text += byte;
    return text;
}

void ExpectSame(const std::string& what, const std::string& bytes)
{
    const std::string difference = xml_test::FirstDifference(bytes);
    EXPECT_EQ(difference, "") << what;
}

void ExpectSameInEveryForm(const std::string& what, std::u16string_view text)
{
    for (const Form& form : FiveForms(text))
        ExpectSame(what + " (" + form.name + ")", form.bytes);
}

std::vector<std::string> FilesBelow(const std::filesystem::path& folder, bool onlyXml)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && (!onlyXml || entry.path().extension() == ".xml"))
            files.push_back(entry.path().string());
    }
    return files;
}

TEST(XMLParserDifferential, SeedsAndTestDocumentsInEveryEncoding)
{
    const std::filesystem::path data = BRANNOC_TEST_DATA;
    std::vector<std::string> files = FilesBelow(data, true);
    for (const char* seeds : {"xml", "brisko_xml"}) {
        for (const std::string& file : FilesBelow(data.parent_path() / "fuzz" / "seeds" / seeds, false))
            files.push_back(file);
    }
    ASSERT_GT(files.size(), 25u);
    for (const std::string& file : files) {
        const std::string bytes = testing_support::read_bytes(file);
        ExpectSame(file, bytes);
        ExpectSameInEveryForm(file, Characters(bytes));
    }
}

// Documents at the corners of the rules: empty-element forms, quotes in
// every place, entities that span whitespace, comments and instructions
// that are not quite, synthetic end tags holding odd names, control
// characters, marks and surrogates.
const char16_t* const awkwardDocuments[] = {
    u"",
    u"<a/>",
    u"<a />",
    u"<a b=\"1\"/>",
    u"<a b=\"x/\">",
    u"<a b=\"x/\" >",
    u"<a b=x/>",
    u"<a b/>",
    u"<a b />",
    u"<a/ >",
    u"<a b=\"\"/>",
    u"<a =\"1\" b>",
    u"<a b==\"1\">",
    u"<a b=\"1\"c=\"2\"></a>",
    u"<a b= \"1\" c =\"2\" d = \"3\" e\n=\n\"4\"></a>",
    u"<a b=\"1\" b=\"2\" b></a>",
    u"<a b=\"1\" \"\" c></a>",
    u"<a b=\"\" c=\"\"/>",
    u"<a\"b c\"/>",
    u"<a\"<\"/>",
    u"<a\"\n\"/>",
    u"<a\"\"b/>",
    u"<a&amp;b/>",
    u"<a&amp;b></a&amp;b>",
    u"<a&lt;></a<>",
    u"<a b=\"&amp;/\"/>",
    u"<a b=\"&amp;amp;/\"/>",
    u"<a b=\"x&/\"/>",
    u"<a b&amp;=\"1\" &lt;=\"2\"/>",
    u"<a>x &foo bar; y</a>",
    u"<a>x & y; z &amp</a>",
    u"<a>&amp;&lt;&gt;&quot;&apos;&nbsp;&cr;&;&x&y;</a>",
    u"<a> \" in  quotes < > \t\n\" </a>",
    u"<a>x\"y</a>\"z",
    u"\"top\" <a/>",
    u"  text at the top  <a/>",
    u"<a>one\n\n  two\r\n\tthree  </a>",
    u"<a>\u00A0\u0085\u2028x\u3000</a>",
    u"<?xml version=\"1.0\"?><a/>",
    u"<?xml?><?pi?><? x ?><?a\u3000" u"b c?>",
    u"<?p a>\"b?>",
    u"<?p ?" u"?>?>",
    u"<?p\n?>\n<a/>",
    u"<?pi",
    u"<!-- c --><a/>",
    u"<!-- a -- b --->",
    u"<!-- x --",
    u"<!--x--><a/>",
    u"<!-->",
    u"<!-- <a> \"q\" \n -->\n<a/>",
    u"<a><!--x-->\n</a>",
    u"< a></a>",
    u"< /a>",
    u"<a></ a></a>",
    u"<a></a b>",
    u"<a></a\"x\">",
    u"<a><b></a></b>",
    u"<a></a></a>",
    u"</a>",
    u"<a>\n<b",
    u"<a b=\"x>",
    u"<a>\x01</a>",
    u"<a\x7F\x02>",
    u"<a/>\n\x1A",
    u"<a>\nx > y</a>",
    u"<a/>\n>",
    u"<a\n<b>",
    u"<a></a\n<",
    u"<a/>x",
    u"<a/>\n \t\n",
    u"<a>\xFEFF</a>",
    u"\xFEFF<a/>",
    u"\xFEFF\xFEFF<a>\xFEFF</a>",
    u"\xFFFE<a/>",
    u"<a>\xD83D\xDE00</a>",
    u"<a>\xD83D</a>",
    u"<a>\xDE00x</a>",
    u"<a>\xDC00\xDC01</a>",
    u"<a/>\xD83D",
    u"<a>\xFFFE\xFFFF\xFFFD</a>",
    u"<\x0416 \x0436=\"\x0401\"/>",
    u"<a b=\"1\">/</a>",
    u"<a>/</a>",
    u"<a/b></a/b>",
    u"<a/b/>",
    u"<r><a/b/><c d=\"1\"/></r>",
    u"<r><a/b c=\"1\"/></r>",
    u"<r><a/ ><b / ><c/ /></r>",
    u"<a//>",
    u"<a b=\"1\"//>",
    u"<a?></a?>",
    u"<a>?</a>",
    u"<a b=\"1\" / >",
    u"<a b=\"1\" c/>",
    u"<a b=\"1\" c=\"2/\" d/>",
    u"<root>\n  <item. x=\"1\"/>\n  <item. x=\"2\"/>\n</root>\n",
    // Records one after another with the same attribute names, or nearly.
    u"<r><a b=\"1\" c=\"2\"/><a c=\"3\" b=\"4\"/><a c=\"5\" c=\"6\"/><a b=\"7\" c=\"x/\">"
    u"<a b=\"&amp;\" c=\"&lt;/\"/><a b=\"1\"/><a b=\"1\" c=\"2\" d=\"3\"/><a d=\"\" e=\"\"/></a></r>",
};

TEST(XMLParserDifferential, AwkwardDocuments)
{
    for (const char16_t* document : awkwardDocuments)
        ExpectSameInEveryForm(xml_test::Show(document), document);
    // Files too short for a mark, marks alone, an odd last byte.
    using namespace std::string_literals;
    for (const std::string& bytes : {"<"s, "\xFF"s, "\xFF\xFE"s, "\xFE\xFF"s, "\xEF\xBB"s, "\xEF\xBB\xBF"s,
                                     "\xFF\xFE<\0a\0/\0>\0x"s, "\xFE\xFF\0<\0a\0/\0>\0"s,
                                     "\xFF\xFE\xFF\xFE<\0a\0/\0>\0"s})
        ExpectSame(xml_test::Show(Characters(bytes)), bytes);
}

// Elements nested up to the longest section a document may open, 4096
// characters, and past it, by one-pass and long-way tags, plain and empty,
// with the reading carried on after the failure. Long names reach the bound
// in few records: a 64-character outer name and 63 levels of 63-character
// names fill it exactly.
TEST(XMLParserDifferential, NestingAroundTheSectionBound)
{
    const std::u16string outer(64, u'r');
    const std::u16string name(63, u'a');
    const std::u16string tags[] = {u"<" + name + u">", u"<" + name + u" x>", u"<" + name + u" v=\"1\">",
                                   u"<" + name + u"\nv=\"&amp;\">"};
    const std::u16string innermost[] = {u"", u"<" + name + u"/>", u"<" + name + u" x />", u"<b&amp;/>"};
    for (const std::u16string& tag : tags) {
        for (const std::u16string& last : innermost) {
            for (int depth : {62, 63}) {
                std::u16string document = u"<" + outer + u">";
                for (int i = 0; i < depth; ++i)
                    document += tag;
                document += last + u"<c/>";
                for (int i = 0; i < depth; ++i)
                    document += u"</" + name + u">";
                document += u"</" + outer + u">";
                ExpectSameInEveryForm(xml_test::Show(tag + last) + " " + std::to_string(depth), document);
                if (HasFailure())
                    return;
            }
        }
    }
}

// Mixed Cyrillic and Latin text is decoded many bytes at a time while it
// holds only ASCII and whole two-byte sequences, and its character data is
// copied many characters at a time while it holds single spaces between
// words. Each sequence that breaks either, well-formed or not, is put at
// every place of such a window and at the end of the file, and must read as
// the plain reading reads it.
TEST(XMLParserDifferential, UnusualUtf8InsideMixedText)
{
    const std::string mixed = Utf8(u"\x041D\x0430\x0439\x0434\x0438\x0442\x0435 the \x043A\x043B\x044E\x0447 caf\xE9 ");
    const std::string sequences[] = {
        "\xC0\xAF",          // overlong forms
        "\xC1\xBF",
        "\xE0\x80\xAF",
        "\xF0\x80\x80\xAF",
        "\xD0x",             // a lead without its continuation
        "\xD0\xD0\xB6",
        "\x80",              // continuations without a lead
        "\xD0\xB6\xB6",
        "\xBF\xBF",
        "\xED\xA0\x80",      // a surrogate
        "\xEF\xBF\xBE",      // U+FFFE
        "\xEF\xBB\xBF",      // a mark that is not the first character
        "\xE2\x80\xA6",      // whole three- and four-byte characters
        "\xF0\x9F\x98\x80",
        "\xF8\x88\x80\x80\x80",  // five bytes
        "\xFF",
        std::string(1, '\0'),
        // And what character data is not copied as it stands for.
        "&amp;",
        "\n",
        " ",
        "\t ",
        "\"q  r\"",
        "<b/>",
        ">",
    };
    for (const std::string& sequence : sequences) {
        std::string shown;
        for (unsigned char byte : sequence)
            shown += " " + std::to_string(byte);
        for (std::size_t offset = 0; offset < 20; ++offset) {
            const std::string before = std::string(offset, 'x') + mixed + mixed;
            const std::string text = before + sequence + mixed + mixed;
            ExpectSame("inside:" + shown + " at " + std::to_string(offset),
                       utf8Mark + "<a>" + text + "</a>");
            // Cut short: the last sequence ends the file.
            ExpectSame("at the end:" + shown + " at " + std::to_string(offset),
                       utf8Mark + "<a>" + before + sequence);
        }
        if (HasFailure())
            return;
    }
    // A two-byte sequence split between two blocks read from the file.
    for (std::size_t pad = 0; pad < 4; ++pad) {
        std::string text = utf8Mark + "<a>" + std::string(pad, ' ');
        while (text.size() < 70000)
            text += mixed;
        ExpectSame("across blocks " + std::to_string(pad), text + "</a>");
    }
}

// The project's generator (x = x * 214013 + 2531011), for documents that
// come out the same on every machine.
class Generator {
public:
    explicit Generator(std::uint32_t seed) : m_state(seed) {}
    std::uint32_t Next(std::uint32_t bound)
    {
        m_state = m_state * 214013u + 2531011u;
        return ((m_state >> 16) & 0x7FFF) % bound;
    }

private:
    std::uint32_t m_state;
};

// Pieces of markup joined at random: most documents are broken somewhere,
// in every way the pieces allow.
std::u16string RandomDocument(Generator& random)
{
    static const char16_t* const pieces[] = {
        u"<", u">", u"/", u"?", u"=", u"\"", u" ", u"\n", u"\t", u"\r", u"&", u";", u"&amp;", u"&lt;", u"&x;",
        u"a", u"b", u"ab", u"item.", u"!--", u"-->", u"?>", u"<a>", u"</a>", u"<b x=\"1\"/>", u"<c y=\"2\">",
        u"</c>", u"<?pi x?>", u"<!-- n -->", u"\x01", u"\x7F", u"\xE9", u"\x0416\x0436", u"\xD83D\xDE00", u"\xD800",
        u"\xDC00", u"\xFFFE", u"\xFEFF", u"\x3000", u"x/", u"'", u"text", u"  ", u"\"q\"",
        // Tags the one-pass reading takes, and near misses.
        u"<b x=\"1\" y=\"2\"/>", u"<b y=\"3\" x=\"4\"/>", u"<b x=\"5\" x=\"6\">", u" k=\"v\"", u"/>",
        u" z=\"a&amp;b/\"", u"<b x=\"\"/ >",
    };
    constexpr std::uint32_t count = sizeof pieces / sizeof pieces[0];
    std::u16string text;
    const std::uint32_t length = random.Next(60);
    for (std::uint32_t i = 0; i < length; ++i)
        text += pieces[random.Next(count)];
    return text;
}

TEST(XMLParserDifferential, GeneratedDocuments)
{
    Generator random(48);
    for (int i = 0; i < 3000; ++i) {
        const std::u16string document = RandomDocument(random);
        ExpectSameInEveryForm("generated " + std::to_string(i) + ": " + xml_test::Show(document), document);
        if (HasFailure())
            return;
    }
}

// Well-formed content of every kind, long enough that elements, characters
// and marks straddle the boundaries of the blocks the parser reads: the
// leading whitespace moves every boundary by one unit per run.
std::u16string LongDocument(Generator& random)
{
    std::u16string text = u"<?xml version=\"1.0\"?>\n<root a=\"1\">\n";
    while (text.size() < 150000) {
        switch (random.Next(8)) {
        case 0:
            text += u"  <item. name=\"\x043F\x0440\x0435\x0434\x043C\x0435\x0442\" x=\"12\" flip=\"0\"/>\n";
            break;
        case 1:
            text += u"  <dialog id=\"7\">\n    \x041D\x0430\x0439\x0434\x0438\x0442\x0435 the key &amp; more \"q  <\" "
                    u"caf\xE9 \xD83D\xDE00.\n  </dialog>\n";
            break;
        case 2:
            text += u"  <!-- a comment\n  over two lines -->\n";
            break;
        case 3:
            text += u"  <?pi some rest?>\n";
            break;
        case 4:
            text += u"  <e v=\"a&lt;b/\">\n";
            break;
        case 5:
            text += u"  <w k=\"" + std::u16string(random.Next(300), u'x') + u"\" />\n";
            break;
        case 6:
            text += u"  <t>" + std::u16string(random.Next(500), u'\x0436') + u"</t>\n";
            break;
        default:
            text += u"  <s a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\"/>\n";
            break;
        }
    }
    return text + u"</root>\n";
}

TEST(XMLParserDifferential, LongDocumentsAcrossReadBlocks)
{
    Generator random(131);
    const std::u16string document = LongDocument(random);
    {
        // The document itself reads to its end without a failure.
        testing_support::MemoryPakLayer layer;
        layer.Add("long.xml", utf8Mark + Utf8(document));
        testing_support::ScopedPakLayer registered(layer);
        xml_test::ReferenceReader reader;
        ASSERT_TRUE(reader.OpenFile("long.xml"));
        Vivra::XMLItem item;
        int records = 0;
        while (reader.NextElement(item))
            ++records;
        EXPECT_FALSE(reader.HasFailed()) << xml_test::Show(reader.GetErrorText()) << reader.GetLineNumber();
        EXPECT_GT(records, 2000);
    }
    for (std::size_t pad = 0; pad < 12; ++pad) {
        ExpectSameInEveryForm("pad " + std::to_string(pad), std::u16string(pad, u' ') + document);
        if (HasFailure())
            return;
    }
    // Damaged near its end: the failure and its line come from deep inside.
    std::u16string broken = document;
    broken.insert(broken.size() - 3000, u"<x></y>");
    ExpectSameInEveryForm("broken", broken);
}

} // namespace

} // namespace xml_differential_test
