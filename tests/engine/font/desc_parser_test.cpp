// The font-descriptor reader over the files of tests/data/font_descriptors,
// read as loose files and from an archive, with a parser that records every
// command and runs the conversions some commands ask for.
#include "engine/font/DescParser.h"

#include "engine/pak/pak.h"
#include "engine/pak/pak_archive_bytes.h"
#include "support/memory_pak_layer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace desc_parser_test {

namespace {

using Vivra::DataElement;
using Vivra::DescParserW;
using Vivra::ListDataElement;
using Vivra::SingleDataElementW;

std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

// Records "line: values" for every command, the error texts with the line
// they were met on, and the conversions' results:
//   Define name value   keeps the value under the upper-cased name
//   Str x               DataToString
//   Ints x / Doubles x  DataToIntVector / DataToDoubleVector
//   Expand x            GetValues
// A failed conversion fails the command.
class RecordingParser : public DescParserW {
public:
    std::vector<std::u16string> records;

    bool Error(const std::u16string& text) override
    {
        records.push_back(u"error@" + Number(commandLine) + u": " + text);
        return DescParserW::Error(text);
    }

    bool HandleCommand(ListDataElement& values) override
    {
        records.push_back(Number(commandLine) + u": " + DataElementToString(&values));
        const std::u16string name = static_cast<const SingleDataElementW&>(*values.elements[0]).text;
        const DataElement* argument = values.elements.size() > 1 ? values.elements[1].get() : nullptr;
        if (name == u"Define" && values.elements.size() == 3) {
            defines[ToUpper(static_cast<const SingleDataElementW&>(*argument).text)] =
                values.elements[2]->Duplicate();
        } else if (name == u"Str") {
            std::u16string text;
            if (!DataToString(argument, text))
                return false;
            records.push_back(u"str " + text);
        } else if (name == u"Ints") {
            std::vector<int> numbers;
            if (!DataToIntVector(argument, numbers))
                return false;
            std::u16string line = u"ints";
            for (int n : numbers)
                line += u" " + Number(n);
            records.push_back(line);
        } else if (name == u"Doubles") {
            std::vector<double> numbers;
            if (!DataToDoubleVector(argument, numbers))
                return false;
            std::ostringstream line;
            line << "doubles";
            for (double d : numbers)
                line << ' ' << d;
            records.push_back(Wide(line.str()));
        } else if (name == u"Expand") {
            ListDataElement expanded;
            if (!GetValues(argument, expanded))
                return false;
            records.push_back(u"values " + DataElementToString(&expanded));
        }
        return true;
    }

    static std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }
    static std::u16string Number(int n) { return Wide(std::to_string(n)); }
    static std::u16string ToUpper(std::u16string text)
    {
        for (char16_t& c : text)
            if (c >= u'a' && c <= u'z')
                c = char16_t(c - u'a' + u'A');
        return text;
    }
};

