// The data folder's normal form and the names read from the publisher and
// language files, which become parts of written paths.
#include "gui/data_folder.h"

#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/working_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace data_folder_test {

namespace {

// Checks the normal form of a folder path against a table, then the publisher and language names
// read from small XML files under Data. The names are looked up relative to the working folder, so
// each of those tests writes its files into a temporary folder and makes that the current one. A
// name once read is kept for later calls, and the fixture therefore resets that state before and
// after each test.
TEST(NormalizeFolder, Table)
{
    struct Case { const char* current; const char* in; const char* out; };
    // A leading ".." is resolved against the current folder: ".." in /srv/Game drops Game and
    // leaves "/srv/". A later ".." removes the name before it, and "a/.." leaves "." without a
    // closing slash.
    const Case cases[] = {
        {"/x", "a/b/../c", "a/c/"},
        {"/x", "Data", "data/"},
        {"/x", "Data/", "data/"},
        {"/x", "", ""},
        {"C:\\Game", "..", "c:/"},
        {"C:\\Game", ".\\Data", "c:/game/./data/"},
        {"/srv/Game", "..", "/srv/"},
        {"/x", "a/..", "."},
        {"/x", "../../a", "/../a/"},              // never above the root
        {"/x", "a/b/../../c", "c/"},
        {"/x", "a/..b/c", "a/..b/c/"},           // "..b" is a name
        {"/x", "C:\\Dir\\..\\Sub", "c:/sub/"},
        {"/x", "\xD0\x94\xD0\xB0/A", "\xD0\x94\xD0\xB0/a/"},   // only ASCII is lowered
    };
    for (const Case& c : cases) {
        // The function rewrites its argument in place, so each case works on a copy.
        std::string folder = c.in;
        nelvo::brannoc::normalize_folder(folder, c.current);
        EXPECT_EQ(folder, c.out) << c.in << " in " << c.current;
    }
}

using InFolder = testing_support::ScopedWorkingFolder;

class NameFiles : public testing::Test {
protected:
    NameFiles() { nelvo::brannoc::reset_name_files_for_testing(); }
    ~NameFiles() override { nelvo::brannoc::reset_name_files_for_testing(); }

    // The name is relative to the temporary folder. Only Data is created, so other subfolders
    // would have to exist already.
    void write(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(dir / "Data");
        std::ofstream(dir / name, std::ios::binary) << text;
    }

    testing_support::TempDir dir;
    // Kept apart from the program folder, so the log file never lies among the files under test.
    testing_support::TempDir logs;
};

TEST_F(NameFiles, ValuesAreReadFromTheProgramFolderAndKept)
{
    write("Data/publisher.xml", "<path folder=\"demo\"/>");
    write("Data/language_id.xml", "<language lang=\"en\"/>");
    InFolder here(dir.path());
    EXPECT_EQ(nelvo::brannoc::publisher_folder(), "demo");
    EXPECT_EQ(nelvo::brannoc::language_id(), "en");
    std::filesystem::remove(dir / "Data/publisher.xml");
    // The file is gone by now, so this answer can only come from the kept value.
    EXPECT_EQ(nelvo::brannoc::publisher_folder(), "demo");
}

TEST_F(NameFiles, MissingFilesGiveEmptyNamesAndAreTriedAgain)
{
    InFolder here(dir.path());
    EXPECT_EQ(nelvo::brannoc::publisher_folder(), "");
    EXPECT_EQ(nelvo::brannoc::language_id(), "");
    write("Data/language_id.xml", "<language lang=\"de\"/>");
    // The empty result above was not kept, otherwise the new file would go unread.
    EXPECT_EQ(nelvo::brannoc::language_id(), "de");
}

TEST_F(NameFiles, ValuesThatAreNotOneComponentCountAsMissing)
{
    testing_support::LogCapture log(logs / "log.txt");
    InFolder here(dir.path());
    // No reset is needed between rounds: a refused value is not kept, so the next call reads the
    // rewritten file.
    for (const std::string value : {"..", "../x", "a/b", "a\\b", "/etc", "x\x01"}) {
        write("Data/publisher.xml", "<path folder=\"" + value + "\"/>");
        EXPECT_EQ(nelvo::brannoc::publisher_folder(), "") << value;
        EXPECT_NE(log.text().find("\"" + value + "\""), std::string::npos) << value;
        EXPECT_NE(log.text().find("Data/publisher.xml"), std::string::npos);
    }
}

} // namespace

} // namespace data_folder_test
