// Live value tweaking: the sites that VIVRA_M lays, the value parsers, and
// reloads over source files written by the test, with their messages.
#include "engine/devtools/ModVal.h"
#include "platform/message_box.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "tests/engine/devtools/modval_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace modval_test {

namespace {

#ifndef VIVRA_DEVELOPER_TOOLS

// Without the option a tweakable value is the literal itself: no site, no
// table, and nothing for Alt+R to reload.
static_assert(VIVRA_M(7) == 7, "VIVRA_M is the literal");

TEST(ModValWithoutTheOption, ValuesAreTheLiterals)
{
    EXPECT_EQ(modval_fixture::SixteenInHex(), 16);
    EXPECT_EQ(modval_fixture::TwoAndAHalf(), 2.5);
    EXPECT_STREQ(modval_fixture::TabbedText(), "a\tb");
}

#else

using Vivra::ModValSite;

TEST(ModValSites, EachValueEntersItsFileLineAndOrderBeforeMain)
{
    // The fixture's sites exist before any of its code ran.
    std::lock_guard<std::recursive_mutex> hold(Vivra::ModValLock());
    const Vivra::ModValFileEntry* fixture = nullptr;
    std::string path;
    for (const auto& [file, entry] : Vivra::GetModValFileTable())
        if (file.size() > 19 && file.compare(file.size() - 19, 19, "/modval_fixture.cpp") == 0) {
            fixture = &entry;
            path = file;
        }
    ASSERT_NE(fixture, nullptr);
    EXPECT_TRUE(testing_support::path_exists(path)) << path;
    std::vector<int> lines;
    for (const auto& [counter, site] : fixture->sites)
        lines.push_back(site.line);
    EXPECT_EQ(lines, (std::vector<int>{8, 9, 10, 11, 11}));

    // Running the code registers its site; the values are the literals (a
    // reload by another test of this program reads the same ones).
    EXPECT_EQ(modval_fixture::SixteenInHex(), 16);
    EXPECT_EQ(modval_fixture::TwoAndAHalf(), 2.5);
    EXPECT_STREQ(modval_fixture::TabbedText(), "a\tb");
    EXPECT_EQ(modval_fixture::OneOrTwo(true), 1);
    EXPECT_EQ(modval_fixture::OneOrTwo(false), 2);
    EXPECT_TRUE(fixture->hasRegisteredSites);
    for (const auto& [counter, site] : fixture->sites)
        EXPECT_NE(site.site->Record(), nullptr) << counter;
}

TEST(ModValSites, PathsAreReadFromTheSourceRootOrWhereTheCompilerRan)
{
    // The build spells a unit below the source root; a compiler cache can
    // make it relative to the build folder the compiler ran in instead.
    const std::string source = Vivra::ModValSourceFolder();
    const std::string build = Vivra::ModValBuildFolder();
    struct Case {
        const char* compiled;
        std::string read;
    };
    for (const Case& c : {Case{"Core/game.cpp", source + "/Core/game.cpp"},
                          Case{"../../Core/game.cpp", build + "/../../Core/game.cpp"},
                          Case{"./generated/x.cpp", build + "/./generated/x.cpp"},
                          Case{"/elsewhere/game.cpp", "/elsewhere/game.cpp"}}) {
        const ModValSite site(c.compiled, 0, 1);
        EXPECT_EQ(site.path, c.read) << c.compiled;
    }
}

TEST(ModValParse, IntegersFloatsAndStrings)
{
    struct IntCase {
        const char* text;
        bool ok;
        int32_t value;
    };
    for (const IntCase& c : {IntCase{"0x10)", true, 16}, IntCase{"10)", true, 10}, IntCase{"-5)", true, -5},
                             IntCase{"2147483647)", true, 2147483647}, IntCase{"-2147483648)", true, INT32_MIN},
                             IntCase{"0xFFFFFFFF)", true, -1}, IntCase{"0XfF)", true, 255},
                             IntCase{"2147483648)", false, 0}, IntCase{"12345678901)", false, 0},
                             IntCase{"0x100000000)", false, 0}, IntCase{"2.5f)", false, 0}, IntCase{"10 )", false, 0},
                             IntCase{"10", false, 0}, IntCase{"LIMIT)", true, 7}, IntCase{"_other)", false, 0}}) {
        SCOPED_TRACE(c.text);
        Vivra::GetModValNameTable()["LIMIT"] = 7;
        int32_t value = 99;
        EXPECT_EQ(Vivra::ParseModValInt(c.text, value), c.ok);
        EXPECT_EQ(value, c.value);
        Vivra::GetModValNameTable().erase("LIMIT");
    }
    struct DoubleCase {
        const char* text;
        bool ok;
        double value;
    };
    for (const DoubleCase& c : {DoubleCase{"2.5f)", true, 2.5}, DoubleCase{"-1.25)", true, -1.25},
                                DoubleCase{"3)", true, 3.0}, DoubleCase{"0.1)", true, 0.1},
                                DoubleCase{"0x10)", false, 0.0}, DoubleCase{"2.5", false, 0.0},
                                DoubleCase{"2.5e3)", false, 0.0}}) {
        SCOPED_TRACE(c.text);
        double value = 99.0;
        EXPECT_EQ(Vivra::ParseModValDouble(c.text, value), c.ok);
        EXPECT_EQ(value, c.value);
    }
    struct StringCase {
        const char* text;
        bool ok;
        const char* value;
    };
    for (const StringCase& c :
         {StringCase{"\"a\\tb\")", true, "a\tb"}, StringCase{"\"q\\\"\\\\\\n\") ", true, "q\"\\\n"},
          StringCase{"\"\" junk", true, ""}, StringCase{"\"bad\\x\")", false, ""}, StringCase{"\"open", false, ""},
          StringCase{"plain)", false, ""}}) {
        SCOPED_TRACE(c.text);
        std::string value = "x";
        EXPECT_EQ(Vivra::ParseModValString(c.text, value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

// Each reload test works on a table of its own: the program's sites are
// put aside and come back afterwards.
class ModValReloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::lock_guard<std::recursive_mutex> hold(Vivra::ModValLock());
        std::swap(Vivra::GetModValFileTable(), m_saved);
        Vivra::ResetModValReloadForTesting();
        m_previousSink = platform::SetMessageBoxSink([this](const platform::MessageBoxRequest& request) {
            boxes.push_back(request.caption + " | " + request.text);
            return platform::IDOK;
        });
    }
    void TearDown() override
    {
        sites.clear();
        platform::SetMessageBoxSink(m_previousSink);
        std::lock_guard<std::recursive_mutex> hold(Vivra::ModValLock());
        std::swap(Vivra::GetModValFileTable(), m_saved);
        Vivra::ResetModValReloadForTesting();
    }

    // A source file of these lines, and registered sites at the given lines.
    std::string Source(const std::string& name, const std::string& text, const std::vector<int>& siteLines)
    {
        const std::string path = dir / name;
        testing_support::write_bytes(path, text);
        WrittenAfterTheProgram(path);
        int counter = 0;
        for (int line : siteLines) {
            sites.push_back(std::make_unique<ModValSite>(path.c_str(), counter++, line));
            Vivra::RegisterModValSite(*sites.back());
        }
        return path;
    }
    // A reload counts a file as changed when its write time, in whole
    // seconds, is after the program's; a test run in the second the program
    // was linked in writes its files in that second too.
    static void WrittenAfterTheProgram(const std::string& path)
    {
        struct stat program {}, file{};
        ASSERT_EQ(stat("/proc/self/exe", &program), 0);
        ASSERT_EQ(stat(path.c_str(), &file), 0);
        if (file.st_mtime > program.st_mtime)
            return;
        const timeval times[2] = {{program.st_mtime + 1, 0}, {program.st_mtime + 1, 0}};
        ASSERT_EQ(utimes(path.c_str(), times), 0);
    }
    static void MakeOld(const std::string& path)
    {
        const timeval times[2] = {{1000, 0}, {1000, 0}};
        ASSERT_EQ(utimes(path.c_str(), times), 0);
    }

    testing_support::TempDir dir;
    std::vector<std::unique_ptr<ModValSite>> sites;
    std::vector<std::string> boxes;

private:
    Vivra::ModValFileTable m_saved;
    platform::MessageBoxSink m_previousSink;
};

TEST_F(ModValReloadTest, ValuesMeetTheirSitesLineByLine)
{
    Source("values.cpp",
           "int a = VIVRA_M(0x10);\n"
           "float b = VIVRA_M(2.5f); const char* s = VIVRA_M(\"x\\ty\");\n"
           "int p = VIVRA_M(1) + VIVRA_M(2) + VIVRA_M(3);\n"
           "M(4) + \"M(5)\" /* M(6) */ // M(7)\n"
           "int q = VIVRA_M(8);\r\n",
           {1, 2, 2, 3, 3, 4, 5});
    EXPECT_TRUE(Vivra::ReloadModValues());
    EXPECT_TRUE(boxes.empty());

    const Vivra::ModValRecord* r = sites[0]->Record();
    EXPECT_TRUE(r->overridden);
    EXPECT_EQ(r->intValue, 16);
    EXPECT_EQ(r->doubleValue, 0.0);
    EXPECT_EQ(sites[0]->Value(0), 16);
    EXPECT_EQ(sites[1]->Record()->doubleValue, 2.5);
    EXPECT_EQ(sites[1]->Record()->intValue, 0);
    EXPECT_EQ(sites[1]->Value(0.0f), 2.5f);
    EXPECT_STREQ(sites[2]->Value("old"), "x\ty");
    EXPECT_EQ(sites[3]->Value(0), 1);
    EXPECT_EQ(sites[4]->Value(0), 2);  // the third value of the line has no site
    // "M(" at the line's start, in a string or in comments opens nothing.
    EXPECT_FALSE(sites[5]->Record()->overridden);
    EXPECT_EQ(sites[5]->Value(-1), -1);
    EXPECT_EQ(sites[6]->Value(0), 8);

    // Nothing changed since: every file is parsed again, with a warning.
    EXPECT_FALSE(Vivra::ReloadModValues());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "MODVAL WARNING! | WARNING: No file changes detected.  Files parsed: \r\n  " + dir / "values.cpp");
}

TEST_F(ModValReloadTest, ErrorsNameTheFileAndLine)
{
    struct Case {
        const char* name;
        const char* text;
        std::string message;  // after "<path> on line "
    };
    const Case cases[] = {
        {"c comment", "int a = VIVRA_M(1);\n/* open\nstill open\n", "3: Error parsing c comment"},
        {"quotes", "int a = VIVRA_M(1);\nconst char* t = \"open;\n", "2: Error parsing quotes"},
        {"quotes at the end", "int a = VIVRA_M(1);\nconst char* t = \"open \\\n", "2: Error parsing quotes"},
        {"c++ comment", "int a = VIVRA_M(1); // goes on \\\n", "1: Error parsing c++ comment"},
        {"parsing", "int a = VIVRA_M(1);\nint b = VIVRA_M(oops);\n", "2.  Parsing Error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        sites.clear();
        const std::string path = Source("bad.cpp", c.text, {1, 2});
        EXPECT_FALSE(Vivra::ReloadModValues());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "MODVAL ERROR | ERROR in " + path + " on line " + c.message);
        // What was read before the error stays.
        EXPECT_EQ(sites[0]->Value(0), 1);
    }
    // A string literal continued after a backslash is one literal.
    boxes.clear();
    sites.clear();
    Vivra::ResetModValReloadForTesting();
    Source("continued.cpp", "const char* t = \"a M(1) \\\nb\"; int c = VIVRA_M(9);\n", {2});
    EXPECT_TRUE(Vivra::ReloadModValues());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(sites[0]->Value(0), 9);
}

TEST_F(ModValReloadTest, WarningsAndUnreadableFiles)
{
    // No registered site: the warning at once.
    EXPECT_FALSE(Vivra::ReloadModValues());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "MODVAL WARNING! | WARNING: No file changes detected.  Files parsed: \r\n  none");

    // A file older than the program: parsed, and the warning names it; a
    // file whose sites never registered is not read at all.
    boxes.clear();
    Vivra::ResetModValReloadForTesting();
    const std::string old = Source("old.cpp", "int a = VIVRA_M(5);\n", {1});
    MakeOld(old);
    ModValSite unregistered((dir / "never.cpp").c_str(), 0, 1);
    EXPECT_FALSE(Vivra::ReloadModValues());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "MODVAL WARNING! | WARNING: No file changes detected.  Files parsed: \r\n  " + old);
    EXPECT_EQ(sites[0]->Value(0), 5);

    // A registered file that is gone.
    boxes.clear();
    const std::string gone = dir / "gone.cpp";
    ModValSite missing(gone.c_str(), 0, 1);
    Vivra::RegisterModValSite(missing);
    EXPECT_FALSE(Vivra::ReloadModValues());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "MODVAL ERROR! | ERROR: Unable to open " + gone + " for reparsing.");
}

#endif

} // namespace

} // namespace modval_test
