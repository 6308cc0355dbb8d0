/*
 * Checks the path helpers: splitting and joining texts, buffers of fixed capacity, the rules for
 * names taken from data, lookups that ignore case, and the system's folders. The lookup tests make
 * real files in temporary folders and compare each answer with the spelling on disk. Some of them
 * first wait until folder listings are old enough to be reused, so that a stale or mixed-up
 * listing would show as a wrong answer.
 */
#include "nelvo/path.h"

#include "support/env_guard.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace path_test {

namespace {

TEST(SplitPath, Table)
{
    struct Case { const char* path; const char* folder; const char* stem; const char* extension; };
    // The last separator of either kind ends the folder and is dropped, and the last dot after it
    // begins the extension: "a/b\c.tar.gz" gives "a/b", "c.tar" and ".gz". The dot in
    // "data/v1.2/readme" belongs to the folder and does not count. "/abs.txt" loses its root
    // slash, so its folder is empty just like that of a plain name.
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
    // A folder that already ends in a separator gets no second one, and its backslash is kept as
    // it is.
    ASSERT_TRUE(nelvo::make_path(out, "saves\\", "p", ""));
    EXPECT_EQ(out.view(), "saves\\p");
    ASSERT_TRUE(nelvo::make_path(out, "/", "etc", ""));
    EXPECT_EQ(out.view(), "/etc");
}

TEST(MakePath, FailsWithoutCuttingWhenTooLong)
{
    // The stem alone is as long as the capacity, so the folder and extension cannot fit beside it.
    // The buffer starts with a text to show that a failed join leaves it whole.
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
    // A refused append adds nothing, not even the 30 characters that would fit, so the 30 appended
    // next still find their room.
    EXPECT_FALSE(name.append(std::string(31, 'y')));  // 37 > 36
    EXPECT_EQ(name.view(), "abc---");
    EXPECT_TRUE(name.append(std::string(30, 'y')));   // exactly 36
    EXPECT_EQ(name.size(), 36u);
    EXPECT_FALSE(name.append(1, 'z'));

    nelvo::PathBuf path("a/b\\c.d");
    EXPECT_EQ(path.find('/'), 1u);
    // Any character of the set matches and the last match wins: the backslash at 3, not the slash
    // at 1.
    EXPECT_EQ(path.find_last_of("\\/"), 3u);
    EXPECT_EQ(path.find('#'), nelvo::PathBuf::npos);
    // Only the 6 characters after the first are there to remove. That leaves a length of 1, which
    // puts position 5 below past the end.
    path.erase(1, 100);  // bounded by the end
    EXPECT_EQ(path.view(), "a");
    path.erase(5, 1);    // past the end: nothing
    EXPECT_EQ(path.view(), "a");
}

TEST(NormalizePath, AcceptsWindowsSpellings)
{
    // Backslashes become slashes, runs of separators shrink to one and a trailing one is dropped.
    // A lone "/" must stay, or the root would turn into an empty path.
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
    // An empty name and "." do not lead out, so they are contained, but they name no folder of
    // their own and fail as components. A ".." between separators of either kind fails as both,
    // while "..." is an ordinary name. Control characters bar a name only as a component.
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

// Folder listings made for case-insensitive matches are reused while the
// folder is unchanged, but not those of a folder changed within the last few
// milliseconds. Folders aged past that window make the lookups meet reused
// listings.
void let_folder_stamps_age()
{
    // The wait is far longer than the window of a few milliseconds. If it were too short, the
    // tests could pass without ever meeting a reused listing.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

TEST(ResolvePath, AnswersFollowChangesMadeRightAfterALookup)
{
    using testing_support::write_bytes;
    // One lookup, a change on disk, then the same lookup again. A path without a match comes back
    // as it was asked, which is the expected answer before the first change and after the file's
    // removal.
    struct Case {
        const char* label;
        std::vector<const char*> files;  // made in the case's folder "d"
        const char* asked;               // below the case's root
        const char* before;              // the answer before the change
        std::function<void(const std::string& d)> change;
        const char* after;
    };
    const Case cases[] = {
        {"a case variant made after a miss", {"a.txt"}, "d/B.TXT", "d/B.TXT",
         [](const std::string& d) { write_bytes(d + "/b.txt", "b"); }, "d/b.txt"},
        {"the matched entry removed", {"File.txt"}, "d/file.txt", "d/File.txt",
         [](const std::string& d) { std::remove((d + "/File.txt").c_str()); }, "d/file.txt"},
        {"the matched entry renamed to another case", {"File.txt"}, "d/FILE.TXT", "d/File.txt",
         [](const std::string& d) { std::rename((d + "/File.txt").c_str(), (d + "/file.TXT").c_str()); },
         "d/file.TXT"},
        {"the folder removed and made again", {"Name.txt"}, "d/NAME.txt", "d/Name.txt",
         [](const std::string& d) {
             // The new folder has the same path as the old one, so the path alone cannot show that
             // a kept listing is out of date.
             std::filesystem::remove_all(d);
             std::filesystem::create_directory(d);
             write_bytes(d + "/name.TXT", "n");
         },
         "d/name.TXT"},
        {"the folder moved away and another made in its place", {"Name.txt"}, "d/NAME.txt", "d/Name.txt",
         [](const std::string& d) {
             // The old folder lives on under another name, with its entries unchanged, while a
             // different folder answers to its path.
             std::filesystem::rename(d, d + "-old");
             std::filesystem::create_directory(d);
             write_bytes(d + "/nAME.txt", "n");
         },
         "d/nAME.txt"},
    };

    // Each case has its own folder. The changes follow the lookups at once,
    // first while the folders are new, then once they have aged.
    for (bool aged : {false, true}) {
        // The changes alter the files, so each pass builds its own set from the start.
        testing_support::TempDir dir;
        std::vector<std::string> roots;
        for (const Case& c : cases) {
            // The number of roots made so far names the next one, so roots[i] belongs to cases[i].
            const std::string root = dir / std::to_string(roots.size());
            std::filesystem::create_directories(root + "/d");
            for (const char* name : c.files)
                write_bytes(root + "/d/" + name, "x");
            roots.push_back(root);
        }
        // One wait after all the folders are made ages them together.
        if (aged)
            let_folder_stamps_age();

        for (std::size_t i = 0; i < roots.size(); ++i) {
            const Case& c = cases[i];
            const std::string& root = roots[i];
            // This lookup also gives the resolver a listing to keep, which the change then makes
            // stale.
            EXPECT_EQ(nelvo::resolve_path(root + "/" + c.asked), root + "/" + c.before) << c.label;
            c.change(root + "/d");
            EXPECT_EQ(nelvo::resolve_path(root + "/" + c.asked), root + "/" + c.after) << c.label << (aged ? ", aged" : "");
        }
    }
}

// Folders "f<i>" below dir, each holding "Entry<i>.Txt", aged so that their
// listings are kept.
void make_numbered_folders(const testing_support::TempDir& dir, int folders)
{
    for (int i = 0; i < folders; ++i) {
        const std::string folder = dir / ("f" + std::to_string(i));
        std::filesystem::create_directory(folder);
        testing_support::write_bytes(folder + "/Entry" + std::to_string(i) + ".Txt", "x");
    }
    // Making an entry updates its folder's time stamp, so the wait has to follow the last write.
    let_folder_stamps_age();
}

// Many folders in turn, more than are kept listed: each answer is that of its
// own folder, however often the kept listings are replaced.
TEST(ResolvePath, MoreFoldersThanListingsKept)
{
    testing_support::TempDir dir;
    const int folders = 40;
    make_numbered_folders(dir, folders);

    // Later rounds come back to folders whose listings may have been replaced in the meantime.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < folders; ++i) {
            const std::string folder = dir / ("f" + std::to_string(i));
            const std::string number = std::to_string(i);
            EXPECT_EQ(nelvo::resolve_path(folder + "/ENTRY" + number + ".TXT"), folder + "/Entry" + number + ".Txt");
            // Another folder's entry is no match here.
            const std::string other = std::to_string((i + 1) % folders);
            // The neighbour's number wraps round, so folder 39 is asked for entry 0. With no match
            // the path must come back as asked; a listing taken from the neighbour would answer
            // "Entry0.Txt" instead.
            EXPECT_EQ(nelvo::resolve_path(folder + "/entry" + other + ".txt"), folder + "/entry" + other + ".txt");
        }
    }
}

// The game's loading thread resolves paths while the main thread does.
TEST(ResolvePathThreads, LookupsFromSeveralThreadsGetTheirOwnFoldersAnswers)
{
    testing_support::TempDir dir;
    const int folders = 24;
    make_numbered_folders(dir, folders);

    // One counter for each thread, so that mismatches are counted without a lock and compared
    // after the joins.
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int n = 0; n < 200; ++n) {
                // 7 shares no factor with 24, so each thread visits all 24 folders before it
                // repeats one. The offsets 0, 5, 10 and 15 keep the threads in different folders
                // at the same n.
                const int i = (n * 7 + t * 5) % folders;
                const std::string folder = dir / ("f" + std::to_string(i));
                if (nelvo::resolve_path(folder + "/entry" + std::to_string(i) + ".TXT") !=
                    folder + "/Entry" + std::to_string(i) + ".Txt")
                    ++wrong[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(Folders, ModuleFileNameIsThisTestProgram)
{
    nelvo::PathBuf exe;
    ASSERT_GT(nelvo::module_file_name(exe), 0u);
    EXPECT_EQ(exe[0], '/');
    // The expected stem is the test executable's own name, so renaming the program means changing
    // this text.
    EXPECT_EQ(nelvo::split_path(exe.view()).stem, "nelvo_tests");
}

TEST(Folders, CurrentAndTempAreAbsolute)
{
    nelvo::PathBuf dir;
    ASSERT_GT(nelvo::current_dir(dir), 0u);
    EXPECT_EQ(dir[0], '/');
    ASSERT_GT(nelvo::temp_dir(dir), 0u);
    // The temporary folder ends in a slash, so a file name can follow directly; the data folder
    // below comes without one.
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

    // A value set in the environment of the test run would otherwise take the place of the default
    // below HOME.
    env.unset("XDG_CONFIG_HOME");
    EXPECT_EQ(nelvo::xdg_config_home(), "/home/tester/.config");
    EXPECT_EQ(nelvo::special_folder(12345), "");
}

} // namespace

} // namespace path_test
