#pragma once
// The two player screens. NewPlayerScreen asks for a new player's name and
// reports it (creating the profile is the caller's job); SelectPlayerScreen
// lists the players and lets the user choose one, add one or remove one.
// Player names are windows-1251 text; the name box's wide text is narrowed.
//
//     NewPlayerScreen* ask = controller.new_player_screen(true);
//     ask->set_on_result([](const std::string& name) { ... });
//     system->push_modal_screen(ask);
#include "gui/common/basic_screen.h"
#include "gui/common/push_effects.h"
#include "nelvo/brisko/edit_box.h"
#include "nelvo/brisko/image_text_push_button.h"
#include "nelvo/brisko/list_box.h"
#include "nelvo/brisko/text_spot.h"

#include <functional>
#include <memory>
#include <string>

namespace nelvo::brannoc::core {
class Profile;
class SingleSession;
}

namespace nelvo::brannoc::gui {

class SaveNotice;

// Makes profile the session's current player. Choosing a player writes the
// profiles file when the player is new; a disk that refuses it (full, or
// read-only) is logged and told through notice (when given), and the player
// plays on, the list being written again at a level's end and at exit.
void make_current_player(core::SingleSession& session, std::shared_ptr<core::Profile> profile,
                         SaveNotice* notice);

class NewPlayerScreen : public BasicModalScreen {
public:
    // Without cancel_allowed the screen has one centred OK button and
    // Escape does nothing: a name must be given.
    NewPlayerScreen(ScreenSystem* system, bool cancel_allowed);
    static std::unique_ptr<NewPlayerScreen> create(ScreenSystem* system, bool cancel_allowed);
    ~NewPlayerScreen() override;

    void set_on_result(std::function<void(const std::string& name)> callback) { m_on_result = std::move(callback); }
    // OK is enabled exactly for a name that is not empty and no player has.
    void on_name_changed();

    nelvo::brisko::EditBox& name_box() { return m_name; }
    nelvo::brisko::ImageTextPushButton& ok_button() { return m_ok; }
    nelvo::brisko::ImageTextPushButton& cancel_button() { return m_cancel; }

    // Reports the name as typed without blanks at its ends, empty or taken
    // alike (the button's enabling does not stop Enter).
    void on_enter() override;
    // Reports the empty name when cancelling is allowed.
    void on_escape() override;

protected:
    void on_activated() override;
    // Delete reaches the name box as a key, which calls no change callback:
    // OK follows the text here too.
    void on_calculate() override;
    void on_screen_control_draw(Vivra::Graphics* g) override;
    nelvo::brisko::PushScreenEffect* create_push_effect() override { return &m_wave; }

private:
    std::string typed_name() const;

    nelvo::brisko::EditBox m_name;
    nelvo::brisko::ImageTextPushButton m_ok;
    nelvo::brisko::ImageTextPushButton m_cancel;
    nelvo::brisko::TextSpot m_prompt;
    std::function<void(const std::string&)> m_on_result;
    bool m_cancel_allowed;
    // The text OK was last judged for.
    std::u16string m_judged;
    WavePushScreenEffect m_wave;
};

class SelectPlayerScreen : public BasicModalScreen {
public:
    explicit SelectPlayerScreen(ScreenSystem* system);
    static std::unique_ptr<SelectPlayerScreen> create(ScreenSystem* system);
    ~SelectPlayerScreen() override;

    // Pops this screen and makes the row's player current; nothing for -1.
    void on_select(int row);
    // Asks before removing the selected player.
    void on_remove();
    // Removes the selected player; when that player was current, the
    // session is left without one.
    void remove_selected();
    void on_new_player();
    // Pops the new-player screen; a name makes a player, current, and pops
    // this screen too.
    void on_new_player_result(const std::string& name);

    nelvo::brisko::ListBox& list() { return m_list; }
    nelvo::brisko::ImageTextPushButton& ok_button() { return m_ok; }
    nelvo::brisko::ImageTextPushButton& remove_button() { return m_remove; }
    nelvo::brisko::ImageTextPushButton& new_player_button() { return m_new_player; }

    void on_escape() override;
    void on_enter() override;

protected:
    // Rebuilds the list, selects the last logged player (or row 0), scrolls
    // that row into view and gives the list the keyboard focus, which the
    // wheel follows; a screen pushed over the list takes the focus back.
    void on_activated() override;
    void on_deactivated() override;
    void on_calculate() override;
    nelvo::brisko::PushScreenEffect* create_push_effect() override { return &m_wave; }

private:
    core::SingleSession* session() const;

    nelvo::brisko::ImageTextPushButton m_ok;
    nelvo::brisko::ImageTextPushButton m_new_player;
    nelvo::brisko::ImageTextPushButton m_remove;
    nelvo::brisko::ListBox m_list;
    WavePushScreenEffect m_wave;
};

} // namespace nelvo::brannoc::gui
