/*
 * Pins how File opens, reads, writes, seeks and logs, how PathBuf appends a counter, and how a
 * place for a file is found. Two layers do the finding: locate_and_open walks through candidate
 * folders and hands each to an opener, and open_in_folder settles the name inside one folder, by
 * keeping a previous version or moving on to numbered names. The locator tests pass in an opener
 * that records the folders and opens nothing. Tests of log text depend on the level limits that
 * LogSettings::find reaches by name.
 */
#include "nelvo/file.h"

#include "nelvo/log.h"
#include "nelvo/path.h"

#include "support/env_guard.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace file_test {

namespace {

using namespace nelvo;
using testing_support::LogCapture;
using testing_support::path_exists;
using testing_support::read_bytes;
using testing_support::TempDir;
using testing_support::write_bytes;

// One supported mode and what it must do to a missing file and to one that holds "hello".
struct ModeCase {
    int mode;
    bool reads;
    bool writes;
    bool creates;
    bool truncates;
    bool starts_at_end;
    const char* after_write;  // the file after writing "X" at the start position
};

TEST(File, OpenModesGiveTheirAccessCreationAndPosition)
{
    const ModeCase cases[] = {
        {mode_in, true, false, false, false, false, "hello"},
        {mode_out, false, true, true, false, false, "Xello"},
        {mode_out | mode_append, false, true, true, false, false, "helloX"},
        {mode_in | mode_out, true, true, true, false, false, "Xello"},
        {mode_out | mode_truncate, false, true, true, true, false, "X"},
        {mode_in | mode_out | mode_truncate, true, true, true, true, false, "X"},
        {mode_out | mode_at_end | mode_binary, false, true, true, false, true, "helloX"},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        TempDir dir;

        File missing;
        // Creation is tested on a name of its own, so the file with known content below is not
        // affected.
        EXPECT_EQ(missing.open((dir / "missing").c_str(), c.mode), c.creates);
        EXPECT_EQ(path_exists(dir / "missing"), c.creates);

        std::string path = dir / "file";
        write_bytes(path, "hello");
        File file;
        ASSERT_TRUE(file.open(path.c_str(), c.mode));
        EXPECT_EQ(file.mode(), c.mode);
        EXPECT_EQ(file.size(), c.truncates ? 0u : 5u);
        // Moving by zero from the current position reports that position without changing it.
        EXPECT_EQ(file.seek(0, seek_current), c.starts_at_end ? 5 : 0);

        char byte = 0;
        EXPECT_EQ(file.read(&byte, 1), c.reads && !c.truncates ? 1u : 0u);
        // The read may have advanced by one byte, which would turn "Xello" into "hXllo". Under
        // mode_append the seek to 0 has no effect on the write: the X still lands at the end.
        file.seek(c.starts_at_end ? 5 : 0, seek_begin);
        EXPECT_EQ(file.write("X", 1), c.writes ? 1u : 0u);
        EXPECT_TRUE(file.close());
        EXPECT_EQ(read_bytes(path), c.after_write);
    }
}

TEST(File, UnsupportedModeFailsWithoutARecord)
{
    TempDir dir;
    LogCapture log(dir / "log.txt");
    std::string path = dir / "file";
    write_bytes(path, "hello");
    // Append and truncate need mode_out, append does not go with reading, and append and truncate
    // exclude each other.
    for (int mode : {0, mode_append, mode_truncate, mode_in | mode_append, mode_in | mode_truncate,
                     mode_in | mode_out | mode_append, mode_out | mode_append | mode_truncate}) {
        File file;
        EXPECT_FALSE(file.open(path.c_str(), mode)) << mode;
        EXPECT_FALSE(file.is_open());
    }
    // One refused mode includes mode_out with mode_truncate, so the untouched content shows that
    // the mode is checked before the file is opened.
    EXPECT_EQ(read_bytes(path), "hello");
    EXPECT_EQ(log.text(), "");
}

TEST(File, MissingInputFileLeavesAWarningOfNumberOne)
{
    TempDir dir;
    LogCapture log(dir / "log.txt");
    std::string path = dir / "absent.dat";

    LogSettings::find("nelvo.io")->lower(level_warning, 1);  // numbers 0 and below only
    File quiet;
    EXPECT_FALSE(quiet.open(path.c_str(), mode_in));
    EXPECT_EQ(log.text(), "");

    // Lifts the limit set above, so the same failure that was dropped for its number 1 is now
    // recorded.
    LogCapture::open_all();
    File file;
    EXPECT_FALSE(file.open(path.c_str(), mode_in | mode_binary));
    EXPECT_EQ(log.text(), "[nelvo.io] warning: '" + path + "' open failed: No such file or directory\n");
    char text[256];
    // The file keeps the error of its failed open, so the caller can still ask for the reason
    // afterwards.
    file.error().text(text, sizeof text);
    EXPECT_STREQ(text, "No such file or directory");
}

TEST(File, FailedOutputOpenIsAnErrorAndSuccessIsAnInfoOfNumberFive)
{
    TempDir dir;
    LogCapture log(dir / "log.txt");
    std::string folder_path = dir / "folder";
    mkdir(folder_path.c_str(), 0700);
    File file;
    // A folder can't be opened for writing, which gives the "Is a directory" failure even when the
    // test runs as root.
    EXPECT_FALSE(file.open(folder_path.c_str(), mode_out));

    LogSettings::find("nelvo.io")->lower(level_info, 5);  // info numbers up to 4
    std::string path = dir / "made";
    File quiet;
    // This open also creates the file that the mode_in open further down needs, since mode_in
    // alone creates nothing.
    EXPECT_TRUE(quiet.open(path.c_str(), mode_out));
    // The record of a successful open has number 5, just past the limit, so the log still holds
    // nothing but the earlier error.
    EXPECT_EQ(log.text(), "[nelvo.io] error: '" + folder_path + "' open failed: Is a directory\n");

    LogCapture::open_all();
    File opened;
    EXPECT_TRUE(opened.open(path.c_str(), mode_in));
    // An info record carries no level word after the channel name, unlike "warning:" and "error:".
    EXPECT_EQ(log.text(), "[nelvo.io] error: '" + folder_path + "' open failed: Is a directory\n" +
                              "[nelvo.io] '" + path + "' file opened.\n");
}

TEST(File, SeeksFromEachOrigin)
{
    TempDir dir;
    std::string path = dir / "digits";
    write_bytes(path, "0123456789");
    File file;
    ASSERT_TRUE(file.open(path.c_str(), mode_in | mode_binary));
    EXPECT_EQ(file.seek(3, seek_begin), 3);
    EXPECT_EQ(file.seek(2, seek_current), 5);
    EXPECT_EQ(file.seek(-1, seek_current), 4);
    char byte = 0;
    ASSERT_EQ(file.read(&byte, 1), 1u);
    EXPECT_EQ(byte, '4');
    // The file has 10 bytes, so -4 from the end is 6; the byte read before this had moved the
    // position from 4 to 5.
    EXPECT_EQ(file.seek(-4, seek_end), 6);
    EXPECT_EQ(file.seek(0, seek_end), 10);
    EXPECT_EQ(file.seek(-10, seek_end), 0);
    // One byte before the start is refused with -1, while -10 just above still reaches position 0.
    EXPECT_EQ(file.seek(-11, seek_end), -1);
    EXPECT_EQ(file.seek(-1, seek_begin), -1);
    // Neither 3 nor 0 is an origin, so a zeroed or out-of-range value is refused and not taken for
    // seek_begin.
    EXPECT_EQ(file.seek(0, 3), -1);
    EXPECT_EQ(file.seek(0, 0), -1);
    // The four failed seeks have not moved the position from the 0 that the last good one reached.
    EXPECT_EQ(file.seek(0, seek_current), 0);
}

TEST(File, CloseAttachAndReopen)
{
    TempDir dir;
    std::string path = dir / "file";
    write_bytes(path, "abc");
    File file;
    // Closing reports false when there is nothing to close, both before the first open and after a
    // close.
    EXPECT_FALSE(file.close());
    ASSERT_TRUE(file.open(path.c_str(), mode_in));
    EXPECT_FALSE(file.open(path.c_str(), mode_in));  // already open
    EXPECT_TRUE(file.close());
    EXPECT_FALSE(file.close());

    File owner;
    ASSERT_TRUE(owner.open(path.c_str(), mode_in | mode_binary));
    File borrower;
    EXPECT_FALSE(borrower.attach(-1, mode_in));
    ASSERT_TRUE(borrower.attach(owner.descriptor(), mode_in | mode_binary));
    // A file that already holds a descriptor refuses another one, as open does.
    EXPECT_FALSE(borrower.attach(owner.descriptor(), mode_in));
    EXPECT_TRUE(borrower.close());  // only forgets the descriptor
    char bytes[3];
    // The borrower's close left the descriptor open, and all three bytes are still ahead of the
    // owner.
    EXPECT_EQ(owner.read(bytes, 3), 3u);
}

TEST(File, DataPathsMatchWithoutRegardToCase)
{
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "data").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir / "data/sub").c_str(), 0700), 0);
    write_bytes(dir / "data/sub/file.txt", "found");

    File file;
    // Backslashes count as separators, the doubled one as a single separator, and the folder and
    // file names differ from those on disk in case alone.
    ASSERT_TRUE(file.open((dir.path() + "\\DATA\\\\Sub\\File.TXT").c_str(), mode_in | mode_binary));
    // Zeroed and longer than the five bytes read, so the text is terminated for the comparison.
    char bytes[8] = {};
    EXPECT_EQ(file.read(bytes, sizeof bytes), 5u);
    EXPECT_STREQ(bytes, "found");
    // The path reported is the spelling found on disk, not the one asked for.
    EXPECT_EQ(file.path(), dir / "data/sub/file.txt");

    // A new file keeps the spelling of its own name inside the matched folders.
    File made;
    ASSERT_TRUE(made.open((dir.path() + "/Data/SUB/New.Txt").c_str(), mode_out));
    EXPECT_TRUE(path_exists(dir / "data/sub/New.Txt"));
}

