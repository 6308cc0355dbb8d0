/*
 * Runs the parser over small in-memory documents and compares what it hands out with records
 * written by hand. One table holds documents that end cleanly, another those that fail, with the
 * records read before the failure, its text and its line. A third builds nested elements on both
 * sides of the 4096-character bound on a section and compares only kinds and section lengths. The
 * last three tests drive a parser object directly through a missing file, no file at all and a
 * second opening; where files are needed, their layer is registered before the parser is made.
 */
#include "engine/xml/xml_parser.h"
#include "xml_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace xml_parser_test {

using xml_test::Parse;
using Records = std::vector<std::string>;

namespace {

// A record is one string of kind, section, name or text, instruction and attributes, split by '|'.
// The kinds are 1 for a start tag, 2 for an end tag, 3 for text and 4 for an instruction, so
// "1|r/s|t||k=v" is the start of "t" under "r/s" with "k" set to "v".
struct DocumentCase {
    const char* what;
    std::string document;
    // The section of an end tag still holds the element being closed, so it is one level longer
    // than the section of its start tag.
    Records records;
};

// Well-formed and forgiving documents: every one ends between elements, so
// reading stops without a failure.
const DocumentCase documentCases[] = {
    {"empty element, no space before the slash", "<a/>", {"1||a||", "2|a|a||"}},
    {"empty element, space before the slash", "<a />", {"1||a||", "2|a|a||"}},
    {"attribute directly before the slash", "<a b=\"1\"/>", {"1||a||b=1", "2|a|a||"}},
    {"attribute, space and the slash", "<a b=\"1\" />", {"1||a||b=1", "2|a|a||"}},
    {"last value ending in a slash makes the element empty", "<a b=\"x/\">", {"1||a||b=x", "2|a|a||"}},
    {"single quotes stay in the value", "<a b='x'></a>", {"1||a||b='x'", "2|a|a||"}},
    {"name without '=' gets an empty value; the later duplicate wins",
     "<a b c=\"1\" c=\"2\"></a>", {"1||a||b=,c=2", "2|a|a||"}},
    {"runs of whitespace in text become one space, none at the ends",
     "<a>\n   hello  \n\n  world \t\n</a>", {"1||a||", "3|a|hello world||", "2|a|a||"}},
    {"sections follow the open elements",
     "<r><s><t k=\"v\"/></s>tail</r>",
     {"1||r||", "1|r|s||", "1|r/s|t||k=v", "2|r/s/t|t||", "2|r/s|s||", "3|r|tail||", "2|r|r||"}},
    {"a comment is skipped", "<a><!-- a \"note\" <b> --><b/></a>",
     {"1||a||", "1|a|b||", "2|a/b|b||", "2|a|a||"}},
    {"the XML declaration is a processing instruction",
     "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root/>",
     {"4||xml| version=\"1.0\" encoding=\"windows-1251\"|", "1||root||", "2|root|root||"}},
    {"quotes and brackets mean nothing in an instruction", "<?pi a>\"b?>", {"4||pi| a>\"b|"}},
    {"an instruction without a rest", "<?x?>", {"4||x||"}},
    {"lt and amp in text", "<a>x &lt; y &amp; z</a>", {"1||a||", "3|a|x < y & z||", "2|a|a||"}},
    {"all named entities", "<a>&gt;&quot;&apos;&nbsp;&cr;</a>", {"1||a||", "3|a|>\"' \n||", "2|a|a||"}},
    {"an unknown entity gives '&' and swallows up to the ';'", "<a>p&foo;q;r</a>",
     {"1||a||", "3|a|p&q;r||", "2|a|a||"}},
    {"a '&' without ';' stays", "<a>a & b</a>", {"1||a||", "3|a|a & b||", "2|a|a||"}},
    {"entities in attribute names and values", "<a t&amp;=\"&lt;b&gt;\"/>", {"1||a||t&=<b>", "2|a|a||"}},
    {"quotes in text are data and protect '>' and whitespace", "<a>say \"x >  y\" now</a>",
     {"1||a||", "3|a|say \"x >  y\" now||", "2|a|a||"}},
    {"'<', '/' and whitespace inside a quoted value", "<a v=\"<b/> c\"></a>", {"1||a||v=<b/> c", "2|a|a||"}},
    {"the last value before '/>' is decoded once only", "<a n=\"a&amp;b;c &amp;lt;\"/>",
     {"1||a||n=a&b;c &lt;", "2|a|a||"}},
    {"'=' inside a quoted value is kept", "<a href=\"p?x=1&amp;y=2\"/>", {"1||a||href=p?x=1&y=2", "2|a|a||"}},
    {"carriage returns are whitespace, kept inside quotes", "<a b=\"1\r\n2\">\r\n x \r\n</a>\r\n",
     {"1||a||b=1\r\n2", "3|a|x||", "2|a|a||"}},
    {"spaces around '=' and in end tags", "<a b = \"1\" ></a >", {"1||a||b=1", "2|a|a||"}},
    {"whitespace after the last end tag", "<a></a>\n \t\n", {"1||a||", "2|a|a||"}},
    {"an empty document", "", {}},
    {"text at the top level", "hello <a/>", {"3||hello||", "1||a||", "2|a|a||"}},
};

TEST(XMLParser, DocumentsGiveTheirRecords)
{
    for (const DocumentCase& c : documentCases) {
        SCOPED_TRACE(c.what);
        xml_test::Parsed parsed = Parse(c.document);
        // An ASSERT leaves the whole test and the later rows do not run, while a failed EXPECT
        // lets the loop go on to the next row.
        ASSERT_TRUE(parsed.opened);
        EXPECT_EQ(parsed.records, c.records);
        // Checked besides the records, because a document cut short by an error could still match
        // up to that point.
        EXPECT_FALSE(parsed.failed);
        EXPECT_EQ(parsed.error, "");
    }
}

// A failing document with everything it must leave behind. The item being read when the failure
// comes gives no record.
struct FailureCase {
    const char* what;
    std::string document;
    Records records;  // read before the failure
    std::string error;
    // Where the reader stood when it gave up, counted from 1; for input that merely stops, this is
    // the last line reached.
    int line;
};

// Text ends only at the next '<', so a lone "x" after the last end tag is an unfinished item and
// reports the end of the file. A bad character between elements keeps its own message.
const FailureCase failureCases[] = {
    {"control character in text", "<a>\n\x01</a>", {"1||a||"}, "Illegal Character", 2},
    {"control character between elements", "<a/>\n\n\x1A", {"1||a||", "2|a|a||"}, "Illegal Character", 3},
    {"control character in a tag", "<a\x7F\x02>", {}, "Illegal Character", 1},
    {"input ends inside a tag", "<a>\n<b", {"1||a||"}, "Unexpected End of File", 2},
    {"input ends inside a quoted value", "<a b=\"x>", {}, "Unexpected End of File", 1},
    {"text after the last end tag", "<a/>\nx", {"1||a||", "2|a|a||"}, "Unexpected End of File", 2},
    {"'<' inside a start tag", "<a\n<b>", {}, "Unexpected '<'", 2},
    {"'<' inside an end tag", "<a></a\n<", {"1||a||"}, "Unexpected '<'", 2},
    {"'>' in text", "<a>\nx > y</a>", {"1||a||"}, "Unexpected '>'", 2},
    {"'>' between elements", "<a/>\n>", {"1||a||", "2|a|a||"}, "Unexpected '>'", 2},
    {"end tag with nothing open", "<a/>\n</b>", {"1||a||", "2|a|a||"}, "Unexpected End", 2},
    {"end tag of another element", "<a>\n<b></c>", {"1||a||", "1|a|b||"}, "End 'c' Doesn't Match Start 'b'", 2},
    {"a comment needs whitespace after '!--'", "<a><!--x-->\n</a>", {"1||a||", "1|a|!--x--||"},
     "End 'a' Doesn't Match Start '!--x--'", 2},
};

TEST(XMLParser, FailuresGiveTheirTextAndLine)
{
    for (const FailureCase& c : failureCases) {
        SCOPED_TRACE(c.what);
        xml_test::Parsed parsed = Parse(c.document);
        ASSERT_TRUE(parsed.opened);
        // The items completed before the failure must still come out, in order, even though the
        // document as a whole is rejected.
        EXPECT_EQ(parsed.records, c.records);
        EXPECT_TRUE(parsed.failed);
        EXPECT_EQ(parsed.error, c.error);
        EXPECT_EQ(parsed.line, c.line);
    }
}

// A section may be 4096 characters long. "ab" under 2047 elements "a" opens
// one of 2 + 2047 * 2 = 4096; one more "a" would make it 4098. Each start
// tag stands on a line of its own, so the tag that fails is on the line of
// its depth.
struct NestingCase {
    const char* what;
    std::string openTag;    // every element under the outer "ab"
    std::string emptyTag;   // the innermost, when it is an empty element
    int inner;              // elements under "ab", the empty one included
    bool fails;
};

// The rows come in pairs, the last depth that fits and the first that does not. No section here
// can be 4097 long, because every level adds two characters to an even length.
const NestingCase nestingCases[] = {
    {"plain tags up to the bound", "<a>", "", 2047, false},
    {"plain tags one past the bound", "<a>", "", 2048, true},
    {"tags read the long way up to the bound", "<a x>", "", 2047, false},
    {"tags read the long way one past the bound", "<a x>", "", 2048, true},
    {"an empty element at the bound", "<a v=\"1\">", "<a v=\"1\"/>", 2047, false},
    {"an empty element one past the bound", "<a v=\"1\">", "<a v=\"1\"/>", 2048, true},
    {"an empty element read the long way at the bound", "<a x>", "<a x />", 2047, false},
    {"an empty element read the long way one past the bound", "<a x>", "<a x />", 2048, true},
};

TEST(XMLParser, SectionsPastTheBoundFailTheDocument)
{
    for (const NestingCase& c : nestingCases) {
        SCOPED_TRACE(c.what);
        std::string document = "<ab>";
        for (int i = 1; i <= c.inner; ++i)
            document += "\n" + (i == c.inner && !c.emptyTag.empty() ? c.emptyTag : c.openTag);
        // An empty element closes itself, so with 2047 inner elements only the 2046 above it need
        // an end tag.
        for (int i = c.emptyTag.empty() ? c.inner : c.inner - 1; i > 0; --i)
            document += "</a>";
        document += "</ab>";
        // Shapes pair an item kind with a section length, so thousands of records are compared as
        // numbers and not as strings of up to 4096 characters.
        const xml_test::Shapes shapes = xml_test::ParseShapes(document);
        ASSERT_TRUE(shapes.opened);
        const auto& records = shapes.records;
        EXPECT_EQ(shapes.failed, c.fails);
        if (c.fails) {
            EXPECT_EQ(shapes.error, "Elements Nested Too Deeply");
            EXPECT_EQ(shapes.line, 1 + c.inner);
            // Every start tag above the one that failed, and nothing after.
            ASSERT_EQ(records.size(), static_cast<std::size_t>(c.inner));
            // A start record carries the section of its parents. The last accepted "a" is the
            // 2047th, under "ab" and 2046 others: 2 + 2046 * 2 = 4094.
            EXPECT_EQ(records.back(), std::make_pair(int{Vivra::XMLItem::KindStart}, std::size_t{4094}));
        } else {
            EXPECT_EQ(shapes.error, "");
            // "ab" and 2047 inner elements give 2048 start and 2048 end records. The starts take
            // indexes 0 to 2047, which puts the first end tag at 2048, or inner + 1.
            ASSERT_EQ(records.size(), 2u * (1 + c.inner));
            // The innermost end tag is read with the longest section.
            EXPECT_EQ(records[c.inner + 1], std::make_pair(int{Vivra::XMLItem::KindEnd}, std::size_t{4096}));
        }
    }
    // A single name counts as its whole length.
    const std::string longest(4096, 'n');
    // With nothing open there is no '/' to count, so a name of exactly 4096 characters fits and
    // one of 4097 does not.
    xml_test::Parsed parsed = Parse("<" + longest + "/>");
    EXPECT_FALSE(parsed.failed);
    EXPECT_EQ(parsed.records, (Records{"1||" + longest + "||", "2|" + longest + "|" + longest + "||"}));
    parsed = Parse("<" + longest + "n></" + longest + "n>");
    EXPECT_TRUE(parsed.failed);
    EXPECT_EQ(parsed.error, "Elements Nested Too Deeply");
    // The very first tag fails, so there is not even a start record.
    EXPECT_TRUE(parsed.records.empty());
}

// A damaged or hostile file that only ever opens elements: a megabyte of
// them once cost minutes and gigabytes, as every record copied the whole
// section. It fails at the bound, 2049 elements "a" deep, whatever follows.
TEST(XMLParser, AMegabyteOfNestedElementsFailsAtTheBound)
{
    // Both spellings of the tag, without and with an attribute, must stop at the same depth, since
    // attributes take no room in a section.
    for (const std::string tag : {"<a>", "<a v=\"1\">"}) {
        SCOPED_TRACE(tag);
        std::string document;
        while (document.size() < (1u << 20))
            document += tag;
        const xml_test::Shapes shapes = xml_test::ParseShapes(document);
        ASSERT_TRUE(shapes.opened);
        // Here 2048 names and 2047 slashes make a section of 4095. The next element would need
        // 4097, so exactly 2048 start tags come out.
        EXPECT_EQ(shapes.records.size(), 2048u);
        EXPECT_TRUE(shapes.failed);
        EXPECT_EQ(shapes.error, "Elements Nested Too Deeply");
    }
}

TEST(XMLParser, LinesAreCountedAcrossTheDocument)
{
    xml_test::Parsed parsed = Parse("<a>\n<b c=\"1\n2\"/>\n<!-- one\ntwo -->\n</a>\n");
    EXPECT_FALSE(parsed.failed);
    EXPECT_EQ(parsed.line, 7);
}

TEST(XMLParser, AMissingFileFailsToOpen)
{
    // The layer stays empty, so the name cannot be found in it.
    testing_support::MemoryPakLayer layer;
    testing_support::ScopedPakLayer registered(layer);
    Vivra::XMLParser parser;
    EXPECT_FALSE(parser.OpenFile("data/missing.xml"));
    EXPECT_TRUE(parser.HasFailed());
    EXPECT_EQ(parser.GetErrorText(), u"Unable to open file data/missing.xml");
    EXPECT_EQ(parser.GetLineNumber(), 0);
    // Only a file that opened is named.
    EXPECT_EQ(parser.GetFileName(), "");
    Vivra::XMLItem item;
    // Reading after a failed opening gives nothing, so a caller that goes straight into its loop
    // just ends it.
    EXPECT_FALSE(parser.NextElement(item));
}

TEST(XMLParser, WithoutAFileNothingIsRead)
{
    Vivra::XMLParser parser;
    Vivra::XMLItem item;
    EXPECT_FALSE(parser.NextElement(item));
    // Having no file counts as the end of the input and not as a failure, unlike a file that could
    // not be opened.
    EXPECT_FALSE(parser.HasFailed());
    EXPECT_EQ(parser.GetLineNumber(), 0);
}

TEST(XMLParser, OpeningAgainStartsAfresh)
{
    testing_support::MemoryPakLayer layer;
    layer.Add("bad.xml", "<a>\n<b></c>");
    layer.Add("good.xml", "<x/>");
    testing_support::ScopedPakLayer registered(layer);
    {
        // The parser lives in an inner block so that it is gone before the last check of open
        // files.
        Vivra::XMLParser parser;
        Vivra::XMLItem item;
        ASSERT_TRUE(parser.OpenFile("bad.xml"));
        while (parser.NextElement(item)) {
        }
        ASSERT_TRUE(parser.HasFailed());

        EXPECT_EQ(parser.GetFileName(), "bad.xml");
        // A file that cannot be opened drops the name of the one before.
        EXPECT_FALSE(parser.OpenFile("gone.xml"));
        EXPECT_EQ(parser.GetFileName(), "");

        ASSERT_TRUE(parser.OpenFile("good.xml"));
        EXPECT_EQ(parser.GetFileName(), "good.xml");
        // Only "good.xml" may be open; a count of 2 would mean that opening again had left
        // "bad.xml" behind.
        EXPECT_EQ(layer.openFiles(), 1u);
        EXPECT_FALSE(parser.HasFailed());
        EXPECT_EQ(parser.GetErrorText(), u"");
        EXPECT_EQ(parser.GetLineNumber(), 1);
        Records records;
        while (parser.NextElement(item))
            records.push_back(xml_test::Describe(item));
        // Were the section of "bad.xml" kept, these records would begin under its open elements.
        EXPECT_EQ(records, (Records{"1||x||", "2|x|x||"}));
        EXPECT_FALSE(parser.HasFailed());
    }
    // Destroying the parser must close the file it still held.
    EXPECT_EQ(layer.openFiles(), 0u);
}

} // namespace

} // namespace xml_parser_test
