#include "gui/logo_screen.h"

#include "gui/config_keys.h"
#include "gui/screen_system.h"
#include "nelvo/brisko/high_resolution_timer.h"
#include "nelvo/brisko/logo_fader_screen.h"
#include "nelvo/brisko/skin.h"

#include "platform/window.h"

#include <algorithm>
#include <memory>

namespace nelvo::brannoc::gui {

namespace {

// The longest move of the fader's timer, in seconds: a display that stalls
// for a while moves it by this much when it draws again, so it never skips
// a logo.
constexpr double kLongestMove = 0.25;

class LogoScreen : public nelvo::brisko::LogoFaderScreen {
public:
    LogoScreen(ScreenSystem* system, std::function<void()> on_end)
        : LogoFaderScreen(system), m_on_end(std::move(on_end))
    {
        set_time_step(float(system->time()) * 0.001f);
        set_on_finish([this] { m_finished = true; });
        if (nelvo::brisko::Skin* skin = nelvo::brisko::skin()) {
            m_publisher = skin->image_file("data//logo//publisher", true);
            m_publisher2 = skin->image_file("data//logo//publisher2", true);
            m_developer = skin->image_file("data//logo//developer", true);
        }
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
        // The fader moves its timer once per calculation that follows a
        // drawing. Each move is the real time since the one before, so that
        // a logo shows for its own seconds however few frames are drawn (a
        // window in the background, a headless display); the first is the
        // update step the fader was given.
        if (m_drawn) {
            m_drawn = false;
            const double now = double(m_clock.ticks()) / double(HighResolutionTimer::frequency());
            if (m_moved)
                set_time_step(float(std::min(now - m_last_move, kLongestMove)));
            m_moved = true;
            m_last_move = now;
        }
        LogoFaderScreen::on_calculate();
        if (!m_finished || !is_top())
            return;
        system()->pop_screen();
        if (m_on_end) {
            // The callback may delete this screen.
            std::function<void()> run = m_on_end;
            run();
        }
    }
    void on_screen_control_draw(Vivra::Graphics* g) override
    {
        m_drawn = true;
        LogoFaderScreen::on_screen_control_draw(g);
    }

private:
    std::shared_ptr<Vivra::Image> m_publisher;
    std::shared_ptr<Vivra::Image> m_publisher2;
    std::shared_ptr<Vivra::Image> m_developer;
    std::function<void()> m_on_end;
    bool m_finished = false;
    // Drawn since the last calculation (the fader's own flag starts set).
    bool m_drawn = true;
    bool m_moved = false;
    double m_last_move = 0.0;
    HighResolutionTimer m_clock;
};

std::unique_ptr<LogoScreen> g_logo;

} // namespace

nelvo::brisko::BasicScreen* show_logo_screen(ScreenSystem* system, std::function<void()> on_finished)
{
    g_logo = std::make_unique<LogoScreen>(system, std::move(on_finished));
    system->push_screen(g_logo.get());
    return g_logo.get();
}

void delete_logo_screen() { g_logo.reset(); }

nelvo::brisko::BasicScreen* logo_screen() { return g_logo.get(); }

} // namespace nelvo::brannoc::gui
