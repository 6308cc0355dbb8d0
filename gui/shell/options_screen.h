#pragma once
// The modal options dialog: music and sound volume sliders, boxes for full
// screen, 3D acceleration and the game's own cursors, OK and Credits. Every
// change takes effect and is stored at once through the options model; OK
// and Escape only report to the owner, which closes the screen.
//
//     OptionsScreen* options = controller.options_screen();
//     options->set_on_button([system](OptionsScreen::ButtonId) { system->pop_screen(); });
//     system->push_modal_screen(options);
#include "gui/common/basic_screen.h"
#include "gui/shell/game_options.h"
#include "gui/common/modal_screens.h"
#include "gui/common/push_effects.h"
#include "nelvo/brisko/image_buttons.h"
#include "nelvo/brisko/image_text_push_button.h"
#include "nelvo/brisko/slide_bar.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace nelvo::brannoc::gui {

namespace options_screen {
enum ButtonId : std::int32_t { ok = 0, cancel = 1 };
}

class OptionsScreen : public BasicModalScreen,
                      public ButtonCallback<std::function<void(options_screen::ButtonId)>> {
public:
    using ButtonId = options_screen::ButtonId;

    explicit OptionsScreen(ScreenSystem* system);
    static std::unique_ptr<OptionsScreen> create(ScreenSystem* system);
    ~OptionsScreen() override;

    // Reports id to the owner; the changes made stay.
    void on_button(ButtonId id) { call_on_button(id); }
    void on_music_volume(std::int32_t percent);
    // Plays the measuring sound unless the thumb is being dragged.
    void on_sound_volume(std::int32_t percent);
    void on_full_screen(bool on);
    void on_acceleration(bool on);
    void on_custom_cursors(bool on);
    // Pushes the credits screen (not modal) through the session controller.
    void on_credits();

    GameOptions& options() { return m_options.options(); }
    nelvo::brisko::ImageCheckButton& full_screen_box() { return m_full_screen; }
    nelvo::brisko::ImageCheckButton& acceleration_box() { return m_acceleration; }
    nelvo::brisko::ImageCheckButton& custom_cursors_box() { return m_custom_cursors; }
    nelvo::brisko::Slidebar& music_slider() { return m_music; }
    nelvo::brisko::Slidebar& sound_slider() { return m_sound; }

protected:
    // The boxes and sliders take the live values.
    void on_enabled() override;
    void on_escape() override { on_button(ButtonId::cancel); }
    void on_screen_control_draw(Vivra::Graphics* g) override;
    nelvo::brisko::PushScreenEffect* create_push_effect() override { return &m_wave; }

private:
    GameOptionsHolder m_options;
    nelvo::brisko::ImageTextPushButton m_ok;
    nelvo::brisko::ImageTextPushButton m_cancel;
    nelvo::brisko::ImageTextPushButton m_credits;
    nelvo::brisko::Slidebar m_music;
    nelvo::brisko::Slidebar m_sound;
    nelvo::brisko::ImageCheckButton m_full_screen;
    nelvo::brisko::ImageCheckButton m_acceleration;
    nelvo::brisko::ImageCheckButton m_custom_cursors;
    WavePushScreenEffect m_wave;
};

} // namespace nelvo::brannoc::gui
