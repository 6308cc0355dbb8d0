/*
 * Passes system and name to the wrapper's screen and keeps system without owning it.
 */
#include "gui/basic_screen.h"

#include "gui/screen_system.h"

namespace nelvo::brannoc::gui {

BasicScreen::BasicScreen(ScreenSystem* system, const std::string& name)
    : nelvo::brisko::BasicScreen(system, name), m_system(system)
{
}

} // namespace nelvo::brannoc::gui
