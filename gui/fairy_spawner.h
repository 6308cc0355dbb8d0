#pragma once
// Decides when a fairy crosses the scene. Stand-in: no fairy appears until
// the real spawner is built in its place.
namespace nelvo::brannoc::gui {

class GameDesktop;

class FairySpawner {
public:
    explicit FairySpawner(GameDesktop* desktop) : m_desktop(desktop) {}

    // Once a frame, paused or not.
    void update() {}

private:
    GameDesktop* m_desktop;
};

} // namespace nelvo::brannoc::gui
