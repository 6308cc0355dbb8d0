#pragma once
// The small dialog in which the player chooses how to play: the campaign,
// single levels, or back. It only reports the choice; the receiver pops it.
#include "gui/common/modal_screens.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace nelvo::brannoc::gui {

namespace select_game_mode {
enum ButtonId : std::int32_t { campaign = 0, single = 1, back = 2 };
}

class SelectGameModeScreen : public ModalScreenWithText,
                             public ButtonCallback<std::function<void(select_game_mode::ButtonId)>> {
public:
    using ButtonId = select_game_mode::ButtonId;

    explicit SelectGameModeScreen(ScreenSystem* system);
    static std::unique_ptr<SelectGameModeScreen> create(ScreenSystem* system);

    // Calls back with id when a callback is set; the screen stays.
    void on_button(ButtonId id) { call_on_button(id); }

private:
    nelvo::brisko::ImageTextPushButton m_campaign;
    nelvo::brisko::ImageTextPushButton m_single;
    nelvo::brisko::ImageTextPushButton m_back;
};

} // namespace nelvo::brannoc::gui
