// The layout property file: its exact text, reading it back, and where and
// how it is written; the common and language managers that use it.
#include "nelvo/brisko/property_file.h"

#include "nelvo/brisko/path_manager.h"
#include "nelvo/brisko/property_managers.h"
#include "support/env_guard.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace property_file_test {

namespace {

using nelvo::brisko::BriskoPropertyManager;
using nelvo::brisko::PathManager;
using nelvo::properties::PropertyHolder;

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> files_below(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            names.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// A program folder and a per-user folder of the test's own; the product
// folder is <home>/p/.
class PropertyFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_env.set("XDG_DATA_HOME", m_home.path());
        PathManager::reset_for_testing(m_program.path() + "/game");
        PathManager::set_postfix("p");
    }
    void TearDown() override
    {
        BriskoPropertyManager::fail_before_rename_for_testing(false);
        PathManager::reset_for_testing("");
    }
    std::string shipped() const { return m_program / "xml/properties.xml"; }
    std::string user_copy() const { return m_home / "p/xml/properties.xml"; }

    // Sets named and valued as given, written and read back by a second manager.
    void round_trip(const std::vector<std::pair<std::string, std::string>>& values, BriskoPropertyManager& back)
    {
        {
            BriskoPropertyManager manager;
            manager.open(shipped());
            for (const auto& v : values) {
                PropertyHolder holder(&manager, v.first);
                if (!v.second.empty())
                    holder.property("v", v.second);
            }
        }  // the destructor flushes
        back.open(shipped());
    }

    testing_support::TempDir m_home;
    testing_support::TempDir m_program;
    testing_support::EnvGuard m_env;
};

TEST_F(PropertyFileTest, ExampleIsWrittenByteForByte)
{
    BriskoPropertyManager manager;
    manager.open(shipped());
    PropertyHolder(&manager, "menu/buttons/ok").property("position", "10; 20");
    manager.flush();
    EXPECT_EQ(read_file(user_copy()),
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
              "\r\n"
              "<menu>\r\n"
              "  <buttons>\r\n"
              "    <ok\r\n"
              "      position=\"10; 20\"\r\n"
              "    />\r\n"
              "  </buttons>\r\n"
              "</menu>\r\n"
              "\r\n");
}

TEST_F(PropertyFileTest, NumberedElementsKeepTheirOrderAndNames)
{
    std::vector<std::pair<std::string, std::string>> values;
    for (int i = 12; i >= 1; --i)
        values.emplace_back("menu/list/item." + std::to_string(i), std::to_string(i));
    values.emplace_back("a.b", "x");
    BriskoPropertyManager back;
    round_trip(values, back);

    const std::string text = read_file(user_copy());
    std::size_t at = 0;
    for (int i = 1; i <= 12; ++i) {
        std::size_t found = text.find("    <item.\r\n      v=\"" + std::to_string(i) + "\"", at);
        ASSERT_NE(found, std::string::npos) << i;
        at = found;
    }
    EXPECT_NE(text.find("<a.\r\n"), std::string::npos);
    for (int i = 1; i <= 12; ++i) {
        auto* set = back.find_properties("menu/list/item." + std::to_string(i));
        ASSERT_NE(set, nullptr) << i;
        EXPECT_EQ(set->find("v")->value(), std::to_string(i));
    }
    ASSERT_NE(back.find_properties("a.1"), nullptr);
    EXPECT_EQ(back.find_properties("a.b"), nullptr);
}

