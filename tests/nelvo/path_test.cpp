#include "nelvo/path.h"

#include "support/env_guard.h"

#include <gtest/gtest.h>

#include <string>

namespace path_test {

namespace {

TEST(SplitPath, Table)
{
    struct Case { const char* path; const char* folder; const char* stem; const char* extension; };
    const Case cases[] = {
        {"saves\\profiles.dat", "saves", "profiles", ".dat"},
        {".ini", "", "", ".ini"},
        {"data/v1.2/readme", "data/v1.2", "readme", ""},
        {"a/b\\c.tar.gz", "a/b", "c.tar", ".gz"},
        {"name", "", "name", ""},
        {"folder/", "folder", "", ""},
        {"/abs.txt", "", "abs", ".txt"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        nelvo::SplitPath parts = nelvo::split_path(c.path);
        EXPECT_EQ(parts.folder, c.folder) << c.path;
        EXPECT_EQ(parts.stem, c.stem) << c.path;
        EXPECT_EQ(parts.extension, c.extension) << c.path;
    }
}

TEST(MakePath, JoinsWithOneSeparator)
{
    nelvo::PathBuf out;
    ASSERT_TRUE(nelvo::make_path(out, "", "profiles", ".dat"));
    EXPECT_EQ(out.view(), "profiles.dat");
    ASSERT_TRUE(nelvo::make_path(out, "saves", "profiles", ".dat"));
    EXPECT_EQ(out.view(), "saves/profiles.dat");
    ASSERT_TRUE(nelvo::make_path(out, "saves\\", "p", ""));
    EXPECT_EQ(out.view(), "saves\\p");
    ASSERT_TRUE(nelvo::make_path(out, "/", "etc", ""));
    EXPECT_EQ(out.view(), "/etc");
}

TEST(MakePath, FailsWithoutCuttingWhenTooLong)
{
    nelvo::PathBuf out("kept");
    std::string huge(nelvo::PathBuf::capacity, 'x');
    EXPECT_FALSE(nelvo::make_path(out, "folder", huge, ".dat"));
    EXPECT_EQ(out.view(), "kept");
}

TEST(FixedText, OperationsStayWithinCapacity)
{
    nelvo::NameBuf name;
    EXPECT_TRUE(name.assign("abc"));
    EXPECT_TRUE(name.append(3, '-'));
    EXPECT_EQ(name.view(), "abc---");
    EXPECT_FALSE(name.append(std::string(31, 'y')));  // 37 > 36
    EXPECT_EQ(name.view(), "abc---");
    EXPECT_TRUE(name.append(std::string(30, 'y')));   // exactly 36
    EXPECT_EQ(name.size(), 36u);
    EXPECT_FALSE(name.append(1, 'z'));

    nelvo::PathBuf path("a/b\\c.d");
    EXPECT_EQ(path.find('/'), 1u);
    EXPECT_EQ(path.find_last_of("\\/"), 3u);
    EXPECT_EQ(path.find('#'), nelvo::PathBuf::npos);
    path.erase(1, 100);  // bounded by the end
    EXPECT_EQ(path.view(), "a");
    path.erase(5, 1);    // past the end: nothing
    EXPECT_EQ(path.view(), "a");
}

TEST(NormalizePath, AcceptsWindowsSpellings)
{
    EXPECT_EQ(nelvo::normalize_path("data\\Gui\\\\Objects"), "data/Gui/Objects");
    EXPECT_EQ(nelvo::normalize_path("//srv//x/"), "/srv/x");
    EXPECT_EQ(nelvo::normalize_path("/"), "/");
    EXPECT_EQ(nelvo::normalize_path("a/"), "a");
    EXPECT_EQ(nelvo::normalize_path(""), "");
}

// Names from data files become folder names of written files: only a single
// plain component may pass; content paths may go down but never up or out.
TEST(DataNames, ComponentsAndContainedPaths)
{
    struct Case { std::string name; bool component; bool contained; };
    const Case cases[] = {
        {"x", true, true},
        {"demo", true, true},
        {"en-GB v2", true, true},
        {"\xd0\xb4\xd0\xb5", true, true},    // UTF-8 letters stay names
        {"", false, true},
        {".", false, true},
        {"..", false, false},
        {"../x", false, false},
        {"a/b", false, true},
        {"a\\b", false, true},
        {"a\\..\\b", false, false},
        {"/etc", false, false},
        {"\\etc", false, false},
        {std::string("x\x01"), false, true},
        {std::string("x\x7f"), false, true},
        {"x\n", false, true},
        {"...", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nelvo::is_path_component(c.name), c.component) << c.name;
        EXPECT_EQ(nelvo::is_contained_name(c.name), c.contained) << c.name;
    }
}

TEST(Folders, ModuleFileNameIsThisTestProgram)
{
    nelvo::PathBuf exe;
    ASSERT_GT(nelvo::module_file_name(exe), 0u);
    EXPECT_EQ(exe[0], '/');
    EXPECT_EQ(nelvo::split_path(exe.view()).stem, "nelvo_tests");
}

TEST(Folders, CurrentAndTempAreAbsolute)
{
    nelvo::PathBuf dir;
    ASSERT_GT(nelvo::current_dir(dir), 0u);
    EXPECT_EQ(dir[0], '/');
    ASSERT_GT(nelvo::temp_dir(dir), 0u);
    EXPECT_EQ(dir.view().back(), '/');
}

TEST(Folders, AppDataFollowsXdgDataHome)
{
    testing_support::EnvGuard env;
    env.set("XDG_DATA_HOME", "/srv/players/data/");
    EXPECT_EQ(nelvo::app_data_folder(), "/srv/players/data");
    EXPECT_EQ(nelvo::xdg_data_home(), "/srv/players/data");

    env.set("XDG_DATA_HOME", "relative/ignored");  // the rules accept only absolute paths
    env.set("HOME", "/home/tester");
    EXPECT_EQ(nelvo::app_data_folder(), "/home/tester/.local/share");

    env.unset("XDG_CONFIG_HOME");
    EXPECT_EQ(nelvo::xdg_config_home(), "/home/tester/.config");
    EXPECT_EQ(nelvo::special_folder(12345), "");
}

} // namespace

} // namespace path_test
