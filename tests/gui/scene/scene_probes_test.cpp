// The probe file of scripted runs: written only while the variable names
// it, replaced whole, its click points usable as clicks, and the level plays
// as it would without it.
#include "gui/scene/scene_probes.h"

#include "gui/common/cursor_manager.h"
#include "gui/scene/game_desktop.h"
#include "gui/game_screen_fixture.h"
#include "gui/scene/ghost.h"
#include "gui/scene/ghost_renderer.h"
#include "gui/scene/interface.h"
#include "gui/screen_system.h"
#include "logic/tasks_list.h"
#include "nelvo/crt_random.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace scene_probes_test {

namespace {

namespace gui = nelvo::brannoc::gui;
namespace core = nelvo::brannoc::core;
namespace logic = nelvo::brannoc::logic;
namespace fs = std::filesystem;

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SceneProbeFile, IsReplacedWholeAndAFailedWriteKeepsTheOldFile)
{
    testing_support::TempDir dir;
    const std::string path = dir / "probes.tsv";
    ASSERT_TRUE(gui::replace_probe_file(path, "frame\t1\n"));
    ASSERT_TRUE(gui::replace_probe_file(path, "frame\t2\n"));
    EXPECT_EQ(read_file(path), "frame\t2\n");
    // Nothing but the file itself is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // A folder at the target's name cannot be replaced by a file.
    const std::string folder = dir / "taken";
    fs::create_directory(folder);
    EXPECT_FALSE(gui::replace_probe_file(folder, "frame\t3\n"));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(gui::replace_probe_file(dir / "missing/probes.tsv", "frame\t3\n"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// One parsed probe file: its lines by keyword, fields after the keyword.
struct ProbeLines {
    std::multimap<std::string, std::vector<std::string>> lines;

    explicit ProbeLines(const std::string& text)
    {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> fields;
            std::istringstream cells(line);
            std::string cell;
            while (std::getline(cells, cell, '\t'))
                fields.push_back(cell);
            if (fields.empty())
                continue;
            const std::string key = fields.front();
            fields.erase(fields.begin());
            lines.emplace(key, fields);
        }
    }
    std::string one(const std::string& key) const
    {
        const auto found = lines.find(key);
        return found == lines.end() || found->second.empty() ? std::string() : found->second.front();
    }
    std::vector<std::vector<std::string>> all(const std::string& key) const
    {
        std::vector<std::vector<std::string>> rows;
        for (auto [it, end] = lines.equal_range(key); it != end; ++it)
            rows.push_back(it->second);
        return rows;
    }
};

class SceneProbeFixture : public testing_support::GameScreenFixture {
protected:
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        // Every lesson taught: no lesson screen stops the play here.
        for (std::uint32_t lesson = 0; lesson <= 20; ++lesson)
            player->set_lesson_taught(lesson);
        target.Allocate(800, 600);
    }
    void start(const std::string& level)
    {
        play(core::LevelID(0, 0, 0), "data/logic/levels/" + level);
    }
    // One frame: the step, then the desktop drawn (and the probe written).
    void frame_drawn()
    {
        step();
        Vivra::Graphics g(&target);
        desktop()->draw(&g);
    }
    void click(int x, int y)
    {
        const std::int32_t at = x | (y << 16);
        system()->dispatch_input(0x200, 0, at);
        system()->dispatch_input(0x201, 1, at);
        system()->dispatch_input(0x202, 0, at);
    }
    logic::Game& level() const { return desktop()->game(); }

    testing_support::EnvGuard env;
    testing_support::TempDir dir;
    std::string path = dir / "probes.tsv";
    Vivra::MemoryImage target;
};

// A level started through the loading screen builds its pictures on the
// loading thread.
class SceneProbesThreads : public SceneProbeFixture {};
// Levels made ready at once start no thread: not among ThreadSanitizer's tests.
class SceneProbes : public SceneProbeFixture {};

TEST_F(SceneProbesThreads, TellTheFrameAndItsClickPointsFindTheTasks)
{
    env.set(gui::SceneProbes::variable, path);
    start("by_title_1");
    // The column fills and its elements come to rest.
    for (int i = 0; i < 90; ++i)
        frame_drawn();
    ProbeLines probe(read_file(path));
    EXPECT_EQ(probe.one("frame"), "90");
    EXPECT_EQ(probe.one("screen"), "menu/game");
    EXPECT_EQ(probe.one("mode"), "0");
    EXPECT_EQ(probe.one("paused"), "0");
    EXPECT_EQ(probe.one("error"), "0.000");
    EXPECT_EQ(probe.one("left"), "3");  // three titles to find
    ASSERT_EQ(probe.all("done").size(), 1u);
    EXPECT_TRUE(probe.all("done")[0].empty());
    EXPECT_TRUE(probe.all("ok").empty());
    const auto tasks = probe.all("task");
    ASSERT_EQ(tasks.size(), 3u);
    logic::TasksList& list = *level().tasks_list();
    for (const auto& task : tasks) {
        ASSERT_EQ(task.size(), 7u);
        EXPECT_EQ(task[5], "255");
        EXPECT_EQ(task[6], "0");
        EXPECT_EQ(list.shown().count(static_cast<std::uint32_t>(std::stoi(task[0]))), 1u);
        // Inside the tasks column.
        const auto column = desktop()->interface().tasks_list_rect();
        EXPECT_GE(std::stoi(task[1]), column.left);
        EXPECT_LE(std::stoi(task[3]), column.right);
        EXPECT_LT(std::stoi(task[2]), std::stoi(task[4]));
    }

    // Each round: the probe's point lies on its object's picture, off the
    // interface, and a click there finds a task.
    for (int found = 1; found <= 3; ++found) {
        const auto clicks = probe.all("click");
        ASSERT_EQ(clicks.size(), 1u) << "the search by title points at one object";
        const int x = std::stoi(clicks[0][0]), y = std::stoi(clicks[0][1]);
        const auto object = level().spatial_index().find_first(level(), logic::Point(float(x), float(y))).lock();
        ASSERT_TRUE(object);
        EXPECT_EQ(object->name(), clicks[0][2]);
        EXPECT_TRUE(object->shape()->contains(logic::Point(float(x), float(y))));
        EXPECT_FALSE(desktop()->interface().hit_test({x, y}));
        EXPECT_TRUE(list.accepts(*object));

        click(x, y);
        for (int i = 0; i < 60; ++i)
            frame_drawn();
        probe = ProbeLines(read_file(path));
        EXPECT_EQ(probe.one("left"), std::to_string(3 - found));
        ASSERT_EQ(list.done().size(), std::size_t(found));
        const auto done = probe.all("done");
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(done[0].size(), std::size_t(found));
        for (const std::string& id : done[0]) {
            EXPECT_TRUE(list.contains(static_cast<std::uint32_t>(std::stoi(id))));
            for (const auto& task : probe.all("task"))
                EXPECT_TRUE(task[0] != id || task[6] == "1") << "a found task's element is live";
        }
    }
    // The level is complete: its screen shows by its dialog's own node.
    for (int i = 0; i < 150 && probe.one("screen") != "menu/LevelCompleteScreen"; ++i) {
        frame_drawn();
        probe = ProbeLines(read_file(path));
    }
    EXPECT_EQ(probe.one("screen"), "menu/LevelCompleteScreen");
}

TEST_F(SceneProbesThreads, TellTheLessonsOnScreenAndTheEditing)
{
    env.set(gui::SceneProbes::variable, path);
    // A player yet to learn the search by title (1): its lesson points at
    // the tasks column once its first element shows whole.
    auto bea = std::make_shared<core::Profile>("Bea");
    session().profiles().add_profile(bea);
    session().set_current_profile(bea);
    bea->campaign_player()->group_state.num_fouls = 5;
    for (std::uint32_t lesson = 0; lesson <= 20; ++lesson)
        if (lesson != 1)
            bea->campaign_player()->set_lesson_taught(lesson);
    start("by_title_1");
    ProbeLines probe("");
    for (int i = 0; i < 150 && probe.all("lesson").empty(); ++i) {
        frame_drawn();
        probe = ProbeLines(read_file(path));
    }
    EXPECT_EQ(probe.all("lesson"), (std::vector<std::vector<std::string>>{{"1"}}));
    EXPECT_EQ(probe.all("ok").size(), 1u);
    EXPECT_TRUE(probe.all("mirror").empty());
    EXPECT_EQ(probe.one("editing"), "0");
    level().set_editing(1);
    frame_drawn();
    EXPECT_EQ(ProbeLines(read_file(path)).one("editing"), "1");
    level().set_editing(0);
}

TEST_F(SceneProbesThreads, TellWhereTheSecondCursorIsDrawn)
{
    env.set(gui::SceneProbes::variable, path);
    start("search_differences_1");
    system()->cursor_manager().load_all();
    const nelvo::math::Point2<int> hot = system()->cursor_manager().current_hot_spot();
    system()->dispatch_input(0x200, 0, 100 | (300 << 16));
    frame_drawn();
    ProbeLines probe(read_file(path));
    EXPECT_EQ(probe.all("mirror"),
              (std::vector<std::vector<std::string>>{{std::to_string(500 - hot.x), std::to_string(300 - hot.y)}}));
    EXPECT_TRUE(probe.all("lesson").empty());
}

TEST_F(SceneProbesThreads, AGrownBigGhostIsToldByItsCentre)
{
    env.set(gui::SceneProbes::variable, path);
    start("by_title_1");
    auto ghost = std::make_shared<gui::GhostRenderer>(desktop(), std::make_shared<gui::Ghost>(desktop(), 1.0f));
    desktop()->add_renderer(ghost);
    for (int i = 0; i < 300 && !ghost->is_active(); ++i)
        frame_drawn();
    ASSERT_TRUE(ghost->is_active());
    frame_drawn();
    const auto ghosts = ProbeLines(read_file(path)).all("ghost");
    ASSERT_EQ(ghosts.size(), 1u);
    const int x = std::stoi(ghosts[0].at(0)), y = std::stoi(ghosts[0].at(1));
    EXPECT_EQ(x, int(ghost->ghost()->centre().x));
    EXPECT_EQ(y, int(ghost->ghost()->centre().y));
}

TEST_F(SceneProbesThreads, WithoutTheVariableNoFileIsWritten)
{
    env.unset(gui::SceneProbes::variable);
    start("by_title_1");
    for (int i = 0; i < 5; ++i)
        frame_drawn();
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(SceneProbes, ALevelPlayedWithAndWithoutTheProbeFileDrawsTheSameGeneratorValues)
{
    // The generator's state after each of 40 drawn frames, in every play mode (the
    // tip draws from it in each).
    for (const char* level : {"by_title_1", "search_pairs_1", "search_differences_1", "by_image_1", "by_keys_1"}) {
        std::vector<std::uint32_t> runs[2];
        for (int with_file = 0; with_file < 2; ++with_file) {
            if (with_file)
                env.set(gui::SceneProbes::variable, path);
            else
                env.unset(gui::SceneProbes::variable);
            // Without a campaign id: no autosave, and the level is ready at
            // once, its objects chosen from the same seed.
            game = controller().create_game_screen(gui::LevelRef(std::string("data/logic/levels/") + level));
            nelvo::srand(20261215);
            system()->push_screen(game.get());
            step();
            ASSERT_TRUE(desktop()->is_enabled());
            for (int i = 0; i < 40; ++i) {
                frame_drawn();
                runs[with_file].push_back(nelvo::rand_state());
            }
            system()->pop_screen();
            step();
            game.reset();
        }
        EXPECT_TRUE(fs::exists(path)) << level;
        EXPECT_EQ(runs[0], runs[1]) << level;
        fs::remove(path);
    }
}

// The search for differences judges a click by probes about it: a point on
// a thin object (a spoon's handle) with the level's picture a probe away
// would find nothing. Each level is played to its end by the probe's points
// alone, one click a difference.
TEST_F(SceneProbes, InTheSearchForDifferencesEveryClickPointFindsItsDifference)
{
    env.set(gui::SceneProbes::variable, path);
    for (const std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        game = controller().create_game_screen(gui::LevelRef("data/logic/levels/search_differences_1"));
        nelvo::srand(seed);
        system()->push_screen(game.get());
        step();
        ASSERT_TRUE(desktop()->is_enabled());
        // The objects are drawn in the first frames.
        ProbeLines probe("");
        for (int i = 0; i < 30 && probe.all("click").empty(); ++i) {
            frame_drawn();
            probe = ProbeLines(read_file(path));
        }
        for (int left = std::stoi(probe.one("left")); left > 0; --left) {
            const auto clicks = probe.all("click");
            ASSERT_FALSE(clicks.empty());
            click(std::stoi(clicks[0][0]), std::stoi(clicks[0][1]));
            for (int i = 0; i < 30 && probe.one("left") == std::to_string(left); ++i) {
                frame_drawn();
                probe = ProbeLines(read_file(path));
            }
            ASSERT_EQ(probe.one("left"), std::to_string(left - 1)) << "a click on the " << clicks[0][2];
            // The found pair has left the picture.
            for (int i = 0; i < 30 && !probe.all("click").empty() && probe.all("click")[0] == clicks[0]; ++i) {
                frame_drawn();
                probe = ProbeLines(read_file(path));
            }
        }
        system()->pop_screen();
        step();
        game.reset();
    }
}

} // namespace

} // namespace scene_probes_test
