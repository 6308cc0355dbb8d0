// The base folders, the product folder and the skin-folder variant of data paths.
#include "nelvo/brisko/path_manager.h"

#include "support/env_guard.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace path_manager_test {

namespace {

using nelvo::brisko::PathManager;

// Puts the path manager and the skin folder back as a fresh run has them.
class PathManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_env.set("XDG_DATA_HOME", m_home.path());
        PathManager::reset_for_testing(m_exe);
    }
    void TearDown() override
    {
        PathManager::reset_for_testing("");
        // The skin folder is global state that ResolveDataPath changes, so without this its last
        // value would carry over into later tests.
        nelvo::brisko::set_skin_folder(nullptr);
    }
    testing_support::TempDir m_home;
    testing_support::EnvGuard m_env;
    // Built from m_home, so it must stay declared after it.
    std::string m_exe = m_home / "bin/game";
};

TEST_F(PathManagerTest, ResolveDataPath)
{
    struct Case {
        const char* exe;
        const char* skin;
        const char* path;
        const char* expected;
    };
    // The executable's folder is taken off before "data/" is looked for: with /games/data/game,
    // "/games/data/data/x.png" becomes "data/x.png" and then "data/F/x.png", while
    // "/games/data/x.png" is not below the data folder and comes back whole. Only data paths are
    // put in lower case, and an empty skin name leaves a double slash.
    const Case cases[] = {
        {"/opt/x/game", "F", "data/sounds/Click.ogg", "data/F/sounds/click.ogg"},
        {"/opt/x/game", "F", "Data/Images/A.png", "data/F/images/a.png"},
        {"/games/data/game", "F", "/games/data/data/x.png", "data/F/x.png"},
        {"/opt/x/game", "F", "/opt/x/data/y.png", "data/F/y.png"},
        {"/opt/x/game", "", "data/a.png", "data//a.png"},
        {"/opt/x/game", "F", "sounds/Click.ogg", "sounds/Click.ogg"},
        {"/games/data/game", "F", "/games/data/x.png", "/games/data/x.png"},
    };
    for (const Case& c : cases) {
        PathManager::reset_for_testing(c.exe);
        // The result is not needed: the first user_path call after a reset settles the paths, here
        // for this row's executable and without a postfix.
        PathManager::user_path("");
        nelvo::brisko::set_skin_folder(c.skin);
        EXPECT_EQ(PathManager::resolve_data_path(c.path), c.expected) << c.path;
    }
}

TEST_F(PathManagerTest, ProductPathIsMadeOnceWithOwnerOnlyAccess)
{
    // A closing slash on the postfix makes no difference. The second round also finds the folder
    // already there from the first and must give the same paths.
    for (const char* postfix : {"a/b", "a/b/"}) {
        PathManager::reset_for_testing(m_exe);
        PathManager::set_postfix(postfix);
        EXPECT_EQ(PathManager::product_path(), m_home.path() + "/a/b/") << postfix;
        EXPECT_EQ(PathManager::user_path("config/x.xml"), m_home.path() + "/a/b/config/x.xml");
    }
    struct stat info;
    ASSERT_EQ(stat((m_home / "a/b").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    PathManager::set_postfix("c");  // too late: the paths stay
    EXPECT_EQ(PathManager::product_path(), m_home.path() + "/a/b/");
}

TEST_F(PathManagerTest, WithoutPostfixUserFilesLieBesideTheExecutable)
{
    // With no postfix set, this first call fixes the paths, which is why the later set_postfix
    // changes nothing and the product path stays empty.
    EXPECT_EQ(PathManager::user_path("config/x.xml"), m_home.path() + "/bin/config/x.xml");
    PathManager::set_postfix("late");
    EXPECT_EQ(PathManager::user_path("config/x.xml"), m_home.path() + "/bin/config/x.xml");
    EXPECT_EQ(PathManager::product_path(), "");
}

TEST_F(PathManagerTest, LogsTheFourPathsInOrder)
{
    testing_support::TempDir logs;
    std::string text;
    {
        testing_support::LogCapture capture(logs / "log.txt");
        // This is the only call made while the log is captured, so it must write all four lines
        // itself.
        PathManager::set_postfix("p");
        text = capture.text();
    }
    const std::string lines[] = {
        "Postfix: p", "Process path: " + m_home.path() + "/bin/",
        "System's user path: " + m_home.path() + "/", "System's product path: " + m_home.path() + "/p/"};
    // Each search starts just past the previous hit, which enforces the order, and the line break
    // in the searched text rules out a longer path that merely begins the same.
    std::size_t at = 0;
    for (const std::string& line : lines) {
        std::size_t found = text.find("[BriskoWrapper.PathManager] " + line + "\n", at);
        ASSERT_NE(found, std::string::npos) << line << "\nin:\n" << text;
        at = found + 1;
    }
}

} // namespace

} // namespace path_manager_test