// File content, the size passed to each read and the answers expected. An empty answer means the
// end of the data, and a repeated one checks that the end stays the end.
struct TextCase {
    const char* name;
    std::string bytes;
    std::size_t chunk;
    std::vector<std::string> reads;  // each read's answer, in order
};

TEST(File, TextModeReading)
{
    // The literals are split after \x1a because c and d are hex digits and would extend the
    // escape. With chunk 3, "ab\r\ncd" needs a look past the cr: the pair becomes one newline and
    // the first read still returns three bytes, "ab\n". In "ab\rcd" the byte looked at is c, which
    // must come back at the start of the next read.
    const TextCase cases[] = {
        {"crlf and lone cr", "a\r\nb\rc", 64, {"a\nb\rc", ""}},
        {"ctrl-z ends the data", std::string("ab\x1a" "cd", 5), 64, {"ab", "", ""}},
        {"ctrl-z after a first read", std::string("abc\x1a" "d", 5), 2, {"ab", "c", "", ""}},
        {"crlf split across reads", "ab\r\ncd", 3, {"ab\n", "cd", ""}},
        {"cr at the end of a read", "ab\rcd", 3, {"ab\r", "cd", ""}},
        {"cr at the end of the file", "ab\r", 3, {"ab\r", ""}},
        {"cr before ctrl-z", std::string("a\r\x1a", 3), 2, {"a\r", ""}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir / "text";
        write_bytes(path, c.bytes);
        File file;
        ASSERT_TRUE(file.open(path.c_str(), mode_in));
        for (const std::string& expected : c.reads) {
            std::string buffer(c.chunk, '\0');
            std::size_t got = file.read(buffer.data(), c.chunk);
            // Cut to the returned length, so the unused zeros of the buffer don't count.
            EXPECT_EQ(buffer.substr(0, got), expected);
        }
    }

    TempDir dir;
    std::string path = dir / "binary";
    write_bytes(path, "a\r\nb\x1a");
    File binary;
    ASSERT_TRUE(binary.open(path.c_str(), mode_in | mode_binary));
    char buffer[16];
    // The arguments are evaluated before the constructor copies, so the buffer is already filled
    // when the string is made.
    EXPECT_EQ(std::string(buffer, binary.read(buffer, sizeof buffer)), "a\r\nb\x1a");
}

TEST(File, WritesNeverTranslate)
{
    TempDir dir;
    std::string path = dir / "text";
    File file;
    ASSERT_TRUE(file.open(path.c_str(), mode_out | mode_truncate));  // text mode
    // Holds a crlf, a lone newline and a ctrl-z, the bytes that a text mode could alter or stop
    // at.
    const std::string bytes = "a\r\nb\n\x1a" "c";
    EXPECT_EQ(file.write(bytes.data(), bytes.size()), bytes.size());
    EXPECT_TRUE(file.flush());
    file.close();
    EXPECT_EQ(read_bytes(path), bytes);
}

TEST(PathBuf, AppendCounter)
{
    struct Case {
        unsigned long long value;
        bool zero_fill;
        const char* text;
    };
    // The counter is written in base 36 with the digits 0-9 and a-z, cut to its last six digits;
    // zero_fill pads it to six. 2176782335 is 36 to the sixth minus 1, the largest value that
    // fits. The ull suffix keeps the product above it from overflowing an int.
    const Case cases[] = {
        {0, false, "0"},
        {9, false, "9"},
        {10, false, "a"},
        {35, false, "z"},
        {36, false, "10"},
        {36ull * 36 * 36 * 36 * 36 * 36 + 37, false, "000011"},  // "1000011": the last six
        {2176782335ull, false, "zzzzzz"},
        {0, true, "000000"},
        {1, true, "000001"},
        {36, true, "000010"},
    };
    for (const Case& c : cases) {
        PathBuf path("name_");
        ASSERT_TRUE(path.append_counter(c.value, c.zero_fill));
        EXPECT_EQ(path.str(), std::string("name_") + c.text) << c.value;
    }
}

// ---------------------------------------------------------------------------
// The locator

std::string executable_folder()
{
    PathBuf executable;
    module_file_name(executable);
    std::string text = executable.str();
    // Keeps the trailing slash, as the locator passes this folder: "/a/b/app" gives "/a/b/".
    // Without a slash, npos + 1 wraps to 0 and the result is empty.
    return text.substr(0, text.find_last_of('/') + 1);
}

struct Locator : testing::Test {
    Locator()
    {
        // Puts the user folder inside the temporary one. It has to be set before locate_and_open
        // looks for that folder.
        env.set("XDG_DATA_HOME", home.path());
        user_folder = home.path() + "/Varnholt/Brannoc";
    }

    // An opener that records the folders it is asked for and succeeds in one.
    FolderOpener opener_succeeding_in(std::string folder)
    {
        // The folder is captured by value, since the parameter is gone by the time the opener
        // runs. The fixture is captured by pointer, so the opener must not outlive the test.
        return [this, folder](File&, std::string_view in, std::string_view stem,
                              std::string_view extension, int) {
            tried.emplace_back(in);
            names.push_back(std::string(stem) + std::string(extension));
            // Success is claimed without opening the file, so a test can pass the same File to a
            // second call.
            return std::string(in) == folder;
        };
    }

    TempDir home;
    testing_support::EnvGuard env;
    std::string user_folder;
    std::vector<std::string> tried;
    std::vector<std::string> names;
};

TEST_F(Locator, OutputFallsFromTheExecutableFolderToTheUserFolder)
{
    for (int run = 0; run < 2; ++run) {  // the second time the folder exists already
        tried.clear();
        File file;
        EXPECT_TRUE(locate_and_open(file, "app.log", mode_out | mode_truncate,
                                    opener_succeeding_in(user_folder)));
        // "app.log" has no folder part, so the search starts at the executable folder; it stops at
        // the first success and doesn't reach "./".
        EXPECT_EQ(tried, (std::vector<std::string>{executable_folder(), user_folder})) << run;
    }
    struct stat info;
    ASSERT_EQ(stat(user_folder.c_str(), &info), 0);
    // Nothing in the test makes this folder, so its private mode comes from the locator.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(names.back(), "app.log");
}

TEST_F(Locator, OutputTriesEveryPlaceInOrder)
{
    File file;
    EXPECT_TRUE(locate_and_open(file, "logs/app.log", mode_out, opener_succeeding_in("./")));
    // With a folder part the order is that folder, the executable folder, the user folder with the
    // part appended, the user folder itself and the current one.
    EXPECT_EQ(tried, (std::vector<std::string>{"logs", executable_folder(), user_folder + "/logs",
                                                user_folder, "./"}));
    // Made before the opener was asked, and kept although the opener refused it.
    EXPECT_TRUE(path_exists(user_folder + "/logs"));

    // A folder part that would leave the user folder is not appended there.
    tried.clear();
    EXPECT_FALSE(locate_and_open(file, "../up/app.log", mode_out, opener_succeeding_in("none")));
    EXPECT_EQ(tried, (std::vector<std::string>{"../up", executable_folder(), user_folder, "./"}));
}

TEST_F(Locator, InputLooksOnlyInItsOwnOrTheExecutableFolder)
{
    File file;
    // The opener would accept "./", so the failure shows that input is not looked for there.
    EXPECT_FALSE(locate_and_open(file, "app.log.ini", mode_in, opener_succeeding_in("./")));
    EXPECT_EQ(tried, (std::vector<std::string>{executable_folder()}));

    tried.clear();
    EXPECT_FALSE(locate_and_open(file, "cfg/app.ini", mode_in, opener_succeeding_in("./")));
    EXPECT_EQ(tried, (std::vector<std::string>{"cfg"}));
    EXPECT_FALSE(path_exists(user_folder));
}

TEST_F(Locator, AnOpenFileIsLeftAlone)
{
    std::string path = home / "open";
    File file;
    ASSERT_TRUE(file.open(path.c_str(), mode_out));
    // The opener would accept this folder, so the empty list shows that the call gave up before
    // asking it.
    EXPECT_FALSE(locate_and_open(file, "app.log", mode_out, opener_succeeding_in(user_folder)));
    EXPECT_TRUE(tried.empty());
}

TEST(OpenInFolder, TruncatingOpenKeepsThePreviousVersion)
{
    TempDir dir;
    write_bytes(dir / "app.log", "old log");
    // One older version is kept: "old log" takes this name and "older log" is lost.
    write_bytes(dir / "app.prev.log", "older log");
    File file;
    ASSERT_TRUE(open_in_folder(file, dir.path(), "app", ".log", mode_out | mode_truncate));
    EXPECT_EQ(file.path(), dir / "app.log");
    file.write("new", 3);
    file.close();
    EXPECT_EQ(read_bytes(dir / "app.prev.log"), "old log");
    EXPECT_EQ(read_bytes(dir / "app.log"), "new");
}

TEST(OpenInFolder, AppendingOpenKeepsTheFileAndMakesNoPreviousVersion)
{
    TempDir dir;
    write_bytes(dir / "app.log", "old");
    File file;
    ASSERT_TRUE(open_in_folder(file, dir.path(), "app", ".log", mode_out | mode_append));
    file.write("+new", 4);
    file.close();
    EXPECT_EQ(read_bytes(dir / "app.log"), "old+new");
    EXPECT_FALSE(path_exists(dir / "app.prev.log"));

    File both;
    // Writing without mode_truncate makes no previous version either; 7 is the length of
    // "old+new".
    ASSERT_TRUE(open_in_folder(both, dir.path(), "app", ".log", mode_in | mode_out));
    EXPECT_EQ(both.size(), 7u);
    EXPECT_FALSE(path_exists(dir / "app.prev.log"));
}

TEST(OpenInFolder, OccupiedNamesGiveNumberedOnes)
{
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "app.log").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir / "app_1.log").c_str(), 0700), 0);
    File file;
    // The slash at the end of the folder must not be doubled, or the path compared below would
    // differ.
    ASSERT_TRUE(open_in_folder(file, dir.path() + "/", "app", ".log", mode_out | mode_truncate));
    EXPECT_EQ(file.path(), dir / "app_2.log");
    EXPECT_FALSE(path_exists(dir / "app.prev.log"));  // a folder is never renamed

    File input;
    // Input doesn't move on to numbered names, so a missing file simply fails and nothing is
    // created.
    EXPECT_FALSE(open_in_folder(input, dir.path(), "other", ".log", mode_in));
    EXPECT_FALSE(path_exists(dir / "other_1.log"));
}

