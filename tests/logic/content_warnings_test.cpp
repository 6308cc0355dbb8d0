// Levels that play but cannot be what their maker meant say so in the log,
// naming the file, once a run.
#include "logic/Game.h"
#include "logic/tasks_list.h"
#include "logic/settings.h"

#include "level_files.h"
#include "support/config_guard.h"
#include "support/content_warnings_guard.h"
#include "support/files.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace content_warnings_test {

using logic_tests::LevelGame;
using testing_support::read_bytes;
using testing_support::write_bytes;

namespace {

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The game completes a level with nothing left to do by itself.
void auto_complete(testing_support::ConfigGuard& config)
{
    config.set("game/@auto_mission_complete", "true", nelvo::brannoc::logic::auto_mission_complete);
}

} // namespace

// The fixture level asks for three objects by image from the places of its
// companion. Broken copies of it still open, with nothing to find (so the
// game completes them at once); the log tells which file and why.
TEST(ContentWarnings, ALevelWithoutPlacesOrTasksNamesItsFile)
{
    testing_support::ContentWarningsGuard forget;
    testing_support::ConfigGuard config;
    auto_complete(config);
    testing_support::TempDir dir;
    const std::string fixture = std::string(BRANNOC_TEST_DATA) + "/levels/by_image";
    const std::string xml = read_bytes(fixture + ".xml");
    const std::string dat = read_bytes(fixture + ".dat");
    struct Case {
        const char* name;
        std::string xml;
        bool with_dat;
        bool no_places_logged;
        bool no_task_logged;
    } cases[] = {
        {"whole", xml, true, false, false},
        {"no_dat", xml, false, true, true},
        {"none_asked", replaced(xml, R"(num="3" output_group="2" obj0="cup_a.png")", R"(num="0" output_group="2")"), true, false, true},
        {"no_play_mode", replaced(xml, R"(play_mode="by_image")", R"(play_mode="none")"), false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string level = dir / c.name;
        write_bytes(level + ".xml", c.xml);
        if (c.with_dat)
            write_bytes(level + ".dat", dat);
        testing_support::LogCapture log(dir / (std::string(c.name) + ".log"));
        LevelGame game(level);
        ASSERT_TRUE(game.game.tasks_list());
        EXPECT_EQ(game.game.tasks_list()->remaining_count() == 0, c.no_task_logged);

        const std::string text = log.text();
        // A maker who packed the places file into main.pak is told it is not
        // looked for there.
        const std::string no_places = "The level '" + level + ".xml' has no places file '" + level +
                                      ".dat': no object to find is placed in it (places files are read from the "
                                      "disk, never from main.pak)";
        const std::string no_task = "The level '" + level + ".xml' gives no task";
        EXPECT_EQ(text.find(no_places) != std::string::npos, c.no_places_logged) << text;
        EXPECT_EQ(text.find(no_task) != std::string::npos, c.no_task_logged) << text;
    }
}

// A tasks list that shows none of its tasks at a time (output_group left out
// or 0) stays empty, and every click on an object is careless: the level
// cannot be won. The search for differences counts what is left and shows
// no entries, so it plays the same with or without the attribute.
TEST(ContentWarnings, ALevelShowingNoTaskAtATimeNamesItsFile)
{
    testing_support::ContentWarningsGuard forget;
    testing_support::ConfigGuard config;
    auto_complete(config);
    testing_support::TempDir dir;
    const std::string data = std::string(BRANNOC_TEST_DATA) + "/levels/";
    struct Case {
        const char* name;
        const char* fixture;
        const char* from;
        const char* to;
        bool logged;
    } cases[] = {
        {"image_shows_two", "by_image", R"(output_group="2")", R"(output_group="2")", false},
        {"image_shows_none", "by_image", R"(output_group="2")", R"(output_group="0")", true},
        {"title_without_group", "by_title", R"( output_group="2")", "", true},
        {"keys_shows_none", "by_keys", R"(output_group="1")", R"(output_group="0")", true},
        {"differences_shows_none", "search_differences", R"(output_group="2")", R"(output_group="0")", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string level = dir / c.name;
        write_bytes(level + ".xml", replaced(read_bytes(data + c.fixture + ".xml"), c.from, c.to));
        write_bytes(level + ".dat", read_bytes(data + c.fixture + ".dat"));
        testing_support::LogCapture log(dir / (std::string(c.name) + ".log"));
        LevelGame game(level);
        ASSERT_TRUE(game.game.tasks_list());
        ASSERT_GT(game.game.tasks_list()->remaining_count(), 0u);
        const std::string warning = "The level '" + level +
                                    ".xml' shows none of its tasks at a time (output_group is 0 or missing): its "
                                    "tasks list stays empty and the level cannot be won";
        EXPECT_EQ(log.text().find(warning) != std::string::npos, c.logged) << log.text();
    }
}

TEST(ContentWarnings, ALevelOpenedAgainIsNotLoggedAgain)
{
    testing_support::ContentWarningsGuard forget;
    testing_support::ConfigGuard config;
    auto_complete(config);
    testing_support::TempDir dir;
    const std::string level = dir / "no_dat";
    write_bytes(level + ".xml", read_bytes(std::string(BRANNOC_TEST_DATA) + "/levels/by_image.xml"));
    testing_support::LogCapture log(dir / "log.txt");
    LevelGame first(level);
    LevelGame again(level);
    EXPECT_EQ(log.count("has no places file"), 1u) << log.text();
    EXPECT_EQ(log.count("gives no task"), 1u) << log.text();
}

} // namespace content_warnings_test
