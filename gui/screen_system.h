#pragma once
// The game's screen stack: the wrapper's, with the session controller that
// builds and keeps the screens, the game's cursor and the system pointer's
// visibility, and whether the application has the focus.
#include "gui/save_notice.h"
#include "nelvo/brisko/screen_system.h"

#include <cstdint>
#include <memory>

namespace nelvo::brannoc {
class CursorManager;
class GameApp;
namespace core {
class ProfilesList;
}
} // namespace nelvo::brannoc

namespace nelvo::brannoc::gui {

class SessionControllerBase;
class ScreenSystem_Impl_;

class ScreenSystem : public nelvo::brisko::ScreenSystem {
public:
    // Installs the single-player controller, which starts on the first frame.
    ScreenSystem(Vivra::WidgetManager* root, nelvo::brisko::ResourceManager* resources,
                 core::ProfilesList* profiles, GameApp* app);
    // The kept screens go first, then the controller, then the rest.
    ~ScreenSystem() override;

    // Drops the current controller; the new one starts on the next frame.
    void set_session_controller(std::shared_ptr<SessionControllerBase> controller);
    const std::shared_ptr<SessionControllerBase>& session_controller() const;
    CursorManager& cursor_manager() const;
    math::Point2<int> mouse_position() const;
    // The update step in milliseconds.
    std::uint64_t time() const;
    GameApp* app() const;
    // What the player has been told of saves that failed.
    SaveNotice& save_notice() const;

    bool is_app_active() const;
    void set_app_inactive();
    void set_app_active();
    bool controller_started() const;

    // The cursor manager in use (tests give their own; the old one goes).
    void set_cursor_manager_for_testing(std::unique_ptr<CursorManager> manager);

protected:
    void on_calculating() override;
    void on_calculated() override;

private:
    friend class ScreenSystem_Impl_;
    std::unique_ptr<ScreenSystem_Impl_> m_impl;
};

} // namespace nelvo::brannoc::gui
