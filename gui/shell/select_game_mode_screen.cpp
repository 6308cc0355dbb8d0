/*
 * Joins three buttons to one handler that passes on the id of the pressed button, so the caller
 * needs a single callback for the whole dialog.
 */
#include "gui/shell/select_game_mode_screen.h"

#include "gui/common/node_names.h"

namespace nelvo::brannoc::gui {

SelectGameModeScreen::SelectGameModeScreen(ScreenSystem* system)
    : ModalScreenWithText(system, node_select_game_mode),
      m_campaign(control(), std::string(node_select_game_mode) + "/campaign"),
      m_single(control(), std::string(node_select_game_mode) + "/single"),
      m_back(control(), std::string(node_select_game_mode) + "/back")
{
    // The actions keep this screen's address, which stays the same when the owning pointer from
    // create() changes hands.
    m_campaign.set_action([this] { on_button(ButtonId::campaign); });
    m_single.set_action([this] { on_button(ButtonId::single); });
    m_back.set_action([this] { on_button(ButtonId::back); });
}

std::unique_ptr<SelectGameModeScreen> SelectGameModeScreen::create(ScreenSystem* system)
{
    return std::make_unique<SelectGameModeScreen>(system);
}

} // namespace nelvo::brannoc::gui
