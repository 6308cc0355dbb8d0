/*
 * Runs the folder helpers against the real file system: finding the application data folder,
 * creating private folders, deleting trees and reading file times. Tests that look up the data
 * folder point XDG_DATA_HOME into a temporary folder before the first lookup, because a folder
 * once found is kept. That folder and the writable folder are process-wide state, so tests reset
 * the one and put back the other. Paths may use either separator, and checks on links use lstat so
 * that a link is not mistaken for its target.
 */
#include "engine/util/Folders.h"

#include "nelvo/product.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace folders_test {

namespace {

using testing_support::EnvGuard;
using testing_support::TempDir;

// Uses lstat, so a symbolic link to a folder does not count as a folder.
bool IsFolder(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Uses lstat, so a link counts as existing even if its target is gone.
bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The mask drops the file type and keeps the mode bits. A missing path also gives 0, which would
// pass a "no access for others" check, so the tests check separately that the folder exists.
mode_t Permissions(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// The stream is a temporary, so the file is written and closed before this returns.
void Touch(const std::string& path) { std::ofstream(path) << "x"; }

// Forgets the folder found before and after a test, so that tests pass in
// any order although the folder is process-wide.
class ScopedAppDataFolder {
public:
    ScopedAppDataFolder() { Vivra::ResetAppDataFolderForTesting(); }
    ~ScopedAppDataFolder() { Vivra::ResetAppDataFolderForTesting(); }
};

// Empty until a sub-folder is set, then found, created and kept.
TEST(AppDataFolder, EmptyUntilSetThenCreatedPrivateAndKept)
{
    TempDir dir;
    EnvGuard env;
    ScopedAppDataFolder reset;
    env.set("XDG_DATA_HOME", dir.path());

    EXPECT_EQ(Vivra::AppDataFolder(), "");
    Vivra::SetAppDataSubfolder("\\Co\\..\\Prod\\");
    EXPECT_EQ(Vivra::AppDataFolder(), "");  // never climbs out of the data folder
    // Resolving the ".." would have led to Prod, so this shows that the path was refused and not
    // tidied up.
    EXPECT_FALSE(Exists(dir / "Prod"));

    Vivra::SetAppDataSubfolder("\\Co\\Prod\\");
    std::string expected = dir.path() + "/Co/Prod/";
    EXPECT_EQ(Vivra::AppDataFolder(), expected);
    EXPECT_TRUE(IsFolder(expected));
    // 0077 selects the group and other bits, so 0 means that just the owner has access. The parent
    // created on the way must be as private as the last folder.
    EXPECT_EQ(Permissions(expected) & 0077, 0u);
    EXPECT_EQ(Permissions(dir / "Co") & 0077, 0u);

    // Found once, it stays.
    Vivra::SetAppDataSubfolder("\\Other\\");
    // Both inputs of the lookup have changed by now, yet the first answer must come back.
    env.set("XDG_DATA_HOME", dir / "elsewhere");
    EXPECT_EQ(Vivra::AppDataFolder(), expected);
}

// The engine's folder and the foundation's product folder are one rule over
// one pair of names: the game's sub-folder, however it is spelt, names the
// product folder, and the application's writable folder is built the same
// way.
TEST(AppDataFolder, NamesTheProductFolderOfTheFoundation)
{
    TempDir dir;
    EnvGuard env;
    env.set("XDG_DATA_HOME", dir.path());
    const std::string product = dir.path() + "/Varnholt/Brannoc";
    EXPECT_EQ(nelvo::product_folder_part(), "Varnholt/Brannoc");
    EXPECT_EQ(nelvo::product_data_folder(), product);
    // An empty first name drops out together with its separator, leaving "Solo" directly under the
    // data folder.
    EXPECT_EQ(nelvo::user_data_folder(nelvo::product_folder_part("", "Solo")), dir.path() + "/Solo");
    EXPECT_EQ(nelvo::user_data_folder("a/../b"), "");

    for (const char* spelling : {"\\Varnholt\\Brannoc\\", "/Varnholt/Brannoc", "Varnholt//Brannoc/"}) {
        SCOPED_TRACE(spelling);
        // Must be inside the loop: the folder found for the first spelling would otherwise be
        // returned for the other two, and they would go untested.
        ScopedAppDataFolder reset;
        Vivra::SetAppDataSubfolder(spelling);
        EXPECT_EQ(Vivra::AppDataFolder(), product + "/");
    }
}

// The loading thread asks for the folder while the main thread sets it up: no
// caller ever sees a half-made text (ThreadSanitizer run).
TEST(AppDataFolderThreads, ReadersAndWritersShareTheStateSafely)
{
    TempDir dir;
    EnvGuard env;
    ScopedAppDataFolder reset;
    env.set("XDG_DATA_HOME", dir.path());
    // Taken before the threads start, because a reader may see this value before the first
    // SetWritableFolder call.
    const std::string previousWritable = Vivra::WritableFolder();
    const std::string expected = dir.path() + "/Co/Prod/";
    // One list for each reader, so the folder functions are the only shared state being exercised.
    std::vector<std::string> seen[2];
    std::thread readers[2];
    for (int t = 0; t < 2; ++t)
        readers[t] = std::thread([&seen, t] {
            for (int i = 0; i < 200; ++i) {
                seen[t].push_back(Vivra::AppDataFolder());
                seen[t].push_back(Vivra::WritableFolder());
            }
        });
    for (int i = 0; i < 200; ++i) {
        Vivra::SetAppDataSubfolder("\\Co\\Prod\\");
        // Switches between two values so that a torn read would show up as a text outside the
        // accepted set. The last round, i = 199, leaves "out" set.
        Vivra::SetWritableFolder(i % 2 ? "out" : "");
    }
    // The lists may be read only after both readers have finished.
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(Vivra::AppDataFolder(), expected);
    for (const auto& texts : seen)
        for (const std::string& text : texts)
            EXPECT_TRUE(text.empty() || text == expected || text == "out/" || text == previousWritable) << text;
    Vivra::SetWritableFolder(previousWritable);
}

TEST(WritableFolder, SetPathsEndInASeparator)
{
    // Process-wide: an application started by an earlier test sets it.
    const std::string previous = Vivra::WritableFolder();
    Vivra::SetWritableFolder("out/x");
    EXPECT_EQ(Vivra::WritableFolder(), "out/x/");
    // A backslash already counts as a separator, so no slash is added.
    Vivra::SetWritableFolder("C:\\x\\");
    EXPECT_EQ(Vivra::WritableFolder(), "C:\\x\\");
    // Empty must stay empty, since adding a separator would turn it into "/", the file system's
    // root.
    Vivra::SetWritableFolder("");
    EXPECT_EQ(Vivra::WritableFolder(), "");
    Vivra::SetWritableFolder(previous);
}

TEST(MakeFolders, BothSeparatorsAndPrivateMode)
{
    TempDir dir;
    // A backslash is an ordinary file name character on POSIX systems, so without conversion this
    // would create one folder named "a\b".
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
    // If the deletion followed this link, it would remove keep.txt outside the tree. Only the link
    // itself may go.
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

    // An empty name and names made only of separators are refused, so a path that was never filled
    // in cannot delete from the root.
    EXPECT_FALSE(Vivra::DeleteTree(""));
    EXPECT_FALSE(Vivra::DeleteTree("/"));
    EXPECT_FALSE(Vivra::DeleteTree("//"));
    EXPECT_FALSE(Vivra::DeleteTree(link));
    // A trailing slash makes the system resolve the link to its target, so the separator has to
    // come off before the link check.
    EXPECT_FALSE(Vivra::DeleteTree(link + "/"));
    // A missing folder is reported as a failure, not as already deleted.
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
    // Differs from the modification time, so returning the access time by mistake would fail the
    // test.
    times.actime = 1000000000;
    times.modtime = 1234567890;
    ASSERT_EQ(utime(file.c_str(), &times), 0);
    EXPECT_EQ(Vivra::GetFileWriteTime(file), 1234567890u);
    // 0 stands for failure, so a missing file looks the same as one dated at the very start of
    // 1970.
    EXPECT_EQ(Vivra::GetFileWriteTime(dir / "missing.txt"), 0u);
    EXPECT_EQ(Vivra::GetFileWriteTime(""), 0u);
}

} // namespace

} // namespace folders_test