TEST_F(PropertyFileTest, ValuesAndNestingRoundTrip)
{
    BriskoPropertyManager back;
    round_trip({{"menu", "top"},
                {"menu/sub", "a & <b> \"c\""},
                {"lines", "one\r\ntwo\tthree"},
                {"cyrillic", "\xe0\xff"},
                {"empty/set", ""},
                {"bad//name", "lost"}},
               back);
    const std::string text = read_file(user_copy());
    EXPECT_NE(text.find("v=\"a &amp; &lt;b&gt; &quot;c&quot;\""), std::string::npos);
    EXPECT_NE(text.find("<menu\r\n  v=\"top\"\r\n>\r\n  <sub"), std::string::npos) << text;
    EXPECT_NE(text.find("  <set\r\n  />"), std::string::npos) << text;  // no attributes
    EXPECT_EQ(text.find("lost"), std::string::npos);

    EXPECT_EQ(back.find_properties("menu")->find("v")->value(), "top");
    EXPECT_EQ(back.find_properties("menu/sub")->find("v")->value(), "a & <b> \"c\"");
    EXPECT_EQ(back.find_properties("lines")->find("v")->value(), "one\r\ntwo\tthree");
    EXPECT_EQ(back.find_properties("cyrillic")->find("v")->value(), "\xe0\xff");
    EXPECT_NE(text.find("v=\"\xe0\xff\""), std::string::npos);  // byte for byte
    EXPECT_EQ(back.find_properties("empty/set"), nullptr);
    EXPECT_FALSE(back.modified());
}

// A numbered set whose only property cannot be written gives no element: an
// empty "item." would still take a number when read, so the next item would
// be read as "item.2" and saved once more as "item.1".
TEST_F(PropertyFileTest, NumberedSetWithNothingToWriteTakesNoNumber)
{
    const std::string expected = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
                                 "\r\n"
                                 "<menu>\r\n"
                                 "  <list>\r\n"
                                 "    <item.\r\n"
                                 "      v=\"a\"\r\n"
                                 "    />\r\n"
                                 "  </list>\r\n"
                                 "</menu>\r\n"
                                 "\r\n";
    {
        BriskoPropertyManager manager;
        manager.open(shipped());
        PropertyHolder(&manager, "menu/list/item.1").property("bad name", "x");
        PropertyHolder(&manager, "menu/list/item.2").property("v", "a");
        manager.flush();
        EXPECT_EQ(read_file(user_copy()), expected);
    }
    BriskoPropertyManager back;
    back.open(shipped());
    ASSERT_NE(back.find_properties("menu/list/item.1"), nullptr);
    EXPECT_EQ(back.find_properties("menu/list/item.1")->find("v")->value(), "a");
    EXPECT_EQ(back.find_properties("menu/list/item.2"), nullptr);
    back.save(shipped());
    EXPECT_EQ(read_file(user_copy()), expected);
}

// A set name is written as element names, so a name part that would read
// back as something else is not written: spaces or markup would split it or
// turn it into attributes, and "<?x" would open an instruction that takes
// the rest of the file with it.
TEST_F(PropertyFileTest, SetNamesThatWouldNotReadBackAreNotWritten)
{
    const std::string expected = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
                                 "\r\n"
                                 "<menu\r\n"
                                 "  v=\"top\"\r\n"
                                 "/>\r\n"
                                 "\r\n";
    BriskoPropertyManager back;
    round_trip({{"two words", "lost"},
                {"line\nend", "lost"},
                {"a&b", "lost"},
                {"q\"x", "lost"},
                {"lt<x", "lost"},
                {"eq=x/sub", "lost"},
                {"?x", "lost"},
                {"!x", "lost"},
                {"menu", "top"},
                {"menu/?sub", "lost"},
                {"menu/sub x", "lost"}},
               back);
    EXPECT_EQ(read_file(user_copy()), expected);
    ASSERT_NE(back.find_properties("menu"), nullptr);
    EXPECT_EQ(back.find_properties("menu")->find("v")->value(), "top");

    // The lenient reader takes a quoted space into an element name; saved
    // as it was read, "<a b" would come back as "a" with an attribute "b".
    write_file(shipped(), "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                          "<a\"b c\" v=\"1\"/>\n<menu v=\"top\"/>\n");
    std::filesystem::remove(user_copy());
    BriskoPropertyManager lenient;
    lenient.open(shipped());
    ASSERT_NE(lenient.find_properties("ab c"), nullptr);
    lenient.save(shipped());
    EXPECT_EQ(read_file(user_copy()), expected);
}

