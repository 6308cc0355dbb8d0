// The demo's four-lock level played headless: each chest, clicked at its
// probe's centre (from "demo_probes.tsv"), opens its own mini-game's screen
// over the paused level; the developer key wins the game, and once the
// completion screen is continued the chest unlocks and opens. The close
// button leaves the chest locked.
#include "gui/game_screen_fixture.h"
#include "gui/minigame/minigame_screen.h"
#include "gui/common/modal_screens.h"
#include "logic/dynamic_obj.h"
#include "logic/settings.h"
#include "support/test_paths.h"

#include "engine/widgets/Widget.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace four_locks_level_test {

namespace {

namespace gui = nelvo::brannoc::gui;
namespace core = nelvo::brannoc::core;
namespace logic = nelvo::brannoc::logic;

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The chests' closed probes, by chest id.
std::map<std::string, Rect> chest_probes()
{
    std::ifstream in(std::string(BRANNOC_DEMO_CONTENT) + "/demo_probes.tsv");
    const std::string prefix = "four_locks/";
    std::map<std::string, Rect> probes;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        Rect r;
        if (fields >> name >> r.x >> r.y >> r.width >> r.height && name.rfind(prefix, 0) == 0 &&
            name.find('/', prefix.size()) == std::string::npos)
            probes[name.substr(prefix.size())] = r;
    }
    return probes;
}

// The chest of each demo mini-game.
const std::map<std::string, std::string> kChestGames = {
    {"chest_gears", "gears"}, {"chest_pipe", "pipe"}, {"chest_puzzle", "puzzle"}, {"chest_wobbin", "wobbin"}};

class FourLocksLevelThreads : public testing_support::GameScreenFixture {
protected:
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        app_config.set("debug/@cheating", true, logic::cheating);
        play(core::LevelID(0, 2, 0), "data/logic/levels/four_locks");
        // Input reaches the level once the screen changes of its start are
        // applied.
        for (int i = 0; i < 2; ++i) {
            frame();
            draw();
        }
    }

    std::shared_ptr<logic::DynamicObj> chest(const std::string& id)
    {
        return desktop()->game().find_dyn_obj(id).lock();
    }
    void click(const Rect& r)
    {
        const int x = r.x + r.width / 2, y = r.y + r.height / 2;
        system()->dispatch_input(0x200, 0, x | (y << 16));
        system()->dispatch_input(0x201, 1, x | (y << 16));
        system()->dispatch_input(0x202, 0, x | (y << 16));
    }
    // Frames (drawn, so that transitions move on) until the condition
    // holds; false after a few hundred.
    template <class Condition>
    bool frames_until(Condition condition)
    {
        for (int i = 0; i < 400; ++i) {
            if (condition())
                return true;
            frame();
            draw();
        }
        return condition();
    }
    gui::MiniGameScreen* minigame() const { return dynamic_cast<gui::MiniGameScreen*>(system()->top_screen()); }
    // A click on the centre of a button of the top screen.
    bool press_button(const std::string& path)
    {
        auto* top = dynamic_cast<nelvo::brisko::BasicScreen*>(system()->top_screen());
        nelvo::brisko::Control* button = top ? find(top->control(), path) : nullptr;
        if (!button)
            return false;
        const auto at = button->screen_position();
        const auto size = button->dimensions();
        click({at.x, at.y, size.width, size.height});
        return true;
    }
    static nelvo::brisko::Control* find(nelvo::brisko::Control* root, const std::string& name)
    {
        if (root->name() == name)
            return root;
        for (Vivra::Widget* child : root->widget()->children)
            if (nelvo::brisko::Control* control = nelvo::brisko::Control::from_widget(child))
                if (nelvo::brisko::Control* found = find(control, name))
                    return found;
        return nullptr;
    }
};

TEST_F(FourLocksLevelThreads, EachChestOpensItsGameAndOpensOnceTheGameIsWon)
{
    const std::map<std::string, Rect> probes = chest_probes();
    ASSERT_EQ(probes.size(), kChestGames.size());
    for (const auto& [id, type] : kChestGames) {
        SCOPED_TRACE(id);
        const std::shared_ptr<logic::DynamicObj> object = chest(id);
        ASSERT_TRUE(object);
        ASSERT_TRUE(object->locked());
        EXPECT_EQ(object->current_state(), 0u);

        ASSERT_TRUE(probes.count(id));
        click(probes.at(id));
        ASSERT_TRUE(frames_until([&] { return minigame() != nullptr; }));
        EXPECT_EQ(minigame()->game_type(), type);
        EXPECT_TRUE(desktop()->is_game_paused());
        until_shown();

        key('C');
        ASSERT_TRUE(frames_until([&] { return dynamic_cast<gui::LevelCompleteScreen*>(system()->top_screen()); }));
        until_shown();
        ASSERT_TRUE(press_button("menu/LevelCompleteScreen/continue"));
        ASSERT_TRUE(frames_until([&] { return system()->top_screen() == game.get(); }));
        EXPECT_FALSE(desktop()->is_game_paused());
        EXPECT_FALSE(object->locked());
        // The unlock's effect plays on the level's clock; then the chest
        // moves to its open state.
        ASSERT_TRUE(frames_until([&] { return object->current_state() == 1u; }));
        EXPECT_TRUE(object->active());
    }
}

TEST_F(FourLocksLevelThreads, TheCloseButtonLeavesTheChestLocked)
{
    const std::shared_ptr<logic::DynamicObj> object = chest("chest_pipe");
    ASSERT_TRUE(object);
    click(chest_probes().at("chest_pipe"));
    ASSERT_TRUE(frames_until([&] { return minigame() != nullptr; }));
    until_shown();
    ASSERT_TRUE(press_button("menu/game/interface/close_dyn_obj"));
    ASSERT_TRUE(frames_until([&] { return system()->top_screen() == game.get(); }));
    EXPECT_FALSE(desktop()->is_game_paused());
    for (int i = 0; i < 50; ++i)
        frame();
    EXPECT_TRUE(object->locked());
    EXPECT_EQ(object->current_state(), 0u);
}

} // namespace

} // namespace four_locks_level_test