TEST(OpenInFolder, UniqueNamesGiveUpAfter101Tries)
{
    TempDir dir;
    std::vector<std::string> occupied = {"x.log"};
    PathBuf name;
    // Slot 0 holds the plain name, so each index from here equals its counter: 10 gives "a" and 36
    // gives "10".
    for (unsigned counter = 1; counter <= 101; ++counter) {
        name.assign("x_");
        name.append_counter(counter, false);
        name.append(".log");
        occupied.push_back(name.str());
    }
    for (const std::string& entry : occupied)
        ASSERT_EQ(mkdir((dir / entry).c_str(), 0700), 0);
    EXPECT_EQ(occupied[10], "x_a.log");
    EXPECT_EQ(occupied[36], "x_10.log");

    File file;
    EXPECT_FALSE(open_in_folder(file, dir.path(), "x", ".log", mode_out));
    // 101 is 2 * 36 + 29, and digit 29 is t. Freeing this last name alone shows that the search
    // gets that far before it gives up.
    ASSERT_EQ(rmdir((dir / occupied.back()).c_str()), 0);  // x_2t.log, the 101st name
    EXPECT_TRUE(open_in_folder(file, dir.path(), "x", ".log", mode_out));
    EXPECT_EQ(file.path(), dir / occupied.back());
}

