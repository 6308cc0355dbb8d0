/*
 * Hands the screen system and skin node straight to BasicScreen.
 */
#include "gui/placeholder_screen.h"

namespace nelvo::brannoc::gui {

PlaceholderScreen::PlaceholderScreen(ScreenSystem* system, const std::string& node) : BasicScreen(system, node) {}

} // namespace nelvo::brannoc::gui
