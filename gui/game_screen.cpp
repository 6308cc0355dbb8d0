/*
 * Builds the screen of one level, naming it node_game for the base class.
 */
#include "gui/game_screen.h"

#include "gui/node_names.h"
#include "gui/screen_system.h"

namespace nelvo::brannoc::gui {

GameScreen::GameScreen(ScreenSystem* system, const LevelRef& level)
    : BasicScreen(system, node_game), m_level(level)
{
}

// The caller holds the only returned owner; nothing here pushes the screen.
std::shared_ptr<GameScreen> GameScreen::create(ScreenSystem* system, const LevelRef& level)
{
    return std::make_shared<GameScreen>(system, level);
}

} // namespace nelvo::brannoc::gui
