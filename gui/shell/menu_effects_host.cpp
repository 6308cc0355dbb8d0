#include "gui/shell/menu_effects_host.h"

#include "gui/common/basic_screen.h"
#include "gui/screen_system.h"

#include "nelvo/brisko/app.h"

namespace nelvo::brannoc::gui {

void MenuEffectsHost::calculate(BasicScreen& screen)
{
    ScreenSystem* system = screen.screen_system();
    const float dt = float(system->time()) * 0.001f;
    bool changed = false;
    if (!m_effects && screen.is_enabled() && screen.is_top() && system->actions_empty()) {
        m_effects = std::make_unique<MainMenuEffects>();
        changed = true;
    }
    if (m_effects)
        changed = m_effects->update(dt, system->mouse_position(), nelvo::brisko::is_3d_active()) || changed;
    // Most steps move nothing (the cels turn a few times a second, the stars
    // show only on the 3D display): the screen is drawn again only when the
    // picture changed, so a menu at rest costs next to nothing. Under another
    // screen it is drawn on every step, as that screen is: a see-through one
    // drawn again over the last frame alone would darken its own shadows.
    if (changed || !screen.is_top())
        screen.control()->mark_dirty();
}

void MenuEffectsHost::draw(Vivra::Graphics* g)
{
    if (m_effects)
        m_effects->draw(g);
}

} // namespace nelvo::brannoc::gui
