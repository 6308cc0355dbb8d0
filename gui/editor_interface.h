#pragma once
// The level editor over the scene, made only with the developer switch on.
// Stand-in: it can only be hidden, until the editor is built in its place.
namespace nelvo::brannoc::gui {

class GameDesktop;

class EditorInterface {
public:
    explicit EditorInterface(GameDesktop* desktop) : m_desktop(desktop) {}

    void hide() { m_visible = false; }
    bool is_visible() const { return m_visible; }

private:
    GameDesktop* m_desktop;
    bool m_visible = true;
};

} // namespace nelvo::brannoc::gui
