#pragma once
// Decides when a fairy crosses the scene: while the game's tip meter is not
// full, one comes after a random wait of "fairy/@appear_interval_min" to
// "fairy/@appear_interval_max" seconds of game time, and the next wait starts
// at once, so fairies keep coming even while one is still on the screen. A
// full meter stops the countdown; it starts afresh once the meter drops.
//
//     FairySpawner spawner(desktop);
//     spawner.update();   // once a frame, paused or not (the game clock stands still)
#include "nelvo/brisko/config_value.h"

#include <limits>

namespace nelvo::brannoc::gui {

class GameDesktop;

extern nelvo::brisko::ConfigValueReadOnly<float> g_fairy_appear_interval_min;  // "fairy/@appear_interval_min"
extern nelvo::brisko::ConfigValueReadOnly<float> g_fairy_appear_interval_max;  // "fairy/@appear_interval_max"

class FairySpawner {
public:
    explicit FairySpawner(GameDesktop* desktop) : m_desktop(desktop) {}

    // A new fairy joins the desktop's renderers with the sound
    // "fairy_appear" and action 22 carrying it.
    void update();
    // The game time of the next fairy; infinity while none is planned.
    float next_time() const { return m_next_time; }

private:
    GameDesktop* m_desktop;
    float m_next_time = std::numeric_limits<float>::infinity();
};

} // namespace nelvo::brannoc::gui
