#include "gui/user_folder_check.h"

#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace user_folder_check_test {

namespace {

using nelvo::brannoc::gui::report_user_folder;

TEST(UserFolderCheck, AFolderThatKeepsNothingIsSaidOnce)
{
    testing_support::TempDir dir;
    testing_support::TempDir logs;
    testing_support::LogCapture log(logs / "log.txt");

    EXPECT_EQ(report_user_folder(dir.path() + "/"), "");
    EXPECT_EQ(log.text(), "");

    // No per-user folder: nothing is kept, and the message says which
    // folder could not be made and why.
    std::ofstream(dir / "file") << "x";
    const struct {
        std::string wanted;
        std::string expected;
    } missing[] = {
        {"", "There is no per-user data folder (neither XDG_DATA_HOME nor the home folder is known): the "
             "players' records are not saved"},
        {dir / "file/Varnholt/Brannoc/demo", "The per-user data folder '" + dir.path() +
                                                 "/file/Varnholt/Brannoc/demo' cannot be made ('" + dir.path() +
                                                 "/file' is not a folder): the players' records are not saved"},
    };
    for (const auto& c : missing) {
        const std::string said = report_user_folder("", c.wanted);
        EXPECT_EQ(said, c.expected);
        EXPECT_EQ(log.count("[] warning: " + c.expected + "\n"), 1u) << log.text();
    }

    // A folder the records cannot be written to (the superuser writes
    // anywhere, so only an ordinary user sees it).
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as the superuser";
    std::filesystem::create_directories(dir / "saves");
    ASSERT_EQ(::chmod((dir / "saves").c_str(), 0500), 0);
    const std::string read_only = report_user_folder(dir.path() + "/");
    ::chmod((dir / "saves").c_str(), 0700);
    EXPECT_EQ(read_only, "The per-user data folder '" + dir.path() +
                             "/saves' cannot be written (Permission denied): the players' records are not saved");
    EXPECT_EQ(log.count(read_only + "\n"), 1u) << log.text();

    // A parent that the user may not write in keeps the folder from being made.
    ASSERT_EQ(::chmod((dir / "saves").c_str(), 0500), 0);
    const std::string not_made = report_user_folder("", dir / "saves/Varnholt/Brannoc");
    ::chmod((dir / "saves").c_str(), 0700);
    EXPECT_EQ(not_made, "The per-user data folder '" + dir.path() +
                            "/saves/Varnholt/Brannoc' cannot be made (Permission denied): the players' records "
                            "are not saved");
}

} // namespace

} // namespace user_folder_check_test