// Every start has the logo screen's set of no name; it is left out without
// the warning that a name which cannot be written gets.
TEST_F(PropertyFileTest, TheSetOfNoNameIsLeftOutUnsaid)
{
    testing_support::LogCapture log(m_home / "log.txt");
    BriskoPropertyManager back;
    round_trip({{"", "lost"}, {"two words", "lost"}, {"menu", "top"}}, back);
    EXPECT_EQ(read_file(user_copy()), "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
                                      "\r\n"
                                      "<menu\r\n"
                                      "  v=\"top\"\r\n"
                                      "/>\r\n"
                                      "\r\n");
    const std::string text = log.text();
    EXPECT_NE(text.find("Property set 'two words'"), std::string::npos) << text;
    EXPECT_EQ(text.find("Property set ''"), std::string::npos) << text;
}

TEST_F(PropertyFileTest, LaterDuplicateReplacesTheSet)
{
    write_file(shipped(), "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                          "<menu><ok a=\"1\" b=\"2\"/><ok c=\"3\"/></menu>\n");
    BriskoPropertyManager manager;
    manager.open(shipped());
    auto* set = manager.find_properties("menu/ok");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->find("a"), nullptr);
    EXPECT_EQ(set->find("c")->value(), "3");
    EXPECT_EQ(set->properties().size(), 1u);
}

// A damaged file nesting an element in each of 100,000: level d is the set
// "a/a/.../a" of 2d − 1 bytes, so level 512 (1023 bytes) is the deepest read
// and everything from level 513 (1025 bytes) on is left out; the file reads
// without the nesting becoming call depth.
TEST_F(PropertyFileTest, SetsNamedPast1024BytesAreLeftOutWithWhatIsInThem)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n";
    for (int level = 0; level < 100000; ++level)
        text += "<a v=\"1\">";
    write_file(shipped(), text);
    BriskoPropertyManager manager;
    manager.open(shipped());
    std::string name = "a";
    for (int level = 2; level <= 512; ++level)
        name += "/a";
    ASSERT_EQ(name.size(), 1023u);
    ASSERT_NE(manager.find_properties(name), nullptr);
    EXPECT_EQ(manager.find_properties(name)->find("v")->value(), "1");
    EXPECT_EQ(manager.find_properties(name + "/a"), nullptr);
    EXPECT_EQ(manager.sets().size(), 512u);
}

TEST_F(PropertyFileTest, FlushWritesThePerUserCopyAndKeepsTheLastAsBackup)
{
    write_file(shipped(), "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<s v=\"shipped\"/>\n");
    const auto program_files = files_below(m_program.path());
    BriskoPropertyManager manager;
    manager.open(shipped());
    EXPECT_EQ(manager.find_properties("s")->find("v")->value(), "shipped");

    manager.find_properties("s")->find("v")->set_value("one");
    manager.flush();
    const std::string first = read_file(user_copy());
    EXPECT_NE(first.find("v=\"one\""), std::string::npos);
    EXPECT_EQ(PathManager::user_path("xml/properties.xml"), user_copy());

    manager.find_properties("s")->find("v")->set_value("two");
    manager.flush();
    EXPECT_NE(read_file(user_copy()).find("v=\"two\""), std::string::npos);
    EXPECT_EQ(read_file(user_copy() + ".bak"), first);
    EXPECT_EQ(files_below(m_program.path()), program_files);  // the program folder is never written

    BriskoPropertyManager again;  // the per-user copy wins over the shipped file
    again.open(shipped());
    EXPECT_EQ(again.find_properties("s")->find("v")->value(), "two");
}

TEST_F(PropertyFileTest, FailedSaveLeavesTheOldFile)
{
    BriskoPropertyManager manager;
    manager.open(shipped());
    PropertyHolder(&manager, "s").property("v", "old");
    manager.flush();
    const std::string old = read_file(user_copy());

    BriskoPropertyManager::fail_before_rename_for_testing(true);
    manager.find_properties("s")->find("v")->set_value("new");
    manager.flush();
    EXPECT_EQ(read_file(user_copy()), old);
    EXPECT_EQ(files_below(m_home / "p"), (std::vector<std::string>{"xml/properties.xml"}));
}

