#include "gui/screen_system.h"

#include "gui/config_keys.h"
#include "gui/common/cursor_manager.h"
#include "gui/game_app.h"
#include "gui/screen_probes.h"
#include "gui/session_controller.h"
#include "nelvo/brisko/config.h"
#include "nelvo/profiler.h"

#include "engine/app/VivraAppBase.h"
#include "engine/display/DDInterface.h"
#include "platform/window.h"

#include <algorithm>

namespace nelvo::brannoc::gui {

class ScreenSystem_Impl_ {
public:
    ScreenSystem_Impl_(ScreenSystem* owner, GameApp* app, core::ProfilesList* profiles)
        : m_owner(owner), m_app(app), m_registry(owner, profiles)
    {
    }

    // Shows or hides the system pointer, calling ShowCursor only on a change
    // so the display counter stays balanced.
    void show_system_cursor(bool show)
    {
        if (show == m_system_cursor_shown)
            return;
        platform::ShowCursor(show);
        m_system_cursor_shown = show;
    }
    void update_system_cursor();

    ScreenSystem* m_owner;
    GameApp* m_app;
    SessionControllerRegistry m_registry;
    std::shared_ptr<SessionControllerBase> m_controller;
    bool m_controller_start_pending = false;
    bool m_controller_started = false;
    bool m_app_inactive = false;
    std::unique_ptr<CursorManager> m_cursor_manager = std::make_unique<CursorManager>();
    bool m_system_cursor_shown = true;
    // For scripted runs only: nothing is written without its variable.
    ScreenProbes m_probes;
    SaveNotice m_save_notice;
};

void ScreenSystem_Impl_::update_system_cursor()
{
    if (!m_cursor_manager->enabled()) {
        show_system_cursor(true);
        return;
    }
    platform::HWND window = Vivra::gVivraApp ? Vivra::gVivraApp->mainWindow : nullptr;
    platform::POINT point{};
    platform::RECT client{};
    if (!window || !platform::GetCursorPos(&point) || !platform::ScreenToClient(window, &point) ||
        !platform::GetClientRect(window, &client))
        return;
    // Full screen on a wider desktop the picture lies between black bars
    // inside the client area; the game draws its pointer only on the
    // picture, so over the bars the system's one must show or none would.
    const Vivra::DDInterface* display = Vivra::gVivraApp->display;
    const Vivra::IntRect picture = display ? display->presentationRect : Vivra::IntRect();
    if (picture.width > 0 && picture.height > 0) {
        client.left = std::max<platform::LONG>(client.left, picture.x);
        client.top = std::max<platform::LONG>(client.top, picture.y);
        client.right = std::min<platform::LONG>(client.right, picture.x + picture.width);
        client.bottom = std::min<platform::LONG>(client.bottom, picture.y + picture.height);
    }
    const bool inside = point.x >= client.left && point.x <= client.right && point.y >= client.top &&
                        point.y <= client.bottom;
    show_system_cursor(!inside);
}

ScreenSystem::ScreenSystem(Vivra::WidgetManager* root, nelvo::brisko::ResourceManager* resources,
                           core::ProfilesList* profiles, GameApp* app)
    : nelvo::brisko::ScreenSystem(root, resources),
      m_impl(std::make_unique<ScreenSystem_Impl_>(this, app, profiles))
{
    set_session_controller(m_impl->m_registry.get_or_create<SingleSessionController>());
}

ScreenSystem::~ScreenSystem()
{
    if (m_impl->m_controller)
        m_impl->m_controller->kept_screens().clear();
    delete_logo_screen();
    m_impl->m_controller.reset();
    m_impl.reset();
}

void ScreenSystem::set_session_controller(std::shared_ptr<SessionControllerBase> controller)
{
    m_impl->m_controller.reset();
    m_impl->m_controller = std::move(controller);
    m_impl->m_controller_start_pending = true;
}

const std::shared_ptr<SessionControllerBase>& ScreenSystem::session_controller() const
{
    return m_impl->m_controller;
}

CursorManager& ScreenSystem::cursor_manager() const { return *m_impl->m_cursor_manager; }

void ScreenSystem::set_cursor_manager_for_testing(std::unique_ptr<CursorManager> manager)
{
    m_impl->m_cursor_manager = std::move(manager);
}

math::Point2<int> ScreenSystem::mouse_position() const { return input()->position(); }

std::uint64_t ScreenSystem::time() const { return m_impl->m_app ? m_impl->m_app->step_time() : 10; }

GameApp* ScreenSystem::app() const { return m_impl->m_app; }

SaveNotice& ScreenSystem::save_notice() const { return m_impl->m_save_notice; }

bool ScreenSystem::is_app_active() const { return !m_impl->m_app_inactive; }
void ScreenSystem::set_app_inactive() { m_impl->m_app_inactive = true; }
void ScreenSystem::set_app_active() { m_impl->m_app_inactive = false; }
bool ScreenSystem::controller_started() const { return m_impl->m_controller_started; }

void ScreenSystem::on_calculating()
{
    nelvo::ProfileScope scope("brannoc::ScreenSystem::on_calculating()", false, false);
    if (m_impl->m_controller_start_pending && m_impl->m_controller) {
        m_impl->m_controller->start();
        m_impl->m_controller_start_pending = false;
        m_impl->m_controller_started = true;
    }
    if (m_impl->m_controller)
        m_impl->m_controller->on_calculate(time() * 1000);
    const math::Point2<int> mouse = mouse_position();
    m_impl->m_cursor_manager->set_cursor_pos(mouse.x, mouse.y);
    m_impl->m_cursor_manager->set_enabled(nelvo::brisko::user_config().get("screen/@custom_cursors", false));
    m_impl->update_system_cursor();
}

// Written once the screens have taken their step, so that a screen just come
// to the top is told as it will be drawn (its controls rebuilt, the changes
// it asked for queued), not as it was left.
void ScreenSystem::on_calculated() { m_impl->m_probes.after_step(*this); }

} // namespace nelvo::brannoc::gui
