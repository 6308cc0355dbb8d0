// The screen probe file of scripted runs: the top screen, whether it has
// settled and its visible controls; for a mini-game, moves that the game
// takes as the probe says (a pipe cell turns, a gear lands on its point, a
// puzzle piece on its place, a slide of the chain game completes a run);
// and the file written only while the variable names it.
#include "gui/screen_probes.h"

#include "gui/common/modal_screens.h"
#include "gui/shell/options_screen.h"
#include "gui/scene/scene_probes.h"
#include "gui/screen_system.h"
#include "gui/session_controller.h"
#include "nelvo/brisko/logo_fader_screen.h"
#include "puzzle/piece.h"
#include "puzzle/puzzle.h"
#include "support/env_guard.h"
#include "support/minigame_harness.h"
#include "support/temp_dir.h"
#include "wobbin/wobbin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace screen_probes_test {

namespace {

namespace gui = nelvo::brannoc::gui;

using Fields = std::vector<std::string>;

// The lines of keyword key, each as its fields after the keyword.
std::vector<Fields> lines(const std::string& text, const std::string& key)
{
    std::vector<Fields> found;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream cells(line);
        std::string cell;
        Fields fields;
        while (std::getline(cells, cell, '\t'))
            fields.push_back(cell);
        if (!fields.empty() && fields.front() == key)
            found.emplace_back(fields.begin() + 1, fields.end());
    }
    return found;
}

std::string one(const std::string& text, const std::string& key)
{
    const auto found = lines(text, key);
    return found.empty() || found.front().empty() ? std::string() : found.front().front();
}

int at(const Fields& fields, std::size_t i) { return std::stoi(fields.at(i)); }

class ScreenProbes : public testing_support::MiniGameHarness {
protected:
    std::string probe() { return gui::screen_probe_text(*system(), 7); }
    // The probe's line of the control named name, or empty.
    Fields control(const std::string& text, const std::string& name)
    {
        for (const Fields& fields : lines(text, "control"))
            if (fields.at(0) == name)
                return fields;
        return {};
    }
    // Press, a first step, the way and the release, a frame between each.
    void drag(int x1, int y1, int x2, int y2)
    {
        press(x1, y1);
        frames(1);
        move(x1 + (x2 != x1), y1 + (y2 != y1));
        frames(1);
        move(x2, y2);
        frames(1);
        release(x2, y2);
        frames(1);
    }
};

TEST_F(ScreenProbes, TellTheTopScreenItsSettlingAndItsVisibleControls)
{
    gui::OptionsScreen* options = controller().options_screen();
    system()->push_modal_screen(options);
    // The push waits: nothing has settled.
    std::string text = probe();
    EXPECT_EQ(one(text, "step"), "7");
    EXPECT_EQ(one(text, "screen"), "menu/main");
    EXPECT_EQ(one(text, "settled"), "0");
    frame();
    EXPECT_EQ(one(probe(), "screen"), "menu/options-screen");
    until_shown();
    text = probe();
    EXPECT_EQ(one(text, "settled"), "1");
    // The skin's place of OK (alone, centred: (800 - 140) / 2), the small
    // buttons' size; the hidden Cancel is not told.
    EXPECT_EQ(control(text, "menu/options-screen/ok"), (Fields{"menu/options-screen/ok", "330", "500", "140", "36", "1"}));
    EXPECT_TRUE(control(text, "menu/options-screen/cancel").empty());
    EXPECT_FALSE(control(text, "menu/options-screen/credits").empty());

    // A dialog by its own node, its disabled controls with 0.
    system()->pop_screen();
    auto complete = std::make_shared<gui::LevelCompleteScreen>(system(), [] {});
    controller().push_modal_screen(complete);
    until_shown();
    text = probe();
    EXPECT_EQ(one(text, "screen"), "menu/LevelCompleteScreen");
    Fields button = control(text, "menu/LevelCompleteScreen/continue");
    ASSERT_EQ(button.size(), 6u);
    EXPECT_EQ(button[5], "1");
    auto* control = find_control(complete->control(), "menu/LevelCompleteScreen/continue");
    ASSERT_NE(control, nullptr);
    control->set_enabled(false);
    EXPECT_EQ(this->control(probe(), "menu/LevelCompleteScreen/continue").at(5), "0");
}

// Draws nothing: the logo's opacity is all the probe tells.
struct BlankLogo : nelvo::brisko::LogoFaderObject {
    void draw(Vivra::Graphics*, float) override {}
};

TEST_F(ScreenProbes, TellWhichLogoShowsAndHowBright)
{
    nelvo::brisko::LogoFaderScreen logos(system());
    // Two seconds of fade at half a second per drawn frame: a quarter more
    // opacity each frame, full on the fourth, held for four more.
    logos.set_time_step(0.5f);
    logos.add_object(std::make_shared<BlankLogo>());
    logos.add_object(std::make_shared<BlankLogo>());
    logos.set_on_finish([] {});
    system()->push_screen(&logos);
    std::vector<std::string> seen;
    for (int i = 0; i < 40 && seen.size() < 11; ++i) {
        frames(1);
        const auto logo = lines(probe(), "logo");
        if (logo.empty() || logo.front().size() != 2)
            continue;
        const std::string reading = logo.front()[0] + ":" + logo.front()[1];
        // Black until the sequence's first step has been drawn.
        if (seen.empty() && reading == "0:0")
            continue;
        if (seen.empty() || seen.back() != reading)
            seen.push_back(reading);
    }
    // Each change once: the first logo fades in, holds, fades out; the
    // frame that ends it draws nothing and already counts the second one,
    // which then fades in.
    const std::vector<std::string> expected = {"0:250", "0:500", "0:750", "0:1000", "0:750", "0:500",
                                               "0:250", "1:0",   "1:250", "1:500",  "1:750"};
    EXPECT_EQ(seen, expected);
    // Each frame reads the window's input once.
    const int reads = std::stoi(one(probe(), "input"));
    frames(3);
    EXPECT_EQ(std::stoi(one(probe(), "input")), reads + 3);
    system()->pop_screen();
    frames(1);
}