// A per-user copy that cannot be parsed (cut short, zeros, garbage) loads
// nothing, and the next flush writes over it; the copy as it was is kept
// aside first, and stays through later flushes.
TEST_F(PropertyFileTest, ADamagedCopyIsKeptAsideBeforeItIsWrittenOver)
{
    const std::vector<std::pair<const char*, std::string>> damaged = {
        {"cut short", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<s v=\"mi"},
        {"zeros", std::string(40, '\0')},
        {"garbage", "\x89PNG\r\n\x1a\n<<<>>>\xff\xfe"},
    };
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        std::filesystem::remove_all(m_home / "p");
        write_file(user_copy(), bytes);
        testing_support::TempDir logs;
        testing_support::LogCapture log(logs / "log.txt");
        BriskoPropertyManager manager;
        manager.open(shipped());
        EXPECT_EQ(manager.find_properties("s"), nullptr);
        EXPECT_EQ(read_file(user_copy() + ".damaged"), bytes);
        EXPECT_EQ(log.count("'" + user_copy() + "' could not be read whole; it is kept as '" + user_copy() + ".damaged'"), 1u)
            << log.text();
        PropertyHolder(&manager, "s").property("v", "new");
        manager.flush();
        manager.find_properties("s")->find("v")->set_value("newer");
        manager.flush();
        EXPECT_NE(read_file(user_copy()).find("v=\"newer\""), std::string::npos);
        EXPECT_EQ(read_file(user_copy() + ".damaged"), bytes);
    }
}

// Where no copy can be made (a folder holds its name) the damaged file is not
// written over.
TEST_F(PropertyFileTest, ADamagedCopyThatCannotBeKeptAsideIsNotWrittenOver)
{
    const std::string bytes = "<s v=\"cut";
    write_file(user_copy(), bytes);
    std::filesystem::create_directories(user_copy() + ".damaged/inside");
    testing_support::TempDir logs;
    testing_support::LogCapture log(logs / "log.txt");
    BriskoPropertyManager manager;
    manager.open(shipped());
    PropertyHolder(&manager, "s").property("v", "new");
    manager.flush();
    EXPECT_EQ(read_file(user_copy()), bytes);
    EXPECT_EQ(log.count("is not written over"), 2u) << log.text();  // at the load and at the flush
}

