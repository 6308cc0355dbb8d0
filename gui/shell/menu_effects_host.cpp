#include "gui/shell/menu_effects_host.h"

#include "gui/common/basic_screen.h"
#include "gui/screen_system.h"

#include "nelvo/brisko/app.h"

namespace nelvo::brannoc::gui {

void MenuEffectsHost::calculate(BasicScreen& screen)
{
    ScreenSystem* system = screen.screen_system();
    const float dt = float(system->time()) * 0.001f;
    if (!m_effects && screen.is_enabled() && screen.is_top() && system->actions_empty())
        m_effects = std::make_unique<MainMenuEffects>();
    if (m_effects)
        m_effects->update(dt, system->mouse_position(), nelvo::brisko::is_3d_active());
    // The scenery moves every step: the whole screen is drawn again.
    screen.control()->mark_dirty();
}

void MenuEffectsHost::draw(Vivra::Graphics* g)
{
    if (m_effects)
        m_effects->draw(g);
}

} // namespace nelvo::brannoc::gui
