/*
 * Shows the logo pictures through the fader base class and reports once they are over. The finish
 * handler and the skip option just set m_finished; on_calculate() then pops the screen and runs
 * the end callback. One instance lives in g_logo, which owns it, while the screen system works
 * with a raw pointer.
 */
#include "gui/shell/logo_screen.h"

#include "gui/config_keys.h"
#include "gui/screen_system.h"
#include "nelvo/brisko/logo_fader_screen.h"
#include "nelvo/brisko/skin.h"

#include "platform/window.h"

#include <memory>

namespace nelvo::brannoc::gui {

namespace {

class LogoScreen : public nelvo::brisko::LogoFaderScreen {
public:
    LogoScreen(ScreenSystem* system, std::function<void()> on_end)
        : LogoFaderScreen(system), m_on_end(std::move(on_end))
    {
        set_time_step(float(system->time()) * 0.001f);
        set_on_finish([this] { m_finished = true; });
        if (nelvo::brisko::Skin* skin = nelvo::brisko::skin()) {
            // The images are kept as members, null where loading failed.
            m_publisher = skin->image_file("data//logo//publisher", true);
            m_publisher2 = skin->image_file("data//logo//publisher2", true);
            m_developer = skin->image_file("data//logo//developer", true);
        }
        // The order of this list is the order in which the logos are added to the fader.
        for (const auto* image : {&m_publisher, &m_publisher2, &m_developer})
            if (*image)
                add_image(*image);
        if (g_skip_logo.value())
            m_finished = true;
        platform::ShowCursor(false);
    }
    ~LogoScreen() override
    {
        m_on_end = nullptr;
        m_publisher.reset();
        m_publisher2.reset();
        m_developer.reset();
    }

protected:
    void on_calculate() override
    {
        LogoFaderScreen::on_calculate();
        // While another screen lies on top, the finished logo waits, since pop_screen() would not
        // be aimed at it.
        if (!m_finished || !is_top())
            return;
        system()->pop_screen();
        if (m_on_end) {
            // The callback may delete this screen.
            std::function<void()> run = m_on_end;
            // Running a local copy keeps the function alive if the callback deletes the screen.
            // Nothing after this call may touch a member.
            run();
        }
    }

private:
    std::shared_ptr<Vivra::Image> m_publisher;
    std::shared_ptr<Vivra::Image> m_publisher2;
    std::shared_ptr<Vivra::Image> m_developer;
    std::function<void()> m_on_end;
    bool m_finished = false;
};

std::unique_ptr<LogoScreen> g_logo;

} // namespace

nelvo::brisko::BasicScreen* show_logo_screen(ScreenSystem* system, std::function<void()> on_finished)
{
    // The new screen is fully built before the assignment destroys the one held until then.
    // Pointers to the old one dangle from here on.
    g_logo = std::make_unique<LogoScreen>(system, std::move(on_finished));
    system->push_screen(g_logo.get());
    return g_logo.get();
}

// Does nothing when no logo exists. Pointers from show_logo_screen() and logo_screen() are invalid
// afterwards.
void delete_logo_screen() { g_logo.reset(); }

nelvo::brisko::BasicScreen* logo_screen() { return g_logo.get(); }

} // namespace nelvo::brannoc::gui
