#include "gui/user_folder_check.h"

#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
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

    // No per-user folder: the records go below the current folder.
    const std::string none = report_user_folder("");
    EXPECT_EQ(none, "There is no per-user data folder: the players' records are written below '" +
                        std::filesystem::current_path().string() + "'");
    EXPECT_EQ(log.text(), "[] warning: " + none + "\n");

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
}

} // namespace

} // namespace user_folder_check_test