TEST(OpenInFolder, SymbolicLinksAreNeverFollowed)
{
    TempDir dir;
    std::string victim = dir / "victim";
    write_bytes(victim, "precious");

    ASSERT_EQ(symlink(victim.c_str(), (dir / "app.log").c_str()), 0);
    File appended;
    // The link makes the name count as occupied, as a folder would, so the data goes to the first
    // numbered name.
    ASSERT_TRUE(open_in_folder(appended, dir.path(), "app", ".log", mode_out | mode_append));
    EXPECT_EQ(appended.path(), dir / "app_1.log");
    appended.write("x", 1);

    File truncated;
    // Truncating first renames what stands there, so the link moves to app.prev.log and app.log is
    // made anew as a regular file.
    ASSERT_TRUE(open_in_folder(truncated, dir.path(), "app", ".log", mode_out | mode_truncate));
    EXPECT_EQ(truncated.path(), dir / "app.log");
    truncated.write("new", 3);
    truncated.close();

    EXPECT_EQ(read_bytes(victim), "precious");
    struct stat info;
    // stat would follow the moved link and report the victim, a regular file.
    ASSERT_EQ(lstat((dir / "app.prev.log").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));  // the link itself moved
    ASSERT_EQ(lstat((dir / "app.log").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

} // namespace

} // namespace file_test
