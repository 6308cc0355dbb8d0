#pragma once
// The hub of the game outside a level: the title picture with the animated
// scenery over it, five buttons, a welcome line naming the current player,
// the publisher's and developer's logos and the version. Its handlers choose
// the next screen through the session controller's accessors; the first
// activation makes sure a player is current (a new-player or select-player
// screen over the menu when none is).
//
//     auto* menu = controller.main_menu_screen();
//     screen_system->push_screen(menu);
#include "gui/common/basic_screen.h"
#include "gui/shell/menu_effects_host.h"
#include "gui/common/modal_screens.h"
#include "gui/shell/select_game_mode_screen.h"

#include "Core/obj_images_cache.h"
#include "nelvo/brisko/image_spot.h"
#include "nelvo/brisko/image_text_push_button.h"
#include "nelvo/brisko/string_spot.h"

#include <cstdint>
#include <string>

namespace nelvo::brannoc::core {
class CampaignPlayer;
class SingleSession;
} // namespace nelvo::brannoc::core

namespace nelvo::brannoc::gui {

class MainMenuScreen : public BasicScreen {
public:
    explicit MainMenuScreen(ScreenSystem* system);
    ~MainMenuScreen() override;

    // The buttons' handlers.
    void on_play();
    void on_options();
    void on_results();
    void on_exit();
    void on_logoff();

    // The answers of the screens the menu pushes.
    // Creates and selects the player; an empty name is ignored and leaves
    // the new-player screen open.
    void on_new_player_named(const std::string& name);
    void on_options_closed();
    void on_mode_chosen(bool pop_first, select_game_mode::ButtonId id);
    void on_continue_answer(ContinueSavedGameScreen::ButtonId id);
    void open_campaign();
    void close_top();

    // For tests and tools.
    MainMenuEffects* effects() const { return m_effects.effects(); }
    const nelvo::brisko::OrientedString& welcome() const { return m_welcome; }
    nelvo::brisko::ImageTextPushButton& play_button() { return m_play_button; }
    nelvo::brisko::ImageTextPushButton& options_button() { return m_options_button; }
    nelvo::brisko::ImageTextPushButton& results_button() { return m_results_button; }
    nelvo::brisko::ImageTextPushButton& exit_button() { return m_exit_button; }
    nelvo::brisko::ImageTextPushButton& logoff_button() { return m_logoff_button; }

protected:
    void on_enabled() override;
    // The scenery goes with the menu's enabling: a non-modal screen over it
    // makes it anew, with fresh timings, when the menu is the top again.
    void on_disabled() override;
    void on_activated() override;
    void on_deactivated() override {}
    void on_calculate() override;
    void on_screen_control_draw(Vivra::Graphics* g) override;
    // The buttons mark their own changes, the scenery its moves and the
    // welcome line its text: the menu at rest is not drawn again.
    bool redraws_every_step() const override { return false; }
    // Escape and Enter do nothing on the menu itself.
    void on_escape() override {}
    void on_enter() override {}

private:
    core::SingleSession* session() const;
    core::CampaignPlayer* player() const;
    // Makes sure a player is current; pushes the screen that makes one.
    void choose_player();
    void greet();
    void show_opening_comics();
    void draw_version(Vivra::Graphics* g);
    void draw_brackets(Vivra::Graphics* g);

    nelvo::brisko::ImageTextPushButton m_play_button;
    nelvo::brisko::ImageTextPushButton m_options_button;
    nelvo::brisko::ImageTextPushButton m_results_button;
    nelvo::brisko::ImageTextPushButton m_exit_button;
    nelvo::brisko::ImageTextPushButton m_logoff_button;
    nelvo::brisko::OrientedString m_welcome;
    nelvo::brisko::ImageSpot m_publisher_logo;
    nelvo::brisko::ImageSpot m_developer_logo;
    MenuEffectsHost m_effects;
    core::ObjImagesCache m_images;
};

} // namespace nelvo::brannoc::gui
