#pragma once
// A demo level played on the game screen of the running application (dummy
// drivers, fake clock), with a current player and the sounds recorded. A
// step is one calculate of the screen system: one update of 33 ms.
#include "gui/scene/game_screen.h"

#include "Core/campaign_player.h"
#include "Core/profiles.h"
#include "Core/session.h"
#include "gui/common/modal_screen_with_text.h"
#include "logic/Game.h"
#include "logic/mission.h"
#include "support/fake_font.h"
#include "support/game_app_fixture.h"
#include "support/quiet_tutor.h"
#include "support/recording_sound_manager.h"

#include "engine/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

namespace gui = nelvo::brannoc::gui;
namespace core = nelvo::brannoc::core;
namespace logic = nelvo::brannoc::logic;

inline const char level_file[] = "data/logic/levels/by_title_1";

// The name a sound is looked up by: the wrapper's backslashes.
inline std::string played(const std::string& name)
{
    std::string key = name;
    std::replace(key.begin(), key.end(), '/', '\\');
    return key;
}

// The skin node a screen was made for (a dialog's, not its dialog style's).
inline std::string screen_name(nelvo::screens::Screen* screen)
{
    if (auto* dialog = dynamic_cast<gui::ModalScreenWithText*>(screen))
        return dialog->node();
    auto* named = dynamic_cast<nelvo::brisko::BasicScreen*>(screen);
    return named ? named->name() : std::string();
}

class GameScreenFixture : public GameAppStart {
protected:
    void SetUp() override
    {
        start_to_main_menu();
        sounds = std::make_unique<RecordingSoundManager>();
        auto ann = std::make_shared<core::Profile>("Ann");
        session().profiles().add_profile(ann);
        session().set_current_profile(ann);
        player = ann->campaign_player().get();
        player->group_state.num_fouls = 5;
        teach_every_lesson(*player);
    }
    void TearDown() override
    {
        game.reset();
        sounds.reset();
    }

    core::SingleSession& session()
    {
        return dynamic_cast<gui::SingleSessionController&>(controller()).single_session();
    }
    void step() { system()->calculate(); }
    // The level pushed over the main menu, prepared and loaded.
    void play(const core::LevelID& id, const std::string& file = level_file)
    {
        game = controller().create_game_screen(gui::LevelRef(id, file));
        system()->push_screen(game.get());
        step();  // the game screen prepares the level and queues the loading screen
        until_loaded();
        step();  // the loading screen's pop is applied
        sounds->take_played();
    }
    // Steps until the loading screen's worker is through and the desktop
    // plays: for minutes at most, since a sanitized build on a busy machine
    // prepares the pictures slowly.
    void until_loaded()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (!desktop()->is_enabled() && std::chrono::steady_clock::now() < deadline) {
            step();
            if (!desktop()->is_enabled())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(desktop()->is_enabled());
    }
    gui::GameDesktop* desktop() const { return game->desktop(); }
    logic::Mission& mission() const { return *desktop()->game().mission(); }
    int kept(const std::string& node)
    {
        int count = 0;
        for (const auto& screen : controller().kept_screens())
            count += screen_name(screen.get()) == node && !screen->finished();
        return count;
    }
    std::filesystem::path profiles_file() { return session().profiles().path(); }
    // The font resource id becomes the fixed-metric fake font (before the
    // controls that use it are made).
    void fake_font(const std::string& id)
    {
        auto& record = static_cast<Vivra::ResourceManager::FontRes&>(*app->resourceManager->Fonts().at(id));
        record.font = std::make_unique<FakeFont>();
    }

    std::unique_ptr<RecordingSoundManager> sounds;
    core::CampaignPlayer* player = nullptr;
    std::shared_ptr<gui::GameScreen> game;
};

} // namespace testing_support