struct Case {
    const char* file;
    bool loads;
    std::vector<std::u16string> records;
};

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"comments.txt", true, {}},
        // Two commands on line 3, a comment after them; a command over two
        // lines, and one the file's end closes.
        {"two_on_a_line.txt",
         true,
         {u"3: (SetDefaultPointSize, 16)", u"3: (CreateLayer, Main)", u"4: (Define, Size, 5)", u"6: (Last)"}},
        // Semicolons inside quotes; quotes kept; backslashes.
        {"quotes.txt",
         true,
         {u"1: (SetText, \"a;b\", 'c;d', plain)", u"2: (Text, 'it''s', \"say \"hi\"\", x,y)"}},
        {"defines.txt",
         true,
         {u"1: (Define, MyValue, 7)", u"2: (Define, Pair, (0x1F, -3))", u"3: (Str, myvalue)", u"str 7",
          u"4: (Str, 'it''s')", u"str it's", u"5: (Ints, pair)", u"ints 31 -3", u"6: (Ints, (MYVALUE, 1, -2))",
          u"ints 7 1 -2", u"7: (Doubles, (1.5, -2, 3))", u"doubles 1.5 -2 3",
          u"8: (Expand, (pAiR, (myValue, \"q\")))", u"values ((0x1F, -3), (7, q))"}},
        {"dereference.txt",
         false,
         {u"1: (Ints, (1, 2))", u"ints 1 2", u"2: (Ints, (nothing))", u"error@2: Unable to Dereference \"nothing\""}},
        // An exponent does not convert; the failure has no message.
        {"exponent.txt", false, {u"1: (Doubles, (1.5))", u"doubles 1.5", u"2: (Doubles, (1e3))"}},
        {"missing_command.txt", false, {u"error@1: Missing Command"}},
        {"unterminated_list.txt", false, {u"1: (First)", u"error@2: Unterminated List"}},
        {"unexpected_end.txt", false, {u"1: (First)", u"error@2: Unexpected List End"}},
        {"unexpected_start.txt", false, {u"error@1: Unexpected List Start"}},
        {"single_quotes.txt", false, {u"error@1: Unterminated Single Quotes"}},
        {"double_quotes.txt", false, {u"error@1: Unterminated Double Quotes"}},
        // The backslash that ends the file has nothing to escape.
        {"trailing_backslash.txt", true, {u"1: (Cmd, ab)"}},
        // Bytes above 127 are the codes 128-255; UTF-16 in either order
        // reads the same.
        {"eight_bit.txt", true, {u"1: (Name, caf\u00e9, \u00c0\u00ff)", u"2: (Next, (1, 2))"}},
        {"utf16le.txt", true, {u"1: (Name, caf\u00e9, \u00c0\u00ff)", u"2: (Next, (1, 2))"}},
        {"utf16be.txt", true, {u"1: (Name, caf\u00e9, \u00c0\u00ff)", u"2: (Next, (1, 2))"}},
        // The lone last byte of a UTF-16 file ends it.
        {"odd_utf16.txt", true, {u"1: (Cmd, 1)"}},
    };
    return cases;
}

std::string Folder() { return std::string(BRANNOC_TEST_DATA) + "/font_descriptors/"; }

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Check(const Case& c, const std::string& path)
{
    SCOPED_TRACE(path);
    RecordingParser parser;
    EXPECT_EQ(parser.LoadDescriptor(path), c.loads);
    std::vector<std::string> got, want;
    for (const auto& r : parser.records)
        got.push_back(Narrow(r));
    for (const auto& r : c.records)
        want.push_back(Narrow(r));
    EXPECT_EQ(got, want);
    EXPECT_EQ(parser.records, c.records);
    EXPECT_EQ(parser.commandLine, 0);
    EXPECT_TRUE(parser.commandText.empty());
}

TEST(DescParser, LooseFiles)
{
    testing_support::ScopedPakLayer plain(Vivra::StdioFiles());
    for (const Case& c : Cases())
        Check(c, Folder() + c.file);
}

TEST(DescParser, FilesInAnArchive)
{
    pak_test::Files files;
    for (const Case& c : Cases())
        files.push_back({std::string("fonts\\") + c.file, Bytes(Folder() + c.file)});
    const std::string archive = pak_test::Archive(files);
    PakInterface pak;
    ASSERT_TRUE(pak.AddArchiveBytes("fonts.pak", reinterpret_cast<const unsigned char*>(archive.data()),
                                    archive.size()));
    testing_support::ScopedPakLayer served(pak);
    for (const Case& c : Cases())
        Check(c, std::string("fonts/") + c.file);
}

TEST(DescParser, MissingFileFailsWithoutAMessage)
{
    RecordingParser parser;
    EXPECT_FALSE(parser.LoadDescriptor(Folder() + "no_such_file.txt"));
    EXPECT_TRUE(parser.records.empty());
    EXPECT_TRUE(parser.errorText.empty());
}

