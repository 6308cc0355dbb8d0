#include "logic/Game.h"

#include "logic/mission.h"
#include "logic/settings.h"
#include "nelvo/crt_random.h"
#include "platform/time.h"

#include <stdexcept>

namespace nelvo::brannoc::logic {

Game::Game()
    : m_lifes(num_lifes.value()), m_keys_holder(this), m_pairs_procedure(*this),
      m_differences_procedure(*this)
{
    // The low 32 bits of the counter: tasks and chosen objects differ from
    // one game to the next.
    nelvo::srand(static_cast<std::uint32_t>(platform::QueryPerformanceCounter()));
}

Game::~Game() = default;

void Game::init(GameCreator& creator, nelvo::io::IStream* saved)
{
    // The view's own order of asking; each function replaces the one held.
    m_object_added = creator.object_added_function();
    m_object_function = creator.object_function();
    m_object_removed = creator.object_removed_function();
    m_action = creator.action_function();
    m_cursor = creator.cursor_function();
    m_shape = creator.shape_function();
    m_dyn_obj_data_reader = creator.dyn_obj_data_reader_function();
    m_presentation_reader = creator.presentation_reader_function();
    m_static_obj_data_reader = creator.static_obj_data_reader_function();
    m_objs_data = creator.objs_data();
    m_level_name = creator.level_name();

    if (saved)
        throw std::logic_error("A saved game cannot be read yet: " + m_level_name);

    m_mission = creator.create_mission();
    if (m_mission)
        m_mission->set_game(this);
    LevelStartState start = creator.level_start_state();
    m_keys_holder.set_keys(std::move(start.keys));
    m_fouls = start.fouls;
    m_tip = 1.0f;

    m_started = true;
}

void Game::send_action(GameActionType type, std::shared_ptr<GameActionData> data)
{
    m_action(std::make_shared<GameAction>(type, std::move(data)));
}

} // namespace nelvo::brannoc::logic
