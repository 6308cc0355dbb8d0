/*
 * Runs the folder, file and wildcard functions on small layouts in a temporary folder and then
 * looks at the disk. The helpers create files, collect listed names and probe paths. The probes
 * use lstat, so a symbolic link counts as itself and not as its target, which the tests with links
 * rely on. Relative paths go through a fixture that changes the current folder of the whole
 * process and changes it back afterwards.
 */
#include "nelvo/folders.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <set>
#include <string>

namespace folders_test {

namespace {

using testing_support::TempDir;

// A link to a folder gives false here.
bool is_folder(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A link whose target is gone still counts as existing.
bool exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The temporary stream closes at the end of the statement, so the text is on disk when this
// returns. An existing file is overwritten, and a failed open goes unnoticed.
void touch(const std::string& path, const char* text = "x")
{
    std::ofstream(path) << text;
}

// The set makes the order of the listing irrelevant, but it would also hide a name listed twice.
std::set<std::string> names_of(nelvo::Directory& listing)
{
    std::set<std::string> names;
    for (const auto& entry : listing)
        names.insert(entry.name());
    return names;
}

// Runs in a fresh current folder so that relative paths land in the temp folder.
class InFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old folder has to be read before chdir, since TearDown needs it to go back.
        char buffer[4096];
        ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
        m_old = buffer;
        ASSERT_EQ(chdir(m_dir.path().c_str()), 0);
    }
    // The members are destroyed after TearDown, so the process has left m_dir before its
    // destructor runs.
    void TearDown() override { ASSERT_EQ(chdir(m_old.c_str()), 0); }

