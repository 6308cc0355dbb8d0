#pragma once
// The mini-game form of the game's scenario harness: the game started over
// the demo content with one profile, a recording sound sink, a recording
// listener on the session's lists and a recording cursor manager; a screen
// made by create_minigame_screen from a "mini_games.xml" the test writes,
// pushed over a stand-in level screen; scripted input through the event pump
// and frames of the 33 ms step.
//
//     write_list("<mini_games><g screen_skin_name=\"minigames/gears\"/></mini_games>");
//     open("gears", "g");
//     press(400, 300); frames(2);
#include "gui/common/cursor_manager.h"
#include "gui/minigame/minigame_makers.h"
#include "gui/minigame/minigame_screen.h"
#include "gui/session_controller.h"
#include "Core/campaign_player.h"
#include "Core/profiles.h"
#include "Core/session.h"
#include "logic/game_action.h"
#include "nelvo/brisko/control.h"
#include "support/files.h"
#include "support/game_app_fixture.h"
#include "support/quiet_tutor.h"
#include "support/recording_sound_manager.h"

#include "engine/widgets/Widget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// Records every kind the screen asks for.
class RecordingCursorManager : public nelvo::brannoc::CursorManager {
public:
    void set_cursor(int kind) override
    {
        kinds.push_back(kind);
        CursorManager::set_cursor(kind);
    }
    std::vector<int> kinds;
};

class MiniGameHarness : public GameAppStart {
protected:
    void SetUp() override
    {
        start_to_main_menu();
        auto cursors = std::make_unique<RecordingCursorManager>();
        cursor = cursors.get();
        system()->set_cursor_manager_for_testing(std::move(cursors));
        auto& single = dynamic_cast<nelvo::brannoc::gui::SingleSessionController&>(controller()).single_session();
        session = &single;
        auto profile = std::make_shared<nelvo::brannoc::core::Profile>("Ann");
        single.profiles().add_profile(profile);
        single.set_current_profile(profile);
        teach_every_lesson(*profile->campaign_player());
        for (std::int32_t type = 15; type <= 19; ++type) {
            handles.push_back(single.action_listeners().subscribe(
                type, [this](const nelvo::brannoc::logic::GameAction& action) { actions.push_back(action.type); }));
        }
        sounds = std::make_unique<RecordingSoundManager>();
    }
    void TearDown() override
    {
        for (const char* type : {"gears", "puzzle", "pipe", "wobbin"})
            nelvo::brannoc::gui::set_minigame_maker_for_testing(type, nullptr);
        for (const auto& handle : handles)
            session->action_listeners().unsubscribe(handle);
        screen.reset();
        level.reset();
        sounds.reset();
    }

    // The list the screen reads, in the program folder's levels folder.
    void write_list(const std::string& xml)
    {
        std::filesystem::create_directories(state.program / "data/logic/levels");
        write_bytes(state.program / "data/logic/levels/mini_games.xml", xml);
    }

    // A screen of type for id, pushed over a stand-in level; the frames until
    // it is on top and shown.
    std::shared_ptr<nelvo::brannoc::gui::MiniGameScreen> open(const std::string& type, const std::string& id)
    {
        level = std::make_shared<nelvo::brannoc::gui::BasicScreen>(system(), "menu/stand_in_level");
        controller().push_screen(level);
        frame();
        screen = nelvo::brannoc::gui::create_minigame_screen(system(), type, id);
        controller().push_modal_screen(screen);
        until_shown();
        return screen;
    }

    // Frames of exactly one update step each.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            clock.Set(clock.Milliseconds() + 33);
            app->LoopIteration();
            draw();
        }
    }

    static std::int32_t pack_point(int x, int y)
    {
        return std::int32_t((std::uint32_t(std::uint16_t(y)) << 16) | std::uint16_t(x));
    }
    void move(int x, int y) { system()->dispatch_input(512, 0, pack_point(x, y)); }
    void press(int x, int y) { move(x, y); system()->dispatch_input(513, 1, pack_point(x, y)); }
    void release(int x, int y) { system()->dispatch_input(514, 0, pack_point(x, y)); }
    void context_press(int x, int y) { move(x, y); system()->dispatch_input(516, 2, pack_point(x, y)); }
    void context_release(int x, int y) { system()->dispatch_input(517, 0, pack_point(x, y)); }

    static nelvo::brisko::Control* find_control(nelvo::brisko::Control* root, const std::string& name)
    {
        if (root->name() == name)
            return root;
        for (Vivra::Widget* child : root->widget()->children)
            if (nelvo::brisko::Control* control = nelvo::brisko::Control::from_widget(child))
                if (nelvo::brisko::Control* found = find_control(control, name))
                    return found;
        return nullptr;
    }
    // A click on the centre of the button with that skin path on the top
    // screen; false when the top screen has none.
    bool click(const std::string& path)
    {
        auto* top = dynamic_cast<nelvo::brisko::BasicScreen*>(system()->top_screen());
        nelvo::brisko::Control* button = top ? find_control(top->control(), path) : nullptr;
        if (!button)
            return false;
        const auto at = button->screen_position();
        const auto size = button->dimensions();
        press(at.x + size.width / 2, at.y + size.height / 2);
        release(at.x + size.width / 2, at.y + size.height / 2);
        return true;
    }

    nelvo::screens::Screen* top() const { return system()->top_screen(); }

    float play_time() const { return session->current_profile()->campaign_player()->group_state.time; }

    // The names played since the last call, without their folders.
    std::vector<std::string> played()
    {
        std::vector<std::string> names;
        for (const std::string& name : sounds->take_played()) {
            const std::size_t slash = name.find_last_of("/\\");
            names.push_back(name.substr(slash == std::string::npos ? 0 : slash + 1));
        }
        return names;
    }

    nelvo::brannoc::core::SingleSession* session = nullptr;
    RecordingCursorManager* cursor = nullptr;
    std::unique_ptr<RecordingSoundManager> sounds;
    std::vector<nelvo::brannoc::logic::GameActionListeners::Handle> handles;
    std::vector<std::int32_t> actions;
    std::shared_ptr<nelvo::brannoc::gui::BasicScreen> level;
    std::shared_ptr<nelvo::brannoc::gui::MiniGameScreen> screen;
};

} // namespace testing_support
