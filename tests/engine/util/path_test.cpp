/*
 * Checks how paths are joined and split under Windows rules. The tests create no files, so the
 * results have to come from the text alone. Both separators are recognised on input. CombinePath
 * writes backslashes throughout if either part contains one, while the splitting functions leave
 * separators as they were spelt.
 */
#include "engine/util/PathUtil.h"

#include <gtest/gtest.h>

namespace path_test {

namespace {

TEST(CombinePath, WindowsRules)
{
    struct Case {
        const char* relative;
        const char* base;
        const char* expected;
    };
    // A relative part with a drive replaces the base. Otherwise each leading ".." takes one folder
    // off the base: "../../x" on "a/b/c" drops c, then b, and gives "a/x". If the base itself ends
    // in "..", there is no name to drop, so the ".." is appended. "C:" gets no separator, because
    // "C:\a.png" would mean the drive's root instead of its current folder.
    const Case cases[] = {
        {"../img/a.png", "C:\\data\\fonts", "C:\\data\\img\\a.png"},
        {"x.png", "fonts/", "fonts/x.png"},
        {"D:\\x.png", "C:\\data", "D:\\x.png"},
        {"D:\\x.png", "", "D:\\x.png"},
        {"../a.png", "../..", "../../../a.png"},
        {"../a.png", "up/..", "up/../../a.png"},
        {"./sub/a.png", "base", "base/sub/a.png"},
        {"sub//a.png", "base", "base/sub//a.png"},
        {"../a.png", "fonts", "a.png"},
        {"../../x", "a/b/c", "a/x"},
        {"a/b.png", "", "a/b.png"},
        {"img/a.png", "data\\fonts", "data\\fonts\\img\\a.png"},
        {"img\\a.png", "data/fonts/", "data\\fonts\\img\\a.png"},
        {"a.png", "C:", "C:a.png"},
        {"a/b", "C:\\", "C:\\a\\b"},
        // ".." at a root stays there instead of eating the separator
        // ("C:x.png" would be relative to drive C's current folder).
        {"../x.png", "C:\\", "C:\\x.png"},
        {"../../x.png", "C:\\data", "C:\\x.png"},
        {"../x", "/", "/x"},
        {"../../../a", "/a/b", "/a"},
        {"../../a", "\\\\", "\\\\a"},
        {"../y/x", "C:\\data\\img", "C:\\data\\y\\x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.relative) + " on " + c.base);
        EXPECT_EQ(Vivra::CombinePath(c.relative, c.base), c.expected);
    }
}

TEST(PathPieces, NamesAndFolders)
{
    // Whichever separator comes last ends the folder part, so mixed spellings split correctly.
    EXPECT_EQ(Vivra::GetFileNameFromPath("a/b\\c.txt"), "c.txt");
    EXPECT_EQ(Vivra::GetFileNameFromPath("a\\b/c.txt"), "c.txt");
    EXPECT_EQ(Vivra::GetFileNameFromPath("plain"), "plain");
    EXPECT_EQ(Vivra::GetFileNameFromPath("dir/"), "");

    // Only the text after the last dot is the extension.
    EXPECT_EQ(Vivra::PathFilePart("dir\\file.name.ext", true), "file.name");
    EXPECT_EQ(Vivra::PathFilePart("dir\\file.name.ext", false), "file.name.ext");
    // The dot belongs to the folder name, so the search for an extension must not go back past the
    // separator.
    EXPECT_EQ(Vivra::PathFilePart("d.x/file", true), "file");
    EXPECT_EQ(Vivra::PathFilePart("noext", true), "noext");

    EXPECT_EQ(Vivra::PathFolderPart("file.txt", true), "");
    EXPECT_EQ(Vivra::PathFolderPart("file.txt", false), "");
    EXPECT_EQ(Vivra::PathFolderPart("a/b\\c.txt", false), "a/b");
    // The flag keeps the separator before the file name, in its own spelling.
    EXPECT_EQ(Vivra::PathFolderPart("a/b\\c.txt", true), "a/b\\");
}

TEST(PathPieces, TrailingSeparators)
{
    EXPECT_EQ(Vivra::RemoveTrailingSlash("a/b/"), "a/b");
    EXPECT_EQ(Vivra::RemoveTrailingSlash("a\\b\\"), "a\\b");
    // Takes off one separator at most, so a doubled one leaves one behind.
    EXPECT_EQ(Vivra::RemoveTrailingSlash("a/b//"), "a/b/");
    EXPECT_EQ(Vivra::RemoveTrailingSlash("a/b"), "a/b");
    EXPECT_EQ(Vivra::RemoveTrailingSlash(""), "");

    EXPECT_EQ(Vivra::AddTrailingSlash("a", true), "a\\");
    EXPECT_EQ(Vivra::AddTrailingSlash("a", false), "a/");
    // The flag only picks the separator to add. One of either kind that is already there is kept.
    EXPECT_EQ(Vivra::AddTrailingSlash("a/", true), "a/");
    EXPECT_EQ(Vivra::AddTrailingSlash("a\\", false), "a\\");
    // Empty stays empty, because a lone separator would name the root.
    EXPECT_EQ(Vivra::AddTrailingSlash("", true), "");
}

} // namespace

} // namespace path_test
