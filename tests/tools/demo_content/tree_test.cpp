// The generator's output as a whole: two runs give byte-identical trees,
// every name is a safe lower-case relative one, and the tree stays small.
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace tree_test {

namespace {

namespace fs = std::filesystem;

int run_tool(const std::string& folder)
{
    const pid_t child = fork();
    if (child == 0) {
        execl(BRANNOC_MAKE_DEMO_CONTENT, BRANNOC_MAKE_DEMO_CONTENT, folder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Every file below root by its relative name, with its bytes.
std::map<std::string, std::string> tree(const std::string& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[fs::relative(entry.path(), root).string()] = bytes.str();
    }
    return files;
}

TEST(DemoContentTree, TwoRunsGiveTheSameSmallTreeOfLowerCaseNames)
{
    testing_support::TempDir first, second;
    ASSERT_EQ(run_tool(first.path() + "/content"), 0);
    ASSERT_EQ(run_tool(second.path() + "/content"), 0);
    const auto a = tree(first.path() + "/content");
    const auto b = tree(second.path() + "/content");
    ASSERT_GT(a.size(), 100u);
    size_t total = 0;
    for (const auto& [name, bytes] : a) {
        total += bytes.size();
        const auto other = b.find(name);
        ASSERT_NE(other, b.end()) << name;
        EXPECT_TRUE(other->second == bytes) << name << " differs";
        for (char c : name)
            EXPECT_FALSE(c >= 'A' && c <= 'Z') << name;
        EXPECT_EQ(name.find(".."), std::string::npos) << name;
    }
    EXPECT_EQ(a.size(), b.size());
    EXPECT_LT(total, 10u << 20);
    // The start-up files the game reads first, and the probe list.
    for (const char* name : {"data/publisher.xml", "data/language_id.xml", "config/config.cfg.xml", "data/icon.png",
                             "data/music/playlist.txt", "data/music/campaign.txt", "data/properties.xml",
                             "data/properties_en.xml", "data/resources.xml", "data/skin_en.xml", "data/en.xml",
                             "data/common_skin.xml", "demo_probes.tsv"})
        EXPECT_EQ(a.count(name), 1u) << name;
    // A folder that cannot be made is a clear failure.
    testing_support::TempDir blocked;
    std::ofstream(blocked.path() + "/file") << "x";
    EXPECT_EQ(run_tool(blocked.path() + "/file/content"), 1);
}

} // namespace

} // namespace tree_test
