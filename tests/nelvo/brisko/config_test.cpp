/*
 * Exercises the attribute conversions, the key splitter and the config tree, first in memory and
 * then through files in temporary folders. Tests put values in with set, read them back with get
 * or sections, and in the file tests pass them through save and load. Written files are compared
 * byte for byte with stored files or with text spelled out here, so indentation, order and
 * escaping all count. Each test builds its own tree and its own folder, so the tests do not depend
 * on the order in which they run.
 */
#include "nelvo/brisko/config.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <unistd.h>

#include <clocale>
#include <stdexcept>
#include <string>
#include <vector>

namespace config_test {


namespace {

using nelvo::brisko::Config;
using nelvo::brisko::ConfigAttribute;
using testing_support::folder_entries;
using testing_support::LogCapture;
using testing_support::path_exists;
using testing_support::read_bytes;
using testing_support::TempDir;
using testing_support::write_bytes;

// The macro is joined here as a std::string, so it has to expand to a string. The stored files
// below it are only read; whatever a test writes goes into a TempDir.
const std::string data = std::string(BRANNOC_TEST_DATA) + "/brisko/";
// The exact first line that save writes, ending in a single line feed. Expected file texts are
// built on it, so a change to the declaration shows up in each of them.
const std::string header = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n";

// The thrown message of a conversion, or "" when none was thrown.
template <class T>
std::string conversion_failure(const std::string& text)
{
    // Only std::domain_error is caught. Another exception type leaves the function and fails the
    // calling test instead of passing as a refused conversion.
    try {
        // The inner cast picks the conversion operator for T. The outer one drops the result,
        // since only the throw matters here.
        static_cast<void>(static_cast<T>(ConfigAttribute(text)));
    } catch (const std::domain_error& error) {
        return error.what();
    }
    // An empty result stands for success, so a text that converts when it should not fails the
    // comparison with the expected message.
    return "";
}

TEST(ConfigAttribute, ConvertsWholeTextsInRange)
{
    EXPECT_TRUE(static_cast<bool>(ConfigAttribute("true")));
    EXPECT_TRUE(static_cast<bool>(ConfigAttribute("1")));
    EXPECT_FALSE(static_cast<bool>(ConfigAttribute("false")));
    EXPECT_FALSE(static_cast<bool>(ConfigAttribute("0")));
    // The lowest int is written as a subtraction because 2147483648 does not fit an int, and a
    // minus sign in front of it would only negate that wider literal.
    EXPECT_EQ(static_cast<int>(ConfigAttribute("-2147483648")), -2147483647 - 1);
    // One leading plus is accepted for int. The refused "+-1" in the next test shows that a second
    // sign is not.
    EXPECT_EQ(static_cast<int>(ConfigAttribute("+42")), 42);
    EXPECT_EQ(static_cast<unsigned int>(ConfigAttribute("4294967295")), 4294967295u);
    // Floats are compared exactly, without a tolerance: the parsed value has to be the same float
    // that the literal gives.
    EXPECT_EQ(static_cast<float>(ConfigAttribute("0.1")), 0.1f);
    EXPECT_EQ(static_cast<float>(ConfigAttribute("-1.5e3")), -1500.0f);
    EXPECT_EQ(static_cast<float>(ConfigAttribute(".5")), 0.5f);
    EXPECT_EQ(static_cast<float>(ConfigAttribute("7")), 7.0f);
}

TEST(ConfigAttribute, RejectsWhatDoesNotConvert)
{
    // converts_to answers the same without a report.
    for (const char* text : {"True", "yes", "", " 1", "2"}) {
        // The words are matched exactly, with no trimming and no folding of case: "True" and " 1"
        // both fail, and of the numbers only 0 and 1 count as bool.
        EXPECT_EQ(conversion_failure<bool>(text), "Cannot convert value to bool") << text;
        EXPECT_FALSE(ConfigAttribute(text).converts_to<bool>()) << text;
    }
    // The whole text has to be a decimal number. "12a", "1.5" and "0x10" begin with digits but
    // leave a rest, and 2147483648 is one above the largest int.
    for (const char* text : {"12 ", " 12", "", "1.5", "0x10", "2147483648", "+-1", "12a"}) {
        EXPECT_EQ(conversion_failure<int>(text), "Cannot convert value to Int") << text;
        EXPECT_FALSE(ConfigAttribute(text).converts_to<int>()) << text;
    }
    // A minus sign is refused whatever follows it, so "-0" fails although its value would be zero.
    // 4294967296 is one above the largest 32-bit unsigned value.
    for (const char* text : {"-1", "-0", "4294967296", "", "1e3"}) {
        EXPECT_EQ(conversion_failure<unsigned int>(text), "Cannot convert value to UInt") << text;
        EXPECT_FALSE(ConfigAttribute(text).converts_to<unsigned int>()) << text;
    }
    // "1e39" is well formed but exceeds the largest float, about 3.4e38. "1e" lacks the digits of
    // its exponent, and the words and the hexadecimal form are refused even though strtof would
    // take them.
    for (const char* text : {"inf", "nan", "0x1p3", "1e", ".", "", "1.5 ", "1e39", "1,5"}) {
        EXPECT_EQ(conversion_failure<float>(text), "Cannot convert value to float") << text;
        EXPECT_FALSE(ConfigAttribute(text).converts_to<float>()) << text;
    }
    // Counterparts that do convert, so that a converts_to which answered false to everything would
    // not pass.
    EXPECT_TRUE(ConfigAttribute("0").converts_to<bool>());
    EXPECT_TRUE(ConfigAttribute("-12").converts_to<int>());
    EXPECT_TRUE(ConfigAttribute("12").converts_to<unsigned int>());
    EXPECT_TRUE(ConfigAttribute("-1.5e3").converts_to<float>());
    EXPECT_TRUE(ConfigAttribute("anything").converts_to<std::string>());
}

TEST(ConfigAttribute, WritesValuesAsText)
{
    ConfigAttribute attribute;
    // Assignment gives back the attribute itself, so the stored text can be read in the same
    // expression. One object is reused, which also shows that each assignment replaces the text
    // before it.
    EXPECT_EQ((attribute = true).text(), "true");
    EXPECT_EQ((attribute = false).text(), "false");
    EXPECT_EQ((attribute = -12).text(), "-12");
    EXPECT_EQ((attribute = 4000000000u).text(), "4000000000");
    // The text is short but still names the same float: 0.1f gives "0.1" rather than the longer
    // digits of its binary value, and a third needs seven digits.
    EXPECT_EQ((attribute = 0.1f).text(), "0.1");
    EXPECT_EQ((attribute = 1.0f / 3.0f).text(), "0.3333333");
    EXPECT_EQ((attribute = 1e20f).text(), "1e+20");
    EXPECT_EQ((attribute = 2.5f).text(), "2.5");
    // A string literal has to be stored as text. A pointer converts to bool more readily than to
    // std::string, so without an overload of its own a literal could end up as "true".
    EXPECT_EQ((attribute = "a b").text(), "a b");
}

TEST(ConfigAttribute, FloatsIgnoreTheProcessLocale)
{
    // A locale with a decimal comma, when the machine has one.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the storage behind the returned pointer may be overwritten by the
    // next setlocale call.
    std::string saved = previous ? previous : "C";
    // A failed setlocale returns null and leaves the locale as it was, so the skip has nothing to
    // restore. The second name is tried only when the first is not installed.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma";
    ConfigAttribute attribute;
    EXPECT_EQ((attribute = 2.5f).text(), "2.5");
    EXPECT_EQ(static_cast<float>(ConfigAttribute("2.5")), 2.5f);
    // The locale belongs to the whole process, so later tests would inherit the comma. The checks
    // above are EXPECT and not ASSERT, so this line is reached even when one of them fails.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ConfigKeys, SplitAtTheLastAt)
{
    // The section is the text before the last '@' less one character, normally the slash. In
    // "screen/@lx" the '@' has index 7, so the section is the first 6 characters. In "mail/@x@y"
    // the last '@' also has index 7, and the dropped character is the x. Without an '@' the whole
    // key is the attribute.
    struct Case {
        const char* key;
        const char* section;
        const char* attribute;
    } cases[] = {
        {"screen/@lx", "screen", "lx"},
        {"a/b/@c", "a/b", "c"},
        {"root/@version", "root", "version"},
        {"mail/@x@y", "mail/@", "y"},  // one character dropped before the last '@'
        {"@lx", "", "lx"},
        {"plain", "", "plain"},
    };
    for (const Case& c : cases) {
        // Splitting refuses nothing. Whether a key may be stored is a separate question, answered
        // by is_storable_config_key and by set.
        auto split = nelvo::brisko::split_config_key(c.key);
        EXPECT_EQ(split.section, c.section) << c.key;
        EXPECT_EQ(split.attribute, c.attribute) << c.key;
    }
}

TEST(Config, GetAndSet)
{
    Config tree;
    EXPECT_FALSE(tree.exists("screen/@lx"));
    // The type of the default selects the conversion, so 640 asks for an int and 0u further down
    // asks for an unsigned int.
    EXPECT_EQ(tree.get("screen/@lx", 640), 640);
    EXPECT_EQ(tree.get("screen/@title", "none"), "none");

    tree.set("screen/@lx", 800);
    tree.set("screen/@title", "Brannoc");
    tree.set("screen/@on", true);
    tree.set("screen/@scale", 1.25f);
    tree.set("net/@port", 8080u);
    EXPECT_TRUE(tree.exists("screen/@lx"));
    EXPECT_FALSE(tree.exists("screen/@ly"));
    EXPECT_EQ(tree.get("screen/@lx", 0), 800);
    EXPECT_EQ(tree.get<std::string>("screen/@title", ""), "Brannoc");
    // The default is the opposite of the stored value, so a get that missed the key would be
    // noticed.
    EXPECT_TRUE(tree.get("screen/@on", false));
    EXPECT_EQ(tree.get("screen/@scale", 0.0f), 1.25f);
    EXPECT_EQ(tree.get("net/@port", 0u), 8080u);

    // A new bool is written as a word, an overwritten one as a digit.
    EXPECT_EQ(tree.get<std::string>("screen/@on", ""), "true");
    tree.set("screen/@on", false);
    EXPECT_EQ(tree.get<std::string>("screen/@on", ""), "0");
    EXPECT_FALSE(tree.get("screen/@on", true));
    tree.set("screen/@lx", 1024);
    EXPECT_EQ(tree.get<std::string>("screen/@lx", ""), "1024");

    // Overwriting keeps an attribute in its place. lx and on were both set twice, yet the section
    // still holds four entries in the order of their first set, with scale last.
    ASSERT_EQ(tree.sections().size(), 2u);
    const auto& screen = tree.sections().at("screen");
    ASSERT_EQ(screen.size(), 4u);
    EXPECT_EQ(screen[0].first, "lx");
    EXPECT_EQ(screen[3].first, "scale");
}

TEST(Config, ConversionFailureIsReportedAtTheAttribute)
{
    TempDir dir;
    // The capture has to be in place before the failing get, because the report is written when
    // the conversion throws.
    LogCapture log(dir / "test.log");
    Config tree;
    // Text is stored as given, trailing space included. Nothing is checked until a number is asked
    // for.
    tree.set("screen/@lx", "12 ");
    try {
        tree.get<int>("screen/@lx", 0);
        FAIL() << "no exception";
    } catch (const std::domain_error& error) {
        EXPECT_STREQ(error.what(), "Cannot convert value to Int");
    }
    std::string text = log.text();
    // rfind with position 0 matches only at the very start, so this asks whether the log begins
    // with that line.
    EXPECT_EQ(text.rfind("[exception] error: class std::domain_error\n", 0), 0u) << text;
    // The match stops at the bracket, which leaves out the source line number, so edits to
    // config.cpp do not break the test.
    EXPECT_NE(text.find("config.cpp("), std::string::npos) << text;
    EXPECT_NE(text.find(" : nelvo::brisko::ConfigAttribute::operator`int' : "), std::string::npos)
        << text;
    EXPECT_NE(text.find("Cannot convert value to Int\n"), std::string::npos) << text;
}

TEST(ConfigFile, SavesTheGoldenText)
{
    TempDir dir;
    Config tree;
    tree.set("screen/@lx", 800);
    tree.set("screen/@windowed", true);
    tree.set("screen/@fullscreen", true);
    // The second set overwrites, so this bool is saved as the digit 0, while windowed, set once,
    // is saved as the word true. The stored file therefore covers both spellings.
    tree.set("screen/@fullscreen", false);
    tree.set("screen/@gamma", 0.1f);
    // The value has a quote, both angle brackets, an ampersand with a space after it, and one that
    // looks like the start of an entity.
    tree.set("player/@name", "Tom \"T\" <x> & Co; a&b;c");
    tree.set("player/@level", 3);
    ASSERT_TRUE(tree.save(dir / "small.cfg.xml"));
    EXPECT_EQ(read_bytes(dir / "small.cfg.xml"), read_bytes(data + "small_tree.cfg.xml"));
}

TEST(ConfigFile, EmptyTreeSavesHeaderAndRoot)
{
    TempDir dir;
    Config tree;
    ASSERT_TRUE(tree.save(dir / "empty.cfg.xml"));
    // An empty tree still gets an opening and a closing root tag on separate lines, not a
    // self-closing element.
    EXPECT_EQ(read_bytes(dir / "empty.cfg.xml"), header + "<root>\n</root>\n");
}

TEST(ConfigFile, LoadSaveLoadKeepsTheTree)
{
    TempDir dir;
    Config first;
    ASSERT_TRUE(first.load(data + "small_tree.cfg.xml"));
    // Loaded attributes come in the reader's order, by name.
    const auto& screen = first.sections().at("screen");
    // small_tree.cfg.xml is also what the golden test saves, with lx set first. After loading,
    // that order is gone and the names are sorted.
    ASSERT_EQ(screen.size(), 4u);
    EXPECT_EQ(screen[0].first, "fullscreen");
    EXPECT_EQ(screen[1].first, "gamma");
    EXPECT_EQ(screen[2].first, "lx");
    EXPECT_EQ(screen[3].first, "windowed");
    EXPECT_EQ(first.get<std::string>("player/@name", ""), "Tom \"T\" <x> & Co; a&b;c");
    EXPECT_EQ(first.get("screen/@gamma", 0.0f), 0.1f);
    EXPECT_EQ(first.get<std::string>("screen/@gamma", ""), "0.1");
    EXPECT_FALSE(first.get("screen/@fullscreen", true));
    EXPECT_TRUE(first.get("screen/@windowed", false));

    ASSERT_TRUE(first.save(dir / "again.cfg.xml"));
    Config second;
    ASSERT_TRUE(second.load(dir / "again.cfg.xml"));
    // With equal counts, and at throwing for a path that is absent, the loop over one tree is
    // enough to show that both have the same sections.
    ASSERT_EQ(second.sections().size(), first.sections().size());
    for (const auto& [path, attributes] : first.sections()) {
        const auto& other = second.sections().at(path);
        ASSERT_EQ(other.size(), attributes.size()) << path;
        for (std::size_t i = 0; i < attributes.size(); ++i) {
            // Entries are compared by position as well as by name. That works because the first
            // tree was itself loaded, so its attributes were already sorted before the save.
            EXPECT_EQ(other[i].first, attributes[i].first);
            EXPECT_EQ(other[i].second.text(), attributes[i].second.text());
        }
    }
}

TEST(ConfigFile, WindowsCyrillicRoundTripsByteForByte)
{
    TempDir dir;
    Config tree;
    ASSERT_TRUE(tree.load(data + "cyrillic.cfg.xml"));
    // "Иван" in windows-1251.
    EXPECT_EQ(tree.get<std::string>("player/@name", "").substr(0, 4), "\xC8\xE2\xE0\xED");
    ASSERT_TRUE(tree.save(dir / "cyrillic.cfg.xml"));
    // The stored file has to be laid out as save writes it, attributes sorted by name included, or
    // the bytes would differ even with a correct round trip.
    EXPECT_EQ(read_bytes(dir / "cyrillic.cfg.xml"), read_bytes(data + "cyrillic.cfg.xml"));
}

TEST(ConfigFile, ReadsWhatTheReaderAccepts)
{
    TempDir dir;
    // CR LF line ends, attributes on the root, a repeated section, nested
    // elements and an element without attributes.
    write_bytes(dir / "in.xml",
                "<?xml version=\"1.0\"?>\r\n<root version=\"2\">\r\n"
                "  <screen lx=\"800\"/>\r\n  <screen lx=\"1024\" ly=\"768\"/>\r\n"
                "  <game><level name=\"one\"/></game>\r\n  <plain/>\r\n</root>\r\n");
    Config tree;
    ASSERT_TRUE(tree.load(dir / "in.xml"));
    // Attributes of the root element are filed under "root", while elements below it are named
    // without that prefix: "screen", not "root/screen".
    EXPECT_EQ(tree.get("root/@version", 0), 2);
    EXPECT_EQ(tree.get("screen/@lx", 0), 800);  // the first of a name
    EXPECT_EQ(tree.get("screen/@ly", 0), 768);
    // Both screen elements go into one section and duplicates stay: lx, lx and ly make three
    // entries, of which get returns the first lx.
    EXPECT_EQ(tree.sections().at("screen").size(), 3u);
    EXPECT_EQ(tree.get<std::string>("game/level/@name", ""), "one");
    // The three are root, screen and game/level. The elements game and plain carry no attributes,
    // so they make no section.
    EXPECT_EQ(tree.sections().size(), 3u);
}

TEST(ConfigFile, LoadStartsAfreshAndFailsOnAMissingFile)
{
    TempDir dir;
    Config tree;
    // Set beforehand so that there is something to clear: a failed load has to leave the tree
    // empty, not with its old content.
    tree.set("screen/@lx", 800);
    EXPECT_FALSE(tree.load(dir / "missing.xml"));
    EXPECT_TRUE(tree.sections().empty());
}

TEST(ConfigFile, BrokenFileKeepsWhatCameBeforeAndWarns)
{
    TempDir dir;
    LogCapture log(dir / "test.log");
    write_bytes(dir / "broken.xml",
                "<root>\n  <a x=\"1\"/>\n  <b y=\"2\">\n  </c>\n  <d z=\"3\"/>\n</root>\n");
    Config tree;
    EXPECT_TRUE(tree.load(dir / "broken.xml"));
    EXPECT_EQ(tree.get("a/@x", 0), 1);
    EXPECT_EQ(tree.get("b/@y", 0), 2);
    EXPECT_FALSE(tree.exists("d/@z"));
    // The whole log is compared, so one broken file has to give exactly one line, and nothing may
    // be logged for the elements after it.
    EXPECT_EQ(log.text(), "[] warning: '" + (dir / "broken.xml") +
                              "' parse error on line 4: End 'c' Doesn't Match Start 'b'\n");
}

TEST(ConfigFile, FailedSaveLeavesNothingBehind)
{
    TempDir dir;
    Config tree;
    tree.set("screen/@lx", 800);

    // A folder in the way.
    ASSERT_EQ(mkdir((dir / "taken").c_str(), 0700), 0);
    write_bytes(dir / "taken/inside.txt", "kept");
    // A folder that is not empty cannot be replaced by a file, so the save has to fail and leave
    // the content alone.
    EXPECT_FALSE(tree.save(dir / "taken"));
    EXPECT_EQ(read_bytes(dir / "taken/inside.txt"), "kept");

    // A missing folder.
    EXPECT_FALSE(tree.save(dir / "missing/user.cfg.xml"));
    // Save does not create the folders on its path.
    EXPECT_FALSE(path_exists(dir / "missing"));

    // A folder that cannot be written: the old file stays.
    ASSERT_EQ(mkdir((dir / "locked").c_str(), 0700), 0);
    write_bytes(dir / "locked/user.cfg.xml", "old");
    // Without write permission on the folder no entry can be created, renamed or removed in it,
    // although the old file itself can still be read.
    chmod((dir / "locked").c_str(), 0500);
    // Root is not held back by permission bits, so for that user the save would succeed and the
    // check would be wrong.
    if (geteuid() != 0) {
        EXPECT_FALSE(tree.save(dir / "locked/user.cfg.xml"));
        EXPECT_EQ(read_bytes(dir / "locked/user.cfg.xml"), "old");
    }
    // Deleting the file inside needs write permission on its folder, so the bits are put back
    // before the test ends.
    chmod((dir / "locked").c_str(), 0700);

    // The two entries are taken and locked. A temporary file left over from one of the failed
    // saves would be a third.
    EXPECT_EQ(folder_entries(dir.path()).size(), 2u);
    EXPECT_EQ(folder_entries(dir / "locked"), std::vector<std::string>{"user.cfg.xml"});
}

TEST(ConfigFile, SaveReplacesAnOldFile)
{
    TempDir dir;
    // Longer than the new content, so a save that wrote over the start of the old file without
    // cutting it off would leave a visible tail.
    write_bytes(dir / "user.cfg.xml", "something much longer than what replaces it .......");
    Config tree;
    ASSERT_TRUE(tree.save(dir / "user.cfg.xml"));
    EXPECT_EQ(read_bytes(dir / "user.cfg.xml"), header + "<root>\n</root>\n");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"user.cfg.xml"});
}

TEST(ConfigFile, ValuesCannotInjectSettings)
{
    TempDir dir;
    Config tree;
    // A name the user typed that tries to close the attribute and add one.
    tree.set("player/@level", 3);
    // Written without escaping, the quote and bracket would end the player element, and a cheat
    // element would follow it in the file.
    tree.set("player/@name", "x\"/><cheat on=\"1\" a=\"");
    ASSERT_TRUE(tree.save(dir / "user.cfg.xml"));
    Config loaded;
    ASSERT_TRUE(loaded.load(dir / "user.cfg.xml"));
    EXPECT_EQ(loaded.get<std::string>("player/@name", ""), "x\"/><cheat on=\"1\" a=\"");
    EXPECT_EQ(loaded.get("player/@level", 0), 3);
    // A single section means that the whole text came back as one value. An element smuggled in
    // would have made a second.
    EXPECT_EQ(loaded.sections().size(), 1u);
    EXPECT_FALSE(loaded.exists("cheat/@on"));
}

TEST(ConfigFile, EscapedLastValueIsDecodedOnce)
{
    TempDir dir;
    Config tree;
    // The value already contains something that looks like an entity. Its ampersand has to be
    // saved as &amp;, giving &amp;lt;, and loading has to undo exactly that one step; decoding
    // twice would turn it into a bare bracket.
    tree.set("player/@name", "a&b;c &lt;");
    tree.set("path/@folder", "data/");
    ASSERT_TRUE(tree.save(dir / "user.cfg.xml"));
    // Sections are written in the order of their paths, so path comes before player although it
    // was set later, and the escaped name is the last value in the file.
    EXPECT_EQ(read_bytes(dir / "user.cfg.xml"),
              header + "<root>\n  <path\n    folder=\"data/\"/>\n"
                       "  <player\n    name=\"a&amp;b;c &amp;lt;\"/>\n</root>\n");
    Config loaded;
    ASSERT_TRUE(loaded.load(dir / "user.cfg.xml"));
    EXPECT_EQ(loaded.get<std::string>("player/@name", ""), "a&b;c &lt;");
    EXPECT_EQ(loaded.get<std::string>("path/@folder", ""), "data/");
}

TEST(ConfigFile, EverySectionDepthRoundTrips)
{
    TempDir dir;
    // Holds the four characters that get escaped, a ready-made entity, and a slash at the end that
    // lands right before the closing quote.
    const std::string every_escaped = "q\"a&b<c>d&amp;e/";
    Config tree;
    tree.set("screen/@lx", 800);
    tree.set("a/b/@x", 1);
    tree.set("a/b/c/@y", every_escaped);
    tree.set("a/@top", true);
    // A hyphen sorts before a slash, so in plain text order "a-x" falls between "a" and "a/b".
    // Closing elements along that order would split a in two; the expected file has b inside a
    // single a element.
    tree.set("a-x/@dash", 2);  // sorts between "a" and "a/b" as text
    tree.set("zz/@q", 3);
    ASSERT_TRUE(tree.save(dir / "user.cfg.xml"));
    EXPECT_EQ(read_bytes(dir / "user.cfg.xml"),
              header + "<root>\n"
                       "  <a\n    top=\"true\">\n"
                       "    <b\n      x=\"1\">\n"
                       "      <c\n        y=\"q&quot;a&amp;b&lt;c&gt;d&amp;amp;e/\"/>\n"
                       "    </b>\n"
                       "  </a>\n"
                       "  <a-x\n    dash=\"2\"/>\n"
                       "  <screen\n    lx=\"800\"/>\n"
                       "  <zz\n    q=\"3\"/>\n"
                       "</root>\n");

    Config loaded;
    ASSERT_TRUE(loaded.load(dir / "user.cfg.xml"));
    EXPECT_EQ(loaded.get("screen/@lx", 0), 800);
    EXPECT_EQ(loaded.get("a/b/@x", 0), 1);
    EXPECT_EQ(loaded.get<std::string>("a/b/c/@y", ""), every_escaped);
    EXPECT_TRUE(loaded.get("a/@top", false));
    EXPECT_EQ(loaded.get("a-x/@dash", 0), 2);
    EXPECT_EQ(loaded.get("zz/@q", 0), 3);
    EXPECT_EQ(loaded.sections().size(), tree.sections().size());

    // Sections only deeper down: the elements above them carry nothing.
    Config deep;
    // The elements p and q have to be written to reach r, but they carry no attributes, so loading
    // gives one section and not three.
    deep.set("p/q/r/@v", 7);
    ASSERT_TRUE(deep.save(dir / "deep.cfg.xml"));
    // Loaded into the tree that held six sections, so the count of one below also shows that a
    // successful load drops the old content.
    ASSERT_TRUE(loaded.load(dir / "deep.cfg.xml"));
    EXPECT_EQ(loaded.get("p/q/r/@v", 0), 7);
    EXPECT_EQ(loaded.sections().size(), 1u);
}

TEST(ConfigKeys, KeysTheFileCannotHoldAreRefused)
{
    TempDir dir;
    LogCapture log(dir / "test.log");
    Config tree;
    tree.set("screen/@lx", 800);
    // Each key breaks one rule: no '@', no section, no slash before the '@', an empty path part,
    // an empty attribute, a space, a leading digit, a quote, or a second '@'.
    for (const char* key : {"noat", "@lx", "screen@lx", "/@x", "a//b/@x", "screen/@", "screen/@l x",
                            "1st/@x", "a b/@x", "screen/@x\"y", "mail/@x@y"}) {
        try {
            // ADD_FAILURE records the failure without leaving the test, so the remaining keys are
            // still tried.
            tree.set(key, 1);
            ADD_FAILURE() << "accepted: " << key;
        } catch (const std::logic_error& error) {
            EXPECT_NE(std::string(error.what()).find(std::string("\"") + key + "\""), std::string::npos)
                << error.what();
        }
    }
    // Refused keys leave no trace: the check comes before anything is stored, so screen is still
    // the only section.
    EXPECT_EQ(tree.sections().size(), 1u);
    // Letters, digits, hyphen, dot, underscore and colon are all fine inside a name, and an
    // underscore may also start one.
    EXPECT_TRUE(nelvo::brisko::is_storable_config_key("a-1/b.c/_d:e/@f-2"));
    ASSERT_TRUE(tree.save(dir / "user.cfg.xml"));
    Config loaded;
    ASSERT_TRUE(loaded.load(dir / "user.cfg.xml"));
    EXPECT_EQ(loaded.get("screen/@lx", 0), 800);
}

} // namespace

} // namespace config_test
