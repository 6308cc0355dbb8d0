#include "gui/placeholder_screen.h"

#include "gui/game_app.h"
#include "gui/screen_system.h"
#include "nelvo/brisko/skin.h"

namespace nelvo::brannoc::gui {

PlaceholderScreen::PlaceholderScreen(ScreenSystem* system, const std::string& node, Kind kind)
    : BasicScreen(system, node), m_kind(kind)
{
}

void PlaceholderScreen::on_calculate()
{
    nelvo::brisko::BasicScreen::on_calculate();
    if (m_done || !is_top())
        return;
    if (m_kind == Kind::logo) {
        m_done = true;
        system()->pop_screen();
        if (m_on_complete)
            m_on_complete();
    } else if (m_kind == Kind::loading) {
        m_done = true;
        if (nelvo::brisko::Skin* skin = nelvo::brisko::skin())
            skin->load_resources("Common");
        system()->pop_screen();
        if (GameApp* app = game_screen_system()->app())
            app->apply_custom_cursors();
        if (m_on_complete)
            m_on_complete();
    }
}

void PlaceholderScreen::answer(const Callback& callback)
{
    if (m_kind != Kind::confirmation || m_done || !is_top())
        return;
    m_done = true;
    // The callback may replace this screen: keep a copy.
    Callback run = callback;
    system()->pop_screen();
    if (run)
        run();
}

void PlaceholderScreen::on_enter() { answer(m_on_result); }
void PlaceholderScreen::on_escape() { answer(m_on_close); }

} // namespace nelvo::brannoc::gui
