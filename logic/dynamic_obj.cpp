/*
 * Runs an object that steps through a ring of states, each with its own presentation and
 * placement, and that may be locked by a key or a mini-game. A click on an active, unlocked object
 * goes straight to next_state(). A click on a locked one must first win the mini-game or spend the
 * key; unlock_steps() then announces the unlock, on_unlocked() raises m_advance_pending, and the
 * next update() makes the step. A state marked separate_window opens the game's separate window on
 * entry and closes it on leaving. The methods share m_current_state, which must index m_states
 * whenever there are any.
 */
#include "logic/dynamic_obj.h"

#include "logic/Game.h"
#include "logic/game_action.h"
#include "logic/tasks_list.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"

namespace nelvo::brannoc::logic {

namespace {

nelvo::Factory<DynamicObj> dynamic_obj_factory;

// Flags travel as one byte: write() stores 0 or 1, and any non-zero byte reads as true.
bool read_flag(nelvo::io::IStream& stream)
{
    std::uint8_t value = 0;
    stream >> value;
    return value != 0;
}

} // namespace

void DynamicObj::State::write(nelvo::io::OStream& stream) const
{
    stream << std::uint8_t(0) << presentation;
    placement.write(stream);
    stream << std::uint8_t(separate_window ? 1 : 0);
}

void DynamicObj::State::read(nelvo::io::IStream& stream)
{
    std::uint8_t version = 0;
    stream >> version >> presentation;
    placement.read(stream);
    separate_window = read_flag(stream);
}

void DynamicObj::write(nelvo::io::OStream& stream) const
{
    MaterialObj::write(stream);
    stream << std::uint8_t(1) << m_id;
    stream.write_u32(static_cast<std::uint32_t>(m_states.size()));
    for (const State& state : m_states) {
        if (stream.failed())
            break;
        state.write(stream);
    }
    stream.write_u32(m_current_state);
    stream << std::uint8_t(m_locked ? 1 : 0) << m_key_name << m_mini_game_type << m_mini_game_id;
    // A pending advance is saved too, so a game saved between on_unlocked() and the following
    // update() still makes its step after loading.
    stream << std::uint8_t(m_advance_pending ? 1 : 0) << std::uint8_t(m_active ? 1 : 0)
           << std::uint8_t(m_reserved ? 1 : 0) << std::uint8_t(m_unlock_pending ? 1 : 0);
}

void DynamicObj::read(nelvo::io::IStream& stream)
{
    MaterialObj::read(stream);
    std::uint8_t version = 0;
    stream >> version >> m_id;

    m_states.clear();
    std::uint32_t count = 0;
    if (stream.read_count(count)) {
        // A state is never shorter than its placement's two drawing records.
        m_states.reserve(stream.reserve_bound(count, 64));
        for (std::uint32_t i = 0; i < count; ++i) {
            State state;
            state.read(stream);
            if (stream.failed())
                break;
            // Only a state read completely joins the list; the loop stops at the first failure.
            m_states.push_back(std::move(state));
        }
    }
    stream >> m_current_state;
    m_locked = read_flag(stream);
    stream >> m_key_name >> m_mini_game_type >> m_mini_game_id;
    m_advance_pending = read_flag(stream);
    m_active = read_flag(stream);
    m_reserved = read_flag(stream);
    m_unlock_pending = read_flag(stream);
    if (stream.failed())
        return;

    // Every operation indexes the states by the current one.
    if (m_current_state >= m_states.size()) {
        // With 3 states the indexes 0 to 2 pass and 3 fails. An empty list fails as well, because
        // even index 0 is not below a size of 0.
        nelvo::io::detail::fail_typed_read(
            stream, "Dynamic object '" + m_id + "': its current state " + std::to_string(m_current_state) +
                        " is not one of its " + std::to_string(m_states.size()) + " states.");
        return;
    }

    // Saved while the view was animating the unlock: nobody will report the
    // end of that animation, so the object opens on its first frame.
    if (m_unlock_pending) {
        m_active = true;
        m_advance_pending = true;
        m_unlock_pending = false;
    }
}

// The bound check also covers an object without states, which is in no separate window.
bool DynamicObj::in_separate_window() const
{
    return m_current_state < m_states.size() && m_states[m_current_state].separate_window;
}

// Callbacks and actions hold this weak pointer instead of the raw object, so they don't keep it
// alive. It is empty while the object belongs to no game.
std::weak_ptr<DynamicObj> DynamicObj::self() const
{
    const Game* game = this->game();
    if (!game)
        return {};
    return std::static_pointer_cast<DynamicObj>(game->shared_from(this));
}

std::string DynamicObj::current_presentation() const
{
    return m_current_state < m_states.size() ? m_states[m_current_state].presentation : std::string();
}

std::vector<AnimationKey> DynamicObj::all_placements() const
{
    std::vector<AnimationKey> result;
    result.reserve(m_states.size());
    for (const State& state : m_states)
        result.push_back(state.placement);
    return result;
}

// Joining a game puts the object where its current state says, replacing the placement it had
// before.
void DynamicObj::attached()
{
    MaterialObj::attached();
    if (m_current_state < m_states.size())
        set_placement(m_states[m_current_state].placement);
}

// Moves to the following state, from the last back to the first: with 3 states the index runs 0,
// 1, 2, 0, and with a single state it stays 0. The game also calls this to close the separate
// window when a click lands beside it.
void DynamicObj::next_state()
{
    if (m_states.empty())
        return;
    Game* game = this->game();
    if (in_separate_window() && game) {
        // The window closes before the index moves, because in_separate_window() answers for the
        // current state.
        game->close_separate_window(this);
        if (shape())
            shape()->reset_presentation();
    }

    m_current_state = m_current_state + 1 < m_states.size() ? m_current_state + 1 : 0;
    set_placement(m_states[m_current_state].placement);
    // Without a game the state and placement still change, but nobody is told.
    if (!game)
        return;
    // Using the object may be the level's last task.
    if (const auto& list = game->tasks_list())
        list->clear_necessary_action_for(*this);

    // The game's own pointer names exactly this object: fixed pictures share
    // the empty id, and the two copies of a differences level share one id.
    const std::weak_ptr<DynamicObj> me = self();
    if (m_states[m_current_state].separate_window)
        game->open_separate_window(me);
    // The action goes out last, so listeners find the new state, its placement and any separate
    // window already in place.
    game->send_action(GameActionType::dyn_obj_state_changed, std::make_shared<GameActionData_DynObj>(me));
}

// Only a change from inactive to active is announced. Switching off is silent, and so are
// on_unlocked() and unlock_steps(), which write m_active directly.
void DynamicObj::set_active(bool value)
{
    if (m_active == value)
        return;
    m_active = value;
    if (value) {
        if (Game* game = this->game())
            game->send_action(GameActionType::dyn_obj_activated, std::make_shared<GameActionData_DynObj>(self()));
    }
}

// A lost mini-game changes nothing: the lock stays, and the next click can start the game again.
void DynamicObj::unlock(bool won)
{
    if (won)
        unlock_steps();
}

// Only asks for the step; the state itself changes in the next update(), not inside the caller's
// callback.
bool DynamicObj::on_unlocked()
{
    m_active = true;
    m_advance_pending = true;
    m_unlock_pending = false;
    return true;
}

void DynamicObj::unlock_steps()
{
    m_locked = false;
    // While inactive, the object ignores clicks and sets no cursor, so it can't be used between
    // the unlock and on_unlocked().
    m_active = false;
    Game* game = this->game();
    if (!game) {
        m_unlock_pending = true;
        return;
    }
    // The view may keep on_done after the object has left the game: it then
    // does nothing.
    std::weak_ptr<DynamicObj> me = self();
    auto data = std::make_shared<GameActionDynObjUnlock>(this, [me] {
        auto obj = me.lock();
        return obj ? obj->on_unlocked() : false;
    });
    game->send_action(GameActionType::dyn_obj_unlock, data);
    // When no listener took the callback, the flag records that the opening is still owed;
    // on_unlocked() or loading a save settles it.
    if (!data->done_taken)
        m_unlock_pending = true;
}

void DynamicObj::lock_with_key(const std::string& key_name)
{
    m_locked = true;
    m_key_name = key_name;
}

// If a key was set as well, the mini-game wins: on_click() tries it first and returns without
// looking at the key.
void DynamicObj::lock_with_mini_game(const std::string& type, const std::string& id)
{
    m_locked = true;
    m_mini_game_type = type;
    m_mini_game_id = id;
}

void DynamicObj::set_state_level(std::uint32_t index, std::int32_t level)
{
    if (index >= m_states.size())
        return;
    m_states[index].placement.level = level;
    // The current state's level must also reach the live placement, which otherwise takes a
    // state's values only in attached() and next_state().
    if (index == m_current_state)
        placement().level = level;
}

void DynamicObj::update(float dt)
{
    MaterialObj::update(dt);
    if (m_advance_pending) {
        // The flag falls before the step, so one request gives exactly one step.
        m_advance_pending = false;
        next_state();
    }

    Game* game = this->game();
    // The check for empty states also protects the modulo below from dividing by zero. In the
    // separate window the object leaves the cursor alone.
    if (!game || !m_active || m_states.empty() || in_separate_window() || !game->accessible(this))
        return;
    if (!is_topmost(game->spatial_index().find_all(*game, game->cursor_point())))
        return;
    // The cursor tells what a click would do. In a two-state object whose second state opens the
    // window, state 0 looks ahead to (0 + 1) % 2 = 1 and shows the magnifier.
    if (m_locked)
        game->set_cursor_kind(CursorKind::lock);
    else if (m_states[(m_current_state + 1) % m_states.size()].separate_window)
        game->set_cursor_kind(CursorKind::magnify);
    else
        game->set_cursor_kind(CursorKind::lock_open);
}

bool DynamicObj::on_click()
{
    const bool result = MaterialObj::on_click();
    Game* game = this->game();
    if (!game || !m_active)
        return result;

    if (m_locked) {
        // Both names are needed to start a mini-game; with either one empty, the key decides.
        if (!m_mini_game_type.empty() && !m_mini_game_id.empty()) {
            // The mini-game screen may report after the object has gone.
            std::weak_ptr<DynamicObj> me = self();
            game->send_action(GameActionType::run_mini_game,
                              std::make_shared<GameActionRunMiniGame>(m_mini_game_type, m_mini_game_id,
                                                                      [me](bool won) {
                                                                          if (auto obj = me.lock())
                                                                              obj->unlock(won);
                                                                      }));
            // The click counts as used although the object is still locked; the result comes later
            // through unlock().
            return true;
        }
        // A held key is spent by this call. Without one the object stays locked and the base
        // click's answer stands.
        if (game->keys_holder().remove(m_key_name)) {
            unlock_steps();
            return true;
        }
        return result;
    }

    // Open in the separate window: the click belongs to the objects inside.
    if (in_separate_window())
        return result;
    next_state();
    return true;
}

} // namespace nelvo::brannoc::logic