TEST_F(ScreenProbes, APipeCellTurnsWhenClickedWhereTheProbeSays)
{
    open("pipe", "pipe_1");
    std::string text = probe();
    EXPECT_EQ(one(text, "mini"), "pipe");
    const auto cells = lines(text, "cell");
    ASSERT_FALSE(cells.empty());
    const Fields& first = cells.front();
    ASSERT_EQ(first.size(), 6u);
    EXPECT_EQ(first[3], "1");
    press(at(first, 4), at(first, 5));
    release(at(first, 4), at(first, 5));
    frames(1);
    for (const Fields& cell : lines(probe(), "cell")) {
        if (cell[0] == first[0] && cell[1] == first[1]) {
            EXPECT_EQ(cell[3], "0") << "the cell turns";
        }
    }
    for (int i = 0; i < 100; ++i)
        frames(1);
    for (const Fields& cell : lines(probe(), "cell"))
        if (cell[0] == first[0] && cell[1] == first[1]) {
            EXPECT_EQ(cell[3], "1");
            EXPECT_EQ(at(cell, 2), (at(first, 2) + 1) % 4) << "a quarter turn";
        }
}

TEST_F(ScreenProbes, AGearDroppedOnAFreePointHoldsIt)
{
    open("gears", "gears_1");
    std::string text = probe();
    EXPECT_EQ(one(text, "mini"), "gears");
    const auto gears = lines(text, "gear");
    ASSERT_FALSE(gears.empty());
    Fields target;
    for (const Fields& point : lines(text, "point"))
        if (point.at(3) == "1" && target.empty())
            target = point;
    ASSERT_FALSE(target.empty());
    drag(at(gears[0], 1), at(gears[0], 2), at(target, 1), at(target, 2));
    for (int i = 0; i < 60; ++i)
        frames(1);
    text = probe();
    for (const Fields& point : lines(text, "point")) {
        if (point[0] == target[0]) {
            EXPECT_EQ(point[3], "0") << "point " << point[0] << " holds the gear";
        }
    }
    EXPECT_EQ(lines(text, "gear").size(), gears.size() - 1);
}

TEST_F(ScreenProbes, APuzzlePieceDraggedAsTheProbeSaysLandsOnItsPlace)
{
    open("puzzle", "puzzle_1");
    auto& game = dynamic_cast<nelvo::puzzle::Puzzle&>(*screen->game());
    auto placed = [&game] {
        int n = 0;
        for (const auto& piece : game.pieces())
            n += piece->is_placed();
        return n;
    };
    for (int round = 1; round <= 2; ++round) {
        const auto drags = lines(probe(), "drag");
        ASSERT_EQ(drags.size(), 1u);
        const int before = placed();
        drag(at(drags[0], 0), at(drags[0], 1), at(drags[0], 2), at(drags[0], 3));
        EXPECT_EQ(placed(), before + 1) << "round " << round;
    }
}

TEST_F(ScreenProbes, ASlideOfTheChainGameAsTheProbeSaysCompletesARun)
{
    open("wobbin", "wobbin_1");
    auto& game = dynamic_cast<nelvo::wobbin::Wobbin&>(*screen->game());
    std::string text = probe();
    EXPECT_EQ(one(text, "busy"), "0");
    const auto drags = lines(text, "drag");
    ASSERT_EQ(drags.size(), 1u);
    const auto& d = drags[0];
    // Along a row or a column, by whole cells.
    EXPECT_TRUE(at(d, 0) == at(d, 2) || at(d, 1) == at(d, 3));
    drag(at(d, 0), at(d, 1), at(d, 2), at(d, 3));
    bool vanished = false;
    for (int i = 0; i < 300 && game.consumed_count() == 0; ++i) {
        vanished = vanished || game.is_disappearing();
        if (game.is_disappearing()) {
            EXPECT_EQ(one(probe(), "busy"), "1");
        }
        frames(1);
    }
    EXPECT_GT(game.consumed_count(), 0);
    EXPECT_TRUE(vanished);
}

TEST_F(ScreenProbes, TheFileIsWrittenEachStepOnlyWhileTheVariableNamesIt)
{
    testing_support::EnvGuard env;
    testing_support::TempDir dir;
    const std::string path = dir / "screen.tsv";
    env.unset(gui::ScreenProbes::variable);
    {
        gui::ScreenProbes quiet;
        EXPECT_FALSE(quiet.enabled());
        quiet.after_step(*system());
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    env.set(gui::ScreenProbes::variable, path);
    gui::ScreenProbes probes;
    probes.after_step(*system());
    probes.after_step(*system());
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(one(text.str(), "step"), "2");
    EXPECT_EQ(one(text.str(), "screen"), "menu/main");
}

} // namespace

} // namespace screen_probes_test