TEST(DescParser, UnquoteAndImmediates)
{
    const struct {
        std::u16string text, unquoted;
    } cases[] = {
        {u"'it''s'", u"it's"},
        {u"\"a\"\"\"b\"", u"a\"\"b"},  // three quotes inside give two
        {u"plain'", u"plain'"},        // no leading quote: as written
        {u"\"x", u"x"},
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DescParserW::Unquote(c.text), c.unquoted) << Narrow(c.text);
    for (const char16_t* yes : {u"0", u"9x", u"-a", u"+", u"'q'", u"\"q\""})
        EXPECT_TRUE(DescParserW::IsImmediate(yes)) << Narrow(yes);
    for (const char16_t* no : {u"", u"a1", u"_", u"(1)"})
        EXPECT_FALSE(DescParserW::IsImmediate(no)) << Narrow(no);
}

TEST(DescParser, ValuesCopyDeeplyAndPrint)
{
    RecordingParser parser;
    ListDataElement list;
    size_t position = 0;
    ASSERT_TRUE(parser.ParseToList(u"a (b, (c d)) 'e f'", list, false, position));
    EXPECT_EQ(DescParserW::DataElementToString(&list), u"(a, (b, (c, d)), 'e f')");

    ListDataElement copy;
    copy.elements.push_back(std::make_unique<SingleDataElementW>(u"old"));
    copy = list;
    ASSERT_EQ(copy.elements.size(), 3u);
    EXPECT_NE(copy.elements[1].get(), list.elements[1].get());
    list.elements.clear();
    EXPECT_EQ(DescParserW::DataElementToString(&copy), u"(a, (b, (c, d)), 'e f')");
    EXPECT_EQ(DescParserW::DataElementToString(copy.Duplicate().get()), u"(a, (b, (c, d)), 'e f')");
}

TEST(DescParser, ConversionsRefuseWhatDoesNotFit)
{
    RecordingParser parser;
    parser.defines[u"ONE"] = std::make_unique<SingleDataElementW>(u"'1'");
    auto pair = std::make_unique<ListDataElement>();
    pair->elements.push_back(std::make_unique<SingleDataElementW>(u"1"));
    pair->elements.push_back(std::make_unique<ListDataElement>());
    parser.defines[u"NESTED"] = std::move(pair);

    const SingleDataElementW one(u"one"), nested(u"Nested"), unknown(u"unknown");
    std::u16string text;
    EXPECT_TRUE(parser.DataToString(&one, text));
    EXPECT_EQ(text, u"1");
    EXPECT_FALSE(parser.DataToString(&nested, text));  // a list define is no text
    ListDataElement target;
    EXPECT_FALSE(parser.GetValues(&one, target));      // a single define is no list
    EXPECT_TRUE(parser.GetValues(&nested, target));
    EXPECT_EQ(DescParserW::DataElementToString(&target), u"(1, ())");

    // A list item inside fails the vector, which is left empty.
    std::vector<std::u16string> texts{u"stale"};
    EXPECT_FALSE(parser.DataToStringVector(&nested, texts));
    EXPECT_TRUE(texts.empty());
    EXPECT_FALSE(parser.DataToStringVector(&unknown, texts));
    EXPECT_EQ(parser.errorText, u"Unable to Dereference \"unknown\"");

    const struct {
        std::u16string command;
        bool ints;
        bool doubles;
    } cases[] = {
        {u"(0x1F -3 0)", true, false},
        {u"(1.25 -0.5)", false, true},
        {u"(1e3)", false, false},
        {u"(+2)", false, false},
        {u"('7')", true, true},
    };
    for (const auto& c : cases) {
        ListDataElement values;
        size_t position = 0;
        ASSERT_TRUE(parser.ParseToList(c.command, values, false, position));
        std::vector<int> ints{42};
        std::vector<double> doubles{4.2};
        EXPECT_EQ(parser.DataToIntVector(values.elements[0].get(), ints), c.ints) << Narrow(c.command);
        EXPECT_EQ(parser.DataToDoubleVector(values.elements[0].get(), doubles), c.doubles) << Narrow(c.command);
        if (!c.ints) {
            EXPECT_TRUE(ints.empty());
        }
    }
}

