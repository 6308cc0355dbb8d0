#include "engine/util/Folders.h"

#include "support/env_guard.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using testing_support::EnvGuard;
using testing_support::TempDir;

bool IsFolder(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

mode_t Permissions(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

// The application-data folder is cached for the life of the process, so one
// test walks through its whole story: empty until a sub-folder is set, then
// found, created and kept. It runs in a process of its own, started anew
// (gtest's "threadsafe" death-test style), so that no test before it has
// fixed the folder and none after it finds one that is gone.
void AppDataFolderStory()
{
    TempDir dir;
    EnvGuard env;
    env.set("XDG_DATA_HOME", dir.path());

    EXPECT_EQ(Vivra::AppDataFolder(), "");
    Vivra::SetAppDataSubfolder("\\Co\\..\\Prod\\");
    EXPECT_EQ(Vivra::AppDataFolder(), "");  // never climbs out of the data folder
    EXPECT_FALSE(Exists(dir / "Prod"));

    Vivra::SetAppDataSubfolder("\\Co\\Prod\\");
    std::string expected = dir.path() + "/Co/Prod/";
    EXPECT_EQ(Vivra::AppDataFolder(), expected);
    EXPECT_TRUE(IsFolder(expected));
    EXPECT_EQ(Permissions(expected) & 0077, 0u);
    EXPECT_EQ(Permissions(dir / "Co") & 0077, 0u);

    // Found once, it stays.
    Vivra::SetAppDataSubfolder("\\Other\\");
    env.set("XDG_DATA_HOME", dir / "elsewhere");
    EXPECT_EQ(Vivra::AppDataFolder(), expected);
}

TEST(AppDataFolderDeathTest, EmptyUntilSetThenCreatedPrivateAndKept)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            AppDataFolderStory();
            std::exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(WritableFolder, SetPathsEndInASeparator)
{
    // An application started by an earlier test of the program sets it.
    const std::string previous = Vivra::WritableFolder();
    Vivra::SetWritableFolder("out/x");
    EXPECT_EQ(Vivra::WritableFolder(), "out/x/");
    Vivra::SetWritableFolder("C:\\x\\");
    EXPECT_EQ(Vivra::WritableFolder(), "C:\\x\\");
    Vivra::SetWritableFolder("");
    EXPECT_EQ(Vivra::WritableFolder(), "");
    Vivra::SetWritableFolder(previous);
}

TEST(MakeFolders, BothSeparatorsAndPrivateMode)
{
    TempDir dir;
    Vivra::MakeFolders(dir.path() + "/a\\b/c");
    EXPECT_TRUE(IsFolder(dir / "a/b/c"));
    EXPECT_EQ(Permissions(dir / "a/b/c") & 0077, 0u);
    Vivra::MakeFolders(dir.path() + "/a\\b/c");  // already there: nothing happens
    EXPECT_TRUE(IsFolder(dir / "a/b/c"));
}

TEST(DeleteTree, RemovesLinksWithoutFollowingThem)
{
    TempDir dir;
    std::string outside = dir / "outside";
    std::string tree = dir / "tree";
    ASSERT_EQ(mkdir(outside.c_str(), 0700), 0);
    Touch(outside + "/keep.txt");
    ASSERT_EQ(mkdir(tree.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((tree + "/sub").c_str(), 0700), 0);
    Touch(tree + "/a.txt");
    Touch(tree + "/sub/b.txt");
    ASSERT_EQ(symlink(outside.c_str(), (tree + "/sub/link").c_str()), 0);

    EXPECT_TRUE(Vivra::DeleteTree(tree));
    EXPECT_FALSE(Exists(tree));
    EXPECT_TRUE(Exists(outside + "/keep.txt"));
}

TEST(DeleteTree, RefusesShortNamesMissingFoldersAndALinkAsTheFolder)
{
    TempDir dir;
    std::string target = dir / "target";
    std::string link = dir / "link";
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    Touch(target + "/keep.txt");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    EXPECT_FALSE(Vivra::DeleteTree(""));
    EXPECT_FALSE(Vivra::DeleteTree("/"));
    EXPECT_FALSE(Vivra::DeleteTree("//"));
    EXPECT_FALSE(Vivra::DeleteTree(link));
    EXPECT_FALSE(Vivra::DeleteTree(link + "/"));
    EXPECT_FALSE(Vivra::DeleteTree(dir / "missing"));
    EXPECT_TRUE(Exists(link));
    EXPECT_TRUE(Exists(target + "/keep.txt"));
}

TEST(DeleteTree, AcceptsBackslashes)
{
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "t").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir / "t/u").c_str(), 0700), 0);
    Touch(dir / "t/u/f");
    EXPECT_TRUE(Vivra::DeleteTree(dir.path() + "\\t\\"));
    EXPECT_FALSE(Exists(dir / "t"));
}

TEST(GetFileWriteTime, SecondsSince1970OrZero)
{
    TempDir dir;
    std::string file = dir / "f.txt";
    Touch(file);
    utimbuf times{};
    times.actime = 1000000000;
    times.modtime = 1234567890;
    ASSERT_EQ(utime(file.c_str(), &times), 0);
    EXPECT_EQ(Vivra::GetFileWriteTime(file), 1234567890u);
    EXPECT_EQ(Vivra::GetFileWriteTime(dir / "missing.txt"), 0u);
    EXPECT_EQ(Vivra::GetFileWriteTime(""), 0u);
}

} // namespace