TEST_F(PropertyFileTest, ReadOnlyCopyIsLeftAlone)
{
    write_file(user_copy(), "<s v=\"mine\"/>");
    chmod(user_copy().c_str(), 0444);
    BriskoPropertyManager manager;
    manager.open(shipped());
    manager.find_properties("s")->find("v")->set_value("changed");
    manager.flush();
    EXPECT_EQ(read_file(user_copy()), "<s v=\"mine\"/>");
    struct stat info;
    ASSERT_EQ(stat(user_copy().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0444u);
}

TEST_F(PropertyFileTest, WhereFilesGo)
{
    EXPECT_EQ(BriskoPropertyManager::user_file("xml/properties.xml"), user_copy());
    EXPECT_EQ(BriskoPropertyManager::user_file(shipped()), user_copy());
    EXPECT_EQ(BriskoPropertyManager::user_file("/elsewhere/lang.xml"), m_home / "p/lang.xml");
    EXPECT_EQ(BriskoPropertyManager::user_file("../../up.xml"), m_home / "p/up.xml");

    PathManager::reset_for_testing(m_program.path() + "/game");  // no postfix: no per-user folder
    EXPECT_EQ(BriskoPropertyManager::user_file("xml/properties.xml"), "");
    {
        BriskoPropertyManager manager;
        manager.open(shipped());
        PropertyHolder(&manager, "s").property("v", "x");
    }
    EXPECT_FALSE(std::filesystem::exists(shipped()));
}

// Publishes two managers for one test and takes them back.
class PropertyManagersTest : public PropertyFileTest {
protected:
    void SetUp() override
    {
        PropertyFileTest::SetUp();
        nelvo::brisko::set_property_managers(&m_common, &m_language);
    }
    void TearDown() override
    {
        nelvo::brisko::set_property_managers(nullptr, nullptr);
        PropertyFileTest::TearDown();
    }
    BriskoPropertyManager m_common;
    BriskoPropertyManager m_language;
};

TEST_F(PropertyManagersTest, CommonSetFoundOnlyInTheLanguageManagerMoves)
{
    const std::string language_file = m_program / "data/properties_en.xml";
    write_file(language_file, "<menu><ok z=\"1\" a=\"2\" m=\"3\"/></menu>");
    m_common.open(shipped());
    m_language.open(language_file);
    m_language.find_properties("menu/ok")->find("m")->set_value("30");  // order a, m, z
    m_common.set_modified(false);
    m_language.set_modified(false);

    nelvo::brisko::BriskoPropertyHolder holder("menu/ok", 1);
    EXPECT_EQ(holder.manager(), &m_common);
    EXPECT_EQ(m_language.find_properties("menu/ok"), nullptr);
    std::vector<std::string> moved;
    for (auto* p : holder.set()->properties())
        moved.push_back(p->name() + "=" + p->value());
    EXPECT_EQ(moved, (std::vector<std::string>{"a=2", "m=30", "z=1"}));
    EXPECT_TRUE(m_common.modified());
    EXPECT_TRUE(m_language.modified());

    m_common.flush();
    m_language.flush();
    EXPECT_NE(read_file(user_copy()).find("m=\"30\""), std::string::npos);
    EXPECT_EQ(read_file(m_home / "p/data/properties_en.xml").find("<ok"), std::string::npos);

    // Selector 0 always asks the language manager; a common set already there stays.
    EXPECT_EQ(nelvo::brisko::select_property_manager("menu/ok", 0), &m_language);
    EXPECT_EQ(nelvo::brisko::select_property_manager("menu/ok", 7), &m_common);
}

TEST_F(PropertyManagersTest, PropertyWinsOverLaterDefaults)
{
    nelvo::brisko::BriskoPropertyHolder holder("menu/ok", 0);
    nelvo::math::Point2<int> at;
    holder.point_value(at, "position", {10, 20}, nullptr);
    EXPECT_EQ(at, nelvo::math::Point2<int>(10, 20));
    EXPECT_EQ(holder.set()->find("position")->value(), "10; 20");
    holder.set()->find("position")->set_value("7; 8");
    holder.point_value(at, "position", {1, 1}, nullptr);
    EXPECT_EQ(at, nelvo::math::Point2<int>(7, 8));
}

TEST_F(PropertyManagersTest, ColourTexts)
{
    struct Case {
        const char* text;
        Vivra::Color expected;
    };
    const Case cases[] = {{"1; 2; 3", {1, 2, 3, 255}}, {"1; 2; 3; 4", {1, 2, 3, 4}}, {"1; 2", {0, 0, 0, 255}},
                          {"", {0, 0, 0, 255}}};
    nelvo::brisko::BriskoPropertyHolder holder("menu/colour", 1);
    Vivra::Color colour;
    holder.color_value(colour, "c", {9, 8, 7, 6}, nullptr);
    EXPECT_EQ(holder.set()->find("c")->value(), "9; 8; 7; 6");
    for (const Case& c : cases) {
        holder.set()->find("c")->set_value(c.text);
        holder.color_value(colour, "c", {9, 8, 7, 6}, nullptr);
        EXPECT_EQ(nelvo::brisko::format_color(colour), nelvo::brisko::format_color(c.expected)) << c.text;
    }
    EXPECT_EQ(nelvo::brisko::parse_point("3; 4; 5"), nelvo::math::Point2<int>());
    EXPECT_EQ(nelvo::brisko::format_point({-3, 4}), "-3; 4");
}

} // namespace

} // namespace property_file_test