    TempDir m_dir;
    std::string m_old;
};

TEST_F(InFolder, CreateDirectoriesMakesFoldersButNotTheFile)
{
    // The last part of the path is taken as a file name, so it is not created.
    ASSERT_TRUE(nelvo::create_directories("t/a/b/f.txt"));
    EXPECT_TRUE(is_folder("t/a"));
    EXPECT_TRUE(is_folder("t/a/b"));
    EXPECT_FALSE(exists("t/a/b/f.txt"));

    ASSERT_TRUE(nelvo::create_directories("first\\second\\file.dat"));
    EXPECT_TRUE(is_folder("first/second"));
    EXPECT_FALSE(exists("first/second/file.dat"));
    // Already there: still true.
    EXPECT_TRUE(nelvo::create_directories("t/a/b/f.txt"));
}

TEST(CreateDirectories, AbsolutePathStaysAbsolute)
{
    TempDir dir;
    // The doubled slash counts as one, so y ends up directly inside x.
    std::string deep = dir / "x//y/z/file.bin";
    ASSERT_TRUE(nelvo::create_directories(deep));
    EXPECT_TRUE(is_folder(dir / "x/y/z"));
    EXPECT_FALSE(exists(dir / "x/y/z/file.bin"));
}

TEST(CreateDirectories, FailsWhenAFileBlocksTheWayOrThePathIsTooLong)
{
    TempDir dir;
    touch(dir / "blocker");
    EXPECT_FALSE(nelvo::create_directories(dir / "blocker/sub/f.txt"));
    // The first name alone has PATH_MAX characters, so the whole path is over the limit whatever
    // the temporary folder is called.
    EXPECT_FALSE(nelvo::create_directories(dir / (std::string(PATH_MAX, 'a') + "/f")));
}

TEST(RemoveFolderTree, RemovesReadOnlyFilesAndNeverFollowsLinks)
{
    TempDir dir;
    std::string outside = dir / "outside";
    std::string tree = dir / "tree";
    ASSERT_TRUE(nelvo::create_directories(outside + "/keep.txt"));
    touch(outside + "/keep.txt");
    ASSERT_TRUE(nelvo::create_directories(tree + "/sub/deeper/x"));
    touch(tree + "/sub/locked.txt");
    // Deleting a file takes write permission on its folder, not on the file, so mode 0444 must not
    // stop the removal.
    ASSERT_EQ(chmod((tree + "/sub/locked.txt").c_str(), 0444), 0);
    touch(tree + "/sub/deeper/plain.txt");
    ASSERT_EQ(symlink(outside.c_str(), (tree + "/link_to_outside").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/keep.txt").c_str(), (tree + "/sub/file_link").c_str()), 0);

    EXPECT_TRUE(nelvo::remove_folder_tree(tree + "/"));
    EXPECT_FALSE(exists(tree));
    // Both links in the tree lead here, so the surviving file shows that the links were removed
    // and not their targets.
    EXPECT_TRUE(exists(outside + "/keep.txt"));
}

TEST(RemoveFolderTree, RefusesEmptyRootLinksAndMissingFolders)
{
    TempDir dir;
    EXPECT_FALSE(nelvo::remove_folder_tree(""));
    EXPECT_FALSE(nelvo::remove_folder_tree("/"));
    // A lone backslash is read as a separator, which makes it the root too.
    EXPECT_FALSE(nelvo::remove_folder_tree("\\"));
    EXPECT_FALSE(nelvo::remove_folder_tree(dir / "missing"));

    ASSERT_TRUE(nelvo::create_directories(dir / "real/f"));
    touch(dir / "real/f");
    ASSERT_EQ(symlink((dir / "real").c_str(), (dir / "alias").c_str()), 0);
    // The link itself is refused, although it leads to a real folder that could be removed.
    EXPECT_FALSE(nelvo::remove_folder_tree(dir / "alias"));
    EXPECT_TRUE(exists(dir / "real/f"));
}

TEST(Files, MoveCreatesFoldersAndRefusesToReplace)
{
    TempDir dir;
    touch(dir / "a.txt", "A");
    touch(dir / "b.txt", "B");
    EXPECT_TRUE(nelvo::file_exists(dir / "a.txt"));
    EXPECT_TRUE(nelvo::move_file(dir / "a.txt", dir / "new/place/a.txt"));
    EXPECT_FALSE(nelvo::file_exists(dir / "a.txt"));
    EXPECT_TRUE(nelvo::file_exists(dir / "new/place/a.txt"));

    EXPECT_FALSE(nelvo::move_file(dir / "b.txt", dir / "new/place/a.txt"));
    // The refused move has left b.txt in place, so it can now replace the same target.
    EXPECT_TRUE(nelvo::replace_file(dir / "b.txt", dir / "new/place/a.txt"));
    std::ifstream in(dir / "new/place/a.txt");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "B");

    EXPECT_TRUE(nelvo::delete_file(dir / "new/place/a.txt"));
    EXPECT_FALSE(nelvo::delete_file(dir / "new/place/a.txt"));
    EXPECT_FALSE(nelvo::file_exists(dir / "new/place/a.txt"));
}

TEST(Directory, PatternListsOnlyMatchingFiles)
{
    TempDir dir;
    touch(dir / "one.xml");
    touch(dir / "TWO.XML");
    touch(dir / "three.txt");
    touch(dir / "noext");
    // Makes a folder named sub.xml: it fits the pattern below but must stay out of a listing of
    // files.
    ASSERT_TRUE(nelvo::create_directories(dir / "sub.xml/x"));

    nelvo::Directory xml_files(dir / "*.xml", nelvo::list_files);
    EXPECT_EQ(names_of(xml_files), (std::set<std::string>{"one.xml", "TWO.XML"}));

    nelvo::Directory all_files(dir / "*.*", nelvo::list_files);
    EXPECT_EQ(names_of(all_files), (std::set<std::string>{"one.xml", "TWO.XML", "three.txt", "noext"}));

    nelvo::Directory folders(dir / "*.*", nelvo::list_folders);
    // The entries "." and ".." are listed as folders, so a caller that walks down a tree has to
    // skip them.
    EXPECT_EQ(names_of(folders), (std::set<std::string>{".", "..", "sub.xml"}));

    nelvo::Directory nothing(dir / "*.png", nelvo::list_all);
    // An existing folder without a match is open but empty; a missing one, below, is not open, yet
    // its range can still be walked.
    EXPECT_TRUE(nothing.is_open());
    EXPECT_TRUE(nothing.begin() == nothing.end());

    nelvo::Directory missing(dir / "absent/*.*", nelvo::list_all);
    EXPECT_FALSE(missing.is_open());
    EXPECT_TRUE(missing.begin() == missing.end());
}

TEST(Directory, EntriesCarryFolderPathAndAttributes)
{
    TempDir dir;
    touch(dir / "locked.dat");
    ASSERT_EQ(chmod((dir / "locked.dat").c_str(), 0444), 0);
    touch(dir / ".hidden");

    nelvo::Directory listing(dir / "*.dat", nelvo::list_files);
    auto it = listing.begin();
    ASSERT_TRUE(it != listing.end());
    EXPECT_EQ(it->folder(), dir.path());
    EXPECT_EQ(it->full_path(), dir / "locked.dat");
    // The file is read-only because mode 0444 has no write bit.
    EXPECT_EQ(it->attributes(), unsigned(nelvo::attr_archive | nelvo::attr_read_only));
    ++it;
    EXPECT_TRUE(it == listing.end());

    nelvo::Directory hidden(dir / ".h*", nelvo::list_files);
    ASSERT_TRUE(hidden.begin() != hidden.end());
    // The leading dot is what makes the file hidden.
    EXPECT_EQ(hidden.begin()->attributes(), unsigned(nelvo::attr_archive | nelvo::attr_hidden));
}

TEST(Wildcard, Table)
{
    struct Case { const char* pattern; const char* name; bool match; };
    // A question mark takes exactly one character: in "levl.dat" it uses up the l, and the
    // pattern's own l then meets the dot. Letter case is ignored, "*.*" needs no dot in the name,
    // and a pattern must cover the whole name, so "*.xml" refuses "level.xml.bak".
    const Case cases[] = {
        {"*.*", "noext", true},
        {"*.xml", "level.XML", true},
        {"*.xml", "level.xml.bak", false},
        {"lev?l*.dat", "level12.dat", true},
        {"lev?l*.dat", "levl.dat", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"*", "", true},
        {"", "x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nelvo::wildcard_match(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

} // namespace

} // namespace folders_test
