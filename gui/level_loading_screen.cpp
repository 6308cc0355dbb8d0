/*
 * Ends the loading step exactly once: m_done is set ahead of the pop and the callback, so a
 * calculation that comes again during either returns early.
 */
#include "gui/level_loading_screen.h"

#include "gui/node_names.h"

namespace nelvo::brannoc::gui {

LevelLoadingScreen::LevelLoadingScreen(ScreenSystem* system, Renderers* renderers)
    : BasicScreen(system, node_level_loading), m_renderers(renderers)
{
}

void LevelLoadingScreen::on_calculate()
{
    nelvo::brisko::BasicScreen::on_calculate();
    if (m_done || !is_top())
        return;
    m_done = true;
    system()->pop_screen();
    if (m_on_complete)
        m_on_complete();
}

} // namespace nelvo::brannoc::gui
