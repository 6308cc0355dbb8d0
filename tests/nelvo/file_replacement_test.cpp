#include "nelvo/file_replacement.h"

#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

namespace file_replacement_test {

namespace {

using testing_support::folder_entries;
using testing_support::path_exists;
using testing_support::read_bytes;
using testing_support::TempDir;
using testing_support::write_bytes;

mode_t permissions(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

TEST(FileReplacement, NewFileIsPrivateAndAnOldOneKeepsItsPermissions)
{
    TempDir dir;
    ASSERT_TRUE(nelvo::write_file_replacing(dir / "new.dat", "first"));
    EXPECT_EQ(read_bytes(dir / "new.dat"), "first");
    EXPECT_EQ(permissions(dir / "new.dat"), 0600u);

    write_bytes(dir / "shared.dat", "a much longer old text");
    ASSERT_EQ(chmod((dir / "shared.dat").c_str(), 0644), 0);
    ASSERT_TRUE(nelvo::write_file_replacing(dir / "shared.dat", "new"));
    EXPECT_EQ(read_bytes(dir / "shared.dat"), "new");
    EXPECT_EQ(permissions(dir / "shared.dat"), 0644u);
    EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"new.dat", "shared.dat"}));
}

TEST(FileReplacement, TheOldFileStaysUntilTheCommit)
{
    TempDir dir;
    write_bytes(dir / "save.dat", "old");
    {
        nelvo::FileReplacement next;
        ASSERT_TRUE(next.begin(dir / "save.dat"));
        EXPECT_FALSE(next.begin(dir / "other.dat"));  // one at a time
        ASSERT_TRUE(next.write("new"));
        EXPECT_EQ(read_bytes(dir / "save.dat"), "old");
        EXPECT_EQ(folder_entries(dir.path()).size(), 2u);
        // Destroyed without a commit, as when an exception leaves the writer.
    }
    EXPECT_EQ(read_bytes(dir / "save.dat"), "old");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"save.dat"});

    nelvo::FileReplacement next;
    ASSERT_TRUE(next.begin(dir / "save.dat"));
    ASSERT_TRUE(next.write("new"));
    ASSERT_TRUE(next.commit());
    EXPECT_FALSE(next.pending());
    EXPECT_EQ(read_bytes(dir / "save.dat"), "new");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"save.dat"});
}

TEST(FileReplacement, FailuresLeaveTheOldFileAndNoTemporary)
{
    TempDir dir;
    // No folder to write in.
    EXPECT_FALSE(nelvo::write_file_replacing(dir / "missing/save.dat", "x"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(nelvo::write_file_replacing("", "x"));

    // A folder where the file should go: the rename fails.
    ASSERT_EQ(mkdir((dir / "taken").c_str(), 0700), 0);
    write_bytes(dir / "taken/inside.txt", "kept");
    EXPECT_FALSE(nelvo::write_file_replacing(dir / "taken", "x"));
    EXPECT_NE(errno, 0);
    EXPECT_EQ(read_bytes(dir / "taken/inside.txt"), "kept");

    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"taken"});
    EXPECT_FALSE(path_exists(dir / "missing"));
}

} // namespace

} // namespace file_replacement_test
