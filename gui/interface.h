#pragma once
// The in-game interface over the scene. Stand-in: it keeps the two button
// callbacks and whether its buttons are hidden, until the real interface
// (buttons, tasks list, tip meter) is built in its place.
#include <functional>

namespace nelvo::brannoc::gui {

class GameDesktop;

class Interface {
public:
    using Callback = std::function<void()>;

    explicit Interface(GameDesktop* desktop) : m_desktop(desktop) {}

    void hide_buttons() { m_buttons_hidden = true; }
    bool buttons_hidden() const { return m_buttons_hidden; }
    // The menu button's action (the break menu) and the campaign button's.
    void set_menu_callback(Callback callback) { m_on_menu = std::move(callback); }
    void set_campaign_callback(Callback callback) { m_on_campaign = std::move(callback); }
    const Callback& menu_callback() const { return m_on_menu; }
    const Callback& campaign_callback() const { return m_on_campaign; }

private:
    GameDesktop* m_desktop;
    bool m_buttons_hidden = false;
    Callback m_on_menu;
    Callback m_on_campaign;
};

} // namespace nelvo::brannoc::gui
