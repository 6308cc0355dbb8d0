/*
 * Loads a resource group in short slices from the frame callback, so the screen can keep drawing
 * its progress. Activation starts the group, and on_calculate() then runs load_slice() and either
 * widens the progress image or, once, calls on_all_loaded(). Closing goes through m_done: the
 * automatic path and the continue button both just set it, and a later on_calculate() pops the
 * screen and runs the callback. The manager is reached through LoadingResources, so another source
 * can take its place.
 */
#include "gui/shell/loading_screen.h"

#include "gui/config_keys.h"
#include "gui/game_app.h"
#include "gui/screen_system.h"
#include "nelvo/brisko/high_resolution_timer.h"
#include "nelvo/brisko/resource_manager.h"
#include "nelvo/log.h"
#include "nelvo/profiler.h"
#include "nelvo/report.h"

#include "platform/time.h"
#include "platform/window.h"

namespace nelvo::brannoc::gui {

namespace {

// The wrapper's resource manager.
class ManagerResources : public LoadingResources {
public:
    // The manager isn't owned and may be null. Both counts are then 0 and therefore equal, so the
    // screen completes on its first frame without loading anything.
    explicit ManagerResources(nelvo::brisko::ResourceManager* manager) : m_manager(manager) {}

    void start_group(const std::string& group) override
    {
        if (m_manager)
            m_manager->start_group(group);
    }
    bool load_next() override { return m_manager && m_manager->load_next(); }
    std::int32_t loaded_count() const override { return m_manager ? m_manager->loaded_count() : 0; }
    std::int32_t total_count() const override { return m_manager ? m_manager->total_count() : 0; }
    std::string error_text() const override { return m_manager ? m_manager->GetErrorText() : std::string(); }

private:
    nelvo::brisko::ResourceManager* m_manager;
};

} // namespace

LoadingScreen::LoadingScreen(ScreenSystem* system, const std::string& skin_root, bool)
    : BasicScreen(system, skin_root), m_progress(control(), skin_root + "/progress"),
      m_continue(control(), skin_root + "/continue"),
      m_resources(std::make_unique<ManagerResources>(system->resource_manager()))
{
    m_continue.set_action([this] { on_continue(); });
    // Stays hidden until on_all_loaded() shows it, and is never shown when the screen closes by
    // itself.
    m_continue.hide();
}

std::unique_ptr<LoadingScreen> LoadingScreen::create(ScreenSystem* system, const std::string& skin_root, bool flag)
{
    return std::make_unique<LoadingScreen>(system, skin_root, flag);
}

LoadingScreen::~LoadingScreen() = default;

void LoadingScreen::set_resources_for_testing(std::unique_ptr<LoadingResources> resources)
{
    // Has to happen before activation, because on_activated() starts the group on whichever object
    // is held at that moment.
    m_resources = std::move(resources);
}

void LoadingScreen::on_continue()
{
    // Only a flag, so the screen isn't popped from inside its own button's action; on_calculate()
    // does that.
    m_done = true;
    if (GameApp* app = screen_system()->app())
        app->apply_custom_cursors();
}

void LoadingScreen::on_activated()
{
    BasicScreen::on_activated();
    screen_system()->set_busy(false);
    m_resources->start_group("Common");
}

void LoadingScreen::on_deactivated()
{
    BasicScreen::on_deactivated();
    screen_system()->set_busy(true);
}

void LoadingScreen::on_calculate()
{
    nelvo::ProfileScope scope("LoadingScreen::on_calculate()", false, false);
    nelvo::brisko::BasicScreen::on_calculate();
    // pop_screen() takes no argument, so the screen waits until it is on top before calling it.
    if (m_done && is_top()) {
        platform::ShowCursor(true);
        system()->pop_screen();
        if (m_on_complete) {
            // Runs a copy, so a callback that calls set_on_complete() doesn't destroy the function
            // being executed.
            std::function<void()> run = m_on_complete;
            run();
        }
    }
    load_slice();
    // Either sign is enough: equal counts, or a group that ended with its counts still apart.
    const bool all_loaded = m_group_over || m_resources->loaded_count() == m_resources->total_count();
    if (!all_loaded) {
        const nelvo::brisko::Control::Size image = m_progress.image_size();
        const auto total = std::uint32_t(m_resources->total_count());
        const auto loaded = std::uint32_t(m_resources->loaded_count());
        // Multiplying before dividing keeps the integer result useful: for a 400 pixel image with
        // 30 of 120 loaded, 400 * 30 / 120 is 100, whereas 30 / 120 alone would be 0.
        m_progress.set_dimensions({int(std::uint32_t(image.width) * loaded / total), image.height});
    } else if (!m_complete) {
        on_all_loaded();
    }
    // Runs on every frame, also while the continue button waits for its click.
    platform::Sleep(5);
}

void LoadingScreen::load_slice()
{
    const HighResolutionTimer slice;
    const std::uint64_t tick = g_loading_tick.value();
    try {
        while (!m_group_over && m_resources->loaded_count() != m_resources->total_count()) {
            if (!m_resources->load_next()) {
                // A resource loaded before the group started is never counted:
                // the group is over all the same.
                m_group_over = true;
                if (m_resources->loaded_count() != m_resources->total_count())
                    nelvo::log_warning << "loading: the group ended with " << m_resources->loaded_count() << " of "
                                       << m_resources->total_count() << " resources counted" << std::endl;
                break;
            }
            // Checked after a load, so a call with work left tries at least one resource, and a
            // slow one can overrun the slice. With a tick of 10 and loads of 4 ms each, the slice
            // ends after the third, at about 12 ms.
            if (slice.milliseconds() >= tick)
                break;
        }
    } catch (...) {
        // The text comes from the resources and not from the caught exception, whose own message
        // is dropped.
        const std::string text = m_resources->error_text();
        nelvo::throw_runtime_error(
            {"gui\\LoadingScreen", 99, "nelvo::brannoc::gui::LoadingScreen::on_calculate"}, text.c_str());
    }
}

void LoadingScreen::on_all_loaded()
{
    // Sets the full width outright, because the partial width is no longer computed once loading
    // is over and the counts may never have met.
    m_progress.set_dimensions(m_progress.image_size());
    m_complete = true;
    screen_system()->set_busy(true);
    if (g_loading_close_auto.value()) {
        // The m_done test in on_calculate() has already passed for this frame, so the finished
        // progress image gets one more frame before the pop.
        m_done = true;
        if (GameApp* app = screen_system()->app())
            app->apply_custom_cursors();
    } else {
        m_continue.set_visible(true);
    }
}

} // namespace nelvo::brannoc::gui
