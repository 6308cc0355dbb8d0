/*
 * Plans fairies on the game clock and launches them. The planned time is the only state, with
 * infinity for no plan: update() drops the plan at a full meter, draws one when there is none, and
 * launches the fairy once the time is reached.
 */
#include "gui/scene/fairy_spawner.h"

#include "gui/scene/fairy_renderer.h"
#include "gui/scene/game_desktop.h"
#include "logic/Game.h"
#include "logic/game_action.h"
#include "nelvo/brisko/sounds.h"
#include "nelvo/crt_random.h"

#include <limits>
#include <memory>

namespace nelvo::brannoc::gui {

nelvo::brisko::ConfigValueReadOnly<float> g_fairy_appear_interval_min("fairy/@appear_interval_min", 10.0f);
nelvo::brisko::ConfigValueReadOnly<float> g_fairy_appear_interval_max("fairy/@appear_interval_max", 15.0f);

void FairySpawner::update()
{
    const logic::Game& game = m_desktop->game();
    // A tip is ready: no fairy is needed.
    if (game.tip() == 1.0f) {
        m_next_time = std::numeric_limits<float>::infinity();
        return;
    }
    if (m_next_time == std::numeric_limits<float>::infinity()) {
        const float least = g_fairy_appear_interval_min.value();
        const float most = g_fairy_appear_interval_max.value();
        // At game time 50, the default bounds and a draw of half rand_max plan the fairy for 62.5.
        m_next_time = game.time() + (float(nelvo::rand()) * (most - least) / float(nelvo::rand_max) + least);
    }
    if (game.time() < m_next_time)
        return;
    m_next_time = std::numeric_limits<float>::infinity();
    auto fairy = std::make_shared<FairyRenderer>(m_desktop);
    // Added before the action goes out, which carries only a weak pointer, so listeners meet a
    // fairy already in the scene.
    m_desktop->add_renderer(fairy);
    nelvo::brisko::play_sound("data//sound//game//fairy_appear", false);
    m_desktop->on_game_action(std::make_shared<logic::GameAction>(logic::GameActionType::fairy_appear,
                                                                  std::make_shared<GameActionData_Fairy>(fairy)));
}

} // namespace nelvo::brannoc::gui
