/*
 * Replaces whole files in real temporary folders and checks that the target name holds either the
 * old bytes or all the new ones. The new bytes first go to a temporary file beside the target, and
 * a commit renames it into place. Some tests use the one-shot write or copy helper, others drive a
 * FileReplacement through begin, write and commit, or drop it halfway. Folder listings reveal any
 * temporary left behind. The last tests cover the sweep for such leftovers, which goes by the
 * shape of the name and by a cutoff time.
 */
#include "nelvo/file_replacement.h"

#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A failed stat gives 0, which matches neither 0600 nor 0644, so a missing file fails the
// comparisons below.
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

    // Longer than the replacement on purpose: writing in place without truncating would leave
    // "newuch longer old text".
    write_bytes(dir / "shared.dat", "a much longer old text");
    // chmod ignores the umask, so the old mode is exactly 0644 and differs from the 0600 of a new
    // file.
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
        // The refused begin must also leave the first replacement usable, since the write below
        // still goes to it.
        EXPECT_FALSE(next.begin(dir / "other.dat"));  // one at a time
        ASSERT_TRUE(next.write("new"));
        EXPECT_EQ(read_bytes(dir / "save.dat"), "old");
        // The two entries are save.dat and the temporary file beside it.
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
    // ENOENT has to survive whatever cleanup the helper does before it returns, because errno is
    // read only here.
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(nelvo::write_file_replacing("", "x"));

    // A folder where the file should go: the rename fails.
    ASSERT_EQ(mkdir((dir / "taken").c_str(), 0700), 0);
    write_bytes(dir / "taken/inside.txt", "kept");
    EXPECT_FALSE(nelvo::write_file_replacing(dir / "taken", "x"));
    EXPECT_NE(errno, 0);
    EXPECT_EQ(read_bytes(dir / "taken/inside.txt"), "kept");

    // The temporary for "taken" would have stood beside it, so a single entry shows that it was
    // removed after the failed rename.
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"taken"});
    EXPECT_FALSE(path_exists(dir / "missing"));
}

TEST(FileReplacement, ACopyReplacesAnOlderOneAndLeavesItsSourceAlone)
{
    TempDir dir;
    // Longer than one read of the copy.
    std::string bytes;
    // 7 shares no factor with 256, so the low byte takes all 256 values before it repeats, zeros
    // and newlines included; i = 37 gives 259, stored as 3.
    for (int i = 0; i < 150000; ++i)
        bytes += static_cast<char>(i * 7);
    write_bytes(dir / "save.dat", bytes);
    write_bytes(dir / "save.dat.damaged", "an older copy");
    ASSERT_TRUE(nelvo::copy_file_replacing(dir / "save.dat", dir / "save.dat.damaged"));
    EXPECT_EQ(read_bytes(dir / "save.dat.damaged"), bytes);
    EXPECT_EQ(read_bytes(dir / "save.dat"), bytes);

    // Nothing to copy: the old copy stays, and nothing is left beside it.
    EXPECT_FALSE(nelvo::copy_file_replacing(dir / "absent.dat", dir / "save.dat.damaged"));
    // The target exists here, so ENOENT can only come from the absent source.
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(read_bytes(dir / "save.dat.damaged"), bytes);
    EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"save.dat", "save.dat.damaged"}));
}

