/*
 * Runs a clickable object through a ring of states, playing an animation between one state and the
 * next. on_click starts the animation and fixes its end time; update later ends it, calls spawn if
 * the state leaves an object, and advances the state index. The index ties the states to
 * m_spawned, which holds one entry for each state, so spawn has to run before the index moves.
 * What a state left behind feeds back into can_play, which decides both whether a click works and
 * which cursor is shown. write and read carry all of this through a stream, including an animation
 * in progress.
 */
#include "logic/animated_obj.h"

#include "logic/Game.h"
#include "logic/dynamic_obj.h"
#include "logic/game_action.h"
#include "logic/objs_data_manager.h"
#include "logic/placed_obj.h"
#include "logic/static_obj.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"
#include "nelvo/log.h"

namespace nelvo::brannoc::logic {

namespace {

nelvo::Factory<AnimatedObj> animated_obj_factory;

void write_state(nelvo::io::OStream& stream, const AnimationState& state)
{
    stream << std::uint8_t(0) << state.presentation << state.animation << state.animation_time
           << state.obj_new_name << state.obj_new_position_delta.x << state.obj_new_position_delta.y;
    stream.write_u32(state.obj_new_limitation);
}

// Takes the fields in exactly the order write_state puts them; a field added to one has to be
// added at the same place in the other, or everything after it is read out of step.
void read_state(nelvo::io::IStream& stream, AnimationState& state)
{
    std::uint8_t version = 0;
    stream >> version >> state.presentation >> state.animation >> state.animation_time >>
        state.obj_new_name >> state.obj_new_position_delta.x >> state.obj_new_position_delta.y >>
        state.obj_new_limitation;
}

} // namespace

void AnimatedObj::write(nelvo::io::OStream& stream) const
{
    MaterialObj::write(stream);
    stream << std::uint8_t(0) << m_presentation;

    stream << std::uint8_t(0);
    stream.write_u32(static_cast<std::uint32_t>(m_animation_states.states.size()));
    for (const AnimationState& state : m_animation_states.states) {
        // A failed stream ends the loop early, so a long list is not pushed into a stream that no
        // longer takes it.
        if (stream.failed())
            break;
        write_state(stream, state);
    }
    stream << m_animation_states.current;

    stream.write_u32(static_cast<std::uint32_t>(m_spawned.size()));
    for (const Spawn& spawn : m_spawned) {
        if (stream.failed())
            break;
        stream << spawn.obj;
        stream.write_u32(spawn.count);
    }
    stream << std::uint8_t(m_playing ? 1 : 0) << m_end_time;
    stream.write_u32(m_limitation);
}

void AnimatedObj::read(nelvo::io::IStream& stream)
{
    MaterialObj::read(stream);
    std::uint8_t version = 0;
    stream >> version >> m_presentation;

    stream >> version;
    // Cleared first, so reading into an object that already has states replaces them instead of
    // appending.
    m_animation_states.states.clear();
    std::uint32_t count = 0;
    if (stream.read_count(count)) {
        // A state holds at least its version, three lengths and 16 bytes of
        // values.
        m_animation_states.states.reserve(stream.reserve_bound(count, 33));
        for (std::uint32_t i = 0; i < count; ++i) {
            AnimationState state;
            read_state(stream, state);
            // Tested before the push, so a state cut short by the end of the data never enters the
            // list.
            if (stream.failed())
                break;
            m_animation_states.states.push_back(std::move(state));
        }
    }
    stream >> m_animation_states.current;

    m_spawned.clear();
    count = 0;
    if (stream.read_count(count)) {
        m_spawned.reserve(stream.reserve_bound(count, 12));
        for (std::uint32_t i = 0; i < count; ++i) {
            Spawn spawn;
            stream >> spawn.obj >> spawn.count;
            if (stream.failed())
                break;
            m_spawned.push_back(std::move(spawn));
        }
    }
    std::uint8_t playing = 0;
    stream >> playing >> m_end_time >> m_limitation;
    m_playing = playing != 0;
    // The check below is only for records that were read whole; after an earlier failure the lists
    // may be partly filled, and that first failure is the one to report.
    if (stream.failed())
        return;

    // Every operation indexes the states and the spawns by the current index.
    const std::size_t states = m_animation_states.states.size();
    // With 3 states, an index of 3 or only 2 spawns fails here. A record with no states fails as
    // well, since no index is then valid.
    if (!current() || m_spawned.size() != states)
        nelvo::io::detail::fail_typed_read(
            stream, "Animated object '" + name() + "': current state " +
                        std::to_string(m_animation_states.current) + " of " + std::to_string(states) +
                        " states, " + std::to_string(m_spawned.size()) + " spawns.");
}

// The sign is tested before the cast because -1, the index of a new list, would otherwise become a
// huge unsigned number. The pointer leads into the states vector, so it must not be kept across a
// change of that vector.
const AnimationState* AnimatedObj::current() const
{
    const std::int32_t index = m_animation_states.current;
    if (index < 0 || static_cast<std::size_t>(index) >= m_animation_states.states.size())
        return nullptr;
    return &m_animation_states.states[static_cast<std::size_t>(index)];
}

void AnimatedObj::set_from_data(const AnimationStates& states)
{
    m_animation_states = states;
    // One blank entry for each state keeps the two lists the same length. The presentation is not
    // touched here; attached sets it from the current state.
    m_spawned.assign(states.states.size(), Spawn());
}

std::vector<AnimationKey> AnimatedObj::all_placements() const
{
    return placements_or_current(*this);
}

void AnimatedObj::attached()
{
    MaterialObj::attached();
    const AnimationState* state = current();
    m_presentation = state ? state->presentation : std::string();
}

bool AnimatedObj::can_play() const
{
    const AnimationState* state = current();
    if (!state)
        return false;
    // The object that blocks was left by the state before the current one, because update advances
    // right after spawning. The step back wraps: with 3 states and index 0 the entry looked at is
    // 2, and with a single state it is the state's own. An entry that never left anything holds an
    // empty weak pointer, which counts as expired and does not block.
    if (m_limitation == limitation_disable_parent) {
        const std::size_t index = static_cast<std::size_t>(m_animation_states.current);
        const std::size_t previous = index == 0 ? m_animation_states.states.size() - 1 : index - 1;
        if (previous < m_spawned.size() && !m_spawned[previous].obj.expired())
            return false;
    }
    return !state->animation.empty();
}

bool AnimatedObj::on_click()
{
    const bool result = MaterialObj::on_click();
    Game* game = this->game();
    if (!game || !can_play())
        return result;

    // can_play has just returned true, which it does only when current() is not null, so the
    // dereference holds.
    const AnimationState& state = *current();
    // The animation stands in the object's place while it plays.
    m_presentation.clear();
    game->send_action(GameActionType::animation,
                      std::make_shared<GameActionAnimation>(state.animation, placement(), state.animation_time));
    m_playing = true;
    // The end is a point in game time, not a countdown: a click at 12.0 with a time of 1.5 ends at
    // the first update where the clock is at 13.5 or later.
    m_end_time = game->time() + state.animation_time;
    return true;
}

void AnimatedObj::update(float dt)
{
    MaterialObj::update(dt);
    Game* game = this->game();
    if (!game)
        return;

    if (m_playing && game->time() >= m_end_time) {
        m_playing = false;
        if (const AnimationState* state = current()) {
            const std::size_t index = static_cast<std::size_t>(m_animation_states.current);
            // The count, not the weak pointer, keeps a state from leaving a second object: it
            // stays at 1 after the object is gone and the ring comes round again.
            if (!state->obj_new_name.empty() && index < m_spawned.size() && m_spawned[index].count == 0)
                spawn(*state);
            m_animation_states.advance();
            const AnimationState* next = current();
            m_presentation = next ? next->presentation : std::string();
        }
    }

    // Comes after the state change, so the cursor follows the state just reached. can_play is
    // asked first, which spares the spatial search when a click would do nothing.
    if (can_play() && is_topmost(game->spatial_index().find_all(*game, game->cursor_point())))
        game->set_cursor_kind(CursorKind::lock_open);
}

// Uses the game without a null test and indexes m_spawned by the current state, so it may be
// called only where both have been checked, as update does.
void AnimatedObj::spawn(const AnimationState& state)
{
    Game& game = *this->game();
    // A level in play never fails on its data: a new object without a usable
    // description is left out.
    ObjsDataManager::ObjDataPtr data;
    if (game.objs_data())
        data = ObjsDataManager(game.objs_data()).obj_data(state.obj_new_name);
    if (!creatable_obj_data(data.get())) {
        nelvo::log_warning << "Animated object '" << name() << "' cannot leave '" << state.obj_new_name
                           << "': no such static, animated or compound object." << std::endl;
        // The count is still 0 here, so the same state tries again the next time its animation
        // ends.
        return;
    }

    AnimationKey at = placement();
    at.position += state.obj_new_position_delta;
    at.level += 1;  // one level above this object
    std::string parent_id;
    if (auto parent = this->parent().lock())
        parent_id = parent->id();
    // The parent's placements are handed on without the delta.
    PlacedObj placed(state.obj_new_name, shadow(), place_words(), at, parent_id, placements(), false);
    std::shared_ptr<MaterialObj> made = create_obj(game, placed);

    Spawn& spawn = m_spawned[static_cast<std::size_t>(m_animation_states.current)];
    // Only a weak reference is kept, so this object does not keep the new one alive, and can_play
    // can tell when it has gone.
    spawn.obj = made;
    spawn.count += 1;
    // One limitation serves the whole object: the latest spawn replaces it, so a later state that
    // leaves something with limitation_none lifts an earlier limitation_disable_parent.
    m_limitation = state.obj_new_limitation;
}

} // namespace nelvo::brannoc::logic