// Tokens are cut from the command with escapes taken out wherever they fall;
// a failed command keeps what was read up to the failure.
TEST(DescParser, TokensAroundEscapesAndFailures)
{
    const struct {
        std::u16string command;
        bool parses;
        std::u16string values;
    } cases[] = {
        {u"ab\\cd\\\\e\\", true, u"(abcd\\e)"},
        {u"\\(x \\,y,\\\\", true, u"((x, ,y, \\)"},
        {u"'a\\'b' \"c\\\"d\"", true, u"('a'b', \"c\"d\")"},
        {u"long_token_of_many_characters(", false, u"(long_token_of_many_characters)"},
        {u"(1 2) a)b", false, u"((1, 2), a)"},
        {u"one (two 'thr", false, u"(one, (two, 'thr))"},
    };
    for (const auto& c : cases) {
        RecordingParser parser;
        ListDataElement values;
        size_t position = 0;
        EXPECT_EQ(parser.ParseToList(c.command, values, false, position), c.parses) << Narrow(c.command);
        EXPECT_EQ(DescParserW::DataElementToString(&values), c.values) << Narrow(c.command);
    }
}

// A list of plain numbers and quoted texts converts as its expansion would;
// a name or a list anywhere in it is looked up first, so an unknown name is
// reported even after an item that cannot convert.
TEST(DescParser, ListConversionsMatchTheirExpansion)
{
    RecordingParser parser;
    parser.defines[u"SEVEN"] = std::make_unique<SingleDataElementW>(u"7");
    auto stored = std::make_unique<ListDataElement>();
    stored->elements.push_back(std::make_unique<SingleDataElementW>(u"'8'"));
    stored->elements.push_back(std::make_unique<SingleDataElementW>(u"9"));
    parser.defines[u"STORED"] = std::move(stored);

    const struct {
        std::u16string list;
        std::vector<std::u16string> texts;  // empty: the conversion fails
        std::vector<int> ints;
        std::u16string error;  // the error text the conversions leave
    } cases[] = {
        {u"(1 '2' \"-3\" 0x4)", {u"1", u"2", u"-3", u"0x4"}, {1, 2, -3, 4}, u""},
        {u"('a b' 5)", {u"a b", u"5"}, {}, u""},
        {u"(seven 1)", {u"7", u"1"}, {7, 1}, u""},
        // A stored list is taken as it was stored: its quotes stay.
        {u"stored", {u"'8'", u"9"}, {}, u""},
        {u"(1 (2) nothing)", {}, {}, u"Unable to Dereference \"nothing\""},
        {u"(x1 1)", {}, {}, u"Unable to Dereference \"x1\""},
        {u"(1 (2))", {}, {}, u""},
    };
    for (const auto& c : cases) {
        ListDataElement values;
        size_t position = 0;
        ASSERT_TRUE(parser.ParseToList(c.list, values, false, position));
        const DataElement* argument = values.elements[0].get();
        parser.errorText.clear();
        std::vector<std::u16string> texts{u"stale"};
        EXPECT_EQ(parser.DataToStringVector(argument, texts), !c.texts.empty()) << Narrow(c.list);
        EXPECT_EQ(texts, c.texts) << Narrow(c.list);
        EXPECT_EQ(parser.errorText, c.error) << Narrow(c.list);
        parser.errorText.clear();
        std::vector<int> ints{42};
        EXPECT_EQ(parser.DataToIntVector(argument, ints), !c.ints.empty()) << Narrow(c.list);
        EXPECT_EQ(ints, c.ints) << Narrow(c.list);
        EXPECT_EQ(parser.errorText, c.error) << Narrow(c.list);
    }
}

TEST(DescParser, DeepNestingFailsInsteadOfExhaustingTheStack)
{
    RecordingParser parser;
    const std::u16string deep = u"Cmd " + std::u16string(100000, u'(');
    EXPECT_FALSE(parser.ParseCommand(deep));
    EXPECT_EQ(parser.errorText, u"Lists Nested Too Deeply");
    const std::u16string fits = u"Cmd " + std::u16string(200, u'(') + std::u16string(200, u')');
    EXPECT_TRUE(parser.ParseCommand(fits));
}

} // namespace

} // namespace desc_parser_test
