#pragma once
// The tutor that teaches the player through lessons. Stand-in: the desktop
// builds it and steps it each frame; it teaches nothing until the real tutor
// is built in its place.
namespace nelvo::brannoc {

namespace gui {
class GameDesktop;
class SessionControllerBase;
} // namespace gui

class Tutor {
public:
    Tutor(gui::SessionControllerBase* owner, gui::GameDesktop* desktop) : m_owner(owner), m_desktop(desktop) {}

    // Once a frame while the level's mission plays.
    void update() {}

private:
    gui::SessionControllerBase* m_owner;
    gui::GameDesktop* m_desktop;
};

} // namespace nelvo::brannoc
