/*
 * Shows a still picture and a title over moving scenery until the player leaves. Each on_calculate
 * advances the scenery that the next draw paints, and the button and Escape share one way out,
 * on_escape.
 */
#include "gui/shell/credits_screen.h"

#include "gui/common/node_names.h"
#include "gui/screen_system.h"
#include "gui/common/skin_image_loader.h"

#include "nelvo/profiler.h"
#include "nelvo/report.h"

#include "engine/graphics/Graphics.h"

#include <string>

namespace nelvo::brannoc::gui {

CreditsScreen::CreditsScreen(ScreenSystem* system)
    : BasicScreen(system, node_credits), m_ok_button(control(), std::string(node_credits) + "/ok"),
      m_images(std::make_shared<SkinImageLoader>())
{
    m_ok_button.set_action([this] { on_escape(); });
}

CreditsScreen::~CreditsScreen() = default;

void CreditsScreen::on_calculate()
{
    nelvo::ProfileScope scope("CreditsScreen::on_calculate()", false, false);
    BasicScreen::on_calculate();
    m_effects.calculate(*this);
}

void CreditsScreen::on_escape() { system()->pop_screen(); }

// Later layers cover earlier ones, so the order matters. Both images are looked up by path on
// every draw; a missing background is skipped silently, while a missing title is reported.
void CreditsScreen::on_screen_control_draw(Vivra::Graphics* g)
{
    nelvo::ProfileScope scope("CreditsScreen::on_screen_control_draw", false, false);
    m_effects.draw(g);
    if (const auto picture = m_images.image("data\\Gui\\Backgrounds\\credits-background"))
        g->DrawImage(picture.get(), 0, 0);
    if (const auto title = m_images.image("data\\Gui\\Backgrounds\\menu-title"))
        g->DrawImage(title.get(), 0, 0);
    else
        nelvo::report_expectation("title");
}

} // namespace nelvo::brannoc::gui