TEST(FileReplacement, TemporaryNamesAreTheWritersOwn)
{
    // The rows pin one rule: at least one character, then ".tmp-" in lower case, then exactly six
    // letters or digits that end the name.
    const struct {
        const char* name;
        bool temporary;
    } cases[] = {
        {"profiles.dat.tmp-a1b2c3", true},
        {"registry.txt.tmp-Q9zX0y", true},
        {"x.tmp-abcdef", true},
        {".tmp-abcdef", false},        // no target name
        {"save.tmp-abcde", false},     // five characters
        {"save.tmp-abcdefg", false},   // seven
        {"save.tmp-abc_de", false},
        {"save.tmp-abcdef.wav", false},
        {"save.TMP-abcdef", false},
        {"profiles.dat", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nelvo::is_temporary_file_name(c.name), c.temporary) << c.name;
}

// Sets a file's (or a link's own) change time seconds from now.
void age(const std::string& path, int seconds)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The first entry is the access time and the second the modification time, so seconds = -60
    // dates the last change one minute back.
    const timespec times[2] = {now, {now.tv_sec + seconds, now.tv_nsec}};
    // The no-follow flag dates a link itself and not its target. A failed ASSERT returns from this
    // helper only; the calling test goes on.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST(FileReplacement, StaleTemporaryFilesGoAndEverythingElseStays)
{
    TempDir dir;
    TempDir outside;
    ASSERT_EQ(mkdir((dir / "saves").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir / "saves/autosave").c_str(), 0700), 0);
    // "folder" has six letters, so this name passes as a temporary one; being a folder is what
    // must save it.
    ASSERT_EQ(mkdir((dir / "old.tmp-folder").c_str(), 0700), 0);
    const std::vector<std::string> stale = {"config_user.cfg.xml.tmp-abc123", "saves/profiles.dat.tmp-x1y2z3",
                                            "saves/autosave/level3.tmp-QQQQQQ"};
    const std::vector<std::string> kept = {"saves/profiles.dat", "saves/stats.dat.tmp-x", "notes.tmp-abc123.txt"};
    for (const std::string& name : stale)
        write_bytes(dir / name, "half");
    for (const std::string& name : kept)
        write_bytes(dir / name, "whole");
    write_bytes(dir / "saves/results.bin.tmp-newer1", "being written now");
    write_bytes(outside / "elsewhere.dat.tmp-abc123", "not ours");
    ASSERT_EQ(symlink(outside.path().c_str(), (dir / "link").c_str()), 0);
    ASSERT_EQ(symlink((outside / "elsewhere.dat.tmp-abc123").c_str(), (dir / "linked.dat.tmp-abc123").c_str()), 0);
    // Ages are set after all the writing, because a later write would bring the modification time
    // back to now.
    for (const std::string& name : stale)
        age(dir / name, -60);
    for (const std::string& name : kept)
        age(dir / name, -60);
    age(dir / "old.tmp-folder", -60);
    // Old enough and rightly named, so this file survives only if the sweep does not follow the
    // links that lead to it.
    age(outside / "elsewhere.dat.tmp-abc123", -60);
    age(dir / "linked.dat.tmp-abc123", -60);

    timespec cutoff{};
    clock_gettime(CLOCK_REALTIME, &cutoff);
    // With the cutoff 30 seconds back, files aged 60 seconds are stale and the one aged 10 seconds
    // is still in use.
    cutoff.tv_sec -= 30;
    age(dir / "saves/results.bin.tmp-newer1", -10);

    EXPECT_EQ(nelvo::remove_stale_temporary_files(dir.path(), cutoff), stale.size());
    for (const std::string& name : stale)
        EXPECT_FALSE(path_exists(dir / name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(path_exists(dir / name)) << name;
    EXPECT_TRUE(path_exists(dir / "saves/results.bin.tmp-newer1"));
    EXPECT_TRUE(path_exists(dir / "old.tmp-folder"));
    EXPECT_TRUE(path_exists(outside / "elsewhere.dat.tmp-abc123"));
    struct stat info;
    // lstat looks at the link itself, whatever became of its target.
    EXPECT_EQ(lstat((dir / "linked.dat.tmp-abc123").c_str(), &info), 0);

    EXPECT_EQ(nelvo::remove_stale_temporary_files(dir / "absent", cutoff), 0u);
    EXPECT_EQ(nelvo::remove_stale_temporary_files("", cutoff), 0u);
}

TEST(FileReplacement, ThisProcessesTemporaryFilesAreNeverStale)
{
    TempDir dir;
    nelvo::FileReplacement pending;
    ASSERT_TRUE(pending.begin(dir / "save.dat"));
    // begin has already created the temporary, so its time is not before the start of the process,
    // which serves as the cutoff.
    EXPECT_EQ(nelvo::remove_stale_temporary_files(dir.path(), nelvo::process_start_time()), 0u);
    EXPECT_TRUE(path_exists(pending.temporary_path()));
}

} // namespace

} // namespace file_replacement_test
