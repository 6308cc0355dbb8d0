#pragma once
// A level object that changes state when it is used: a box that opens, a
// cupboard whose inside is shown in the game's separate window. It walks a
// fixed cycle of states, each with its own presentation and placement; it
// may be locked by a key or by a mini-game that must be won, and it may wait,
// inactive, until the level's tasks are done. Objects placed inside it (their
// parent) follow its state. The level's fixed pictures are dynamic objects
// with one state and an empty id.
//
//     auto box = std::make_shared<DynamicObj>();
//     box->set_name("box");
//     box->set_id("box1");
//     box->add_state({"box_closed.png", closed_key, false});
//     box->add_state({"box_open.png", open_key, false});
//     box->lock_with_key("key_small");
//     game.add_object(box);
#include "logic/material_obj.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nelvo::brannoc::logic {

class DynamicObj : public MaterialObj {
public:
    static constexpr const char type_name[] = "class nelvo::brannoc::logic::DynamicObj";

    struct State {
        std::string presentation;      // shown in this state
        AnimationKey placement;        // where the object stands in this state
        bool separate_window = false;  // shown in the game's separate window

        // Version byte 0, the presentation, the placement, the flag.
        void write(nelvo::io::OStream& stream) const;
        // The same; the version byte is not tested.
        void read(nelvo::io::IStream& stream);
    };

    DynamicObj() = default;
    DynamicObj(const DynamicObj&) = default;
    DynamicObj& operator=(const DynamicObj&) = default;

    // After the material part: version byte 1, the id, the states (count,
    // then each state), the current state, locked, the key name, the
    // mini-game's type and id, and the four flags advance_pending, active,
    // reserved and unlock_pending.
    void write(nelvo::io::OStream& stream) const override;
    // The same fields. A record without states, or whose current state is
    // not one of them, fails the stream. An unlock whose animation had not
    // ended when the game was saved is completed: the object opens on its
    // first frame.
    void read(nelvo::io::IStream& stream) override;
    ~DynamicObj() override = default;

    // Locked: starts the mini-game (action 7) or takes one of the key's
    // object and unlocks (action 9). Ready: moves to the next state. An
    // inactive object, or one open in the separate window, only does what a
    // light source does.
    bool on_click() override;
    // Advances when an unlock has ended, then asks for the lock, magnify or
    // lock-open cursor while the object is hovered and on top.
    void update(float dt) override;
    // Gets the shape and takes the placement of the current state.
    void attached() override;

    std::string current_presentation() const override;
    // The placements of all states, in state order.
    std::vector<AnimationKey> all_placements() const override;

    // One step along the cycle: leaves and enters the separate window as
    // the states say, counts as the necessary action when the tasks list
    // names this object, and sends action 10 naming this object.
    void next_state();
    // Activation sends action 12 once; setting the value it has does nothing.
    void set_active(bool value);
    // The mini-game's answer: a win unlocks, a loss changes nothing.
    void unlock(bool won);
    // The end of the unlock animation: active again, and the next frame
    // opens the object. Always true.
    bool on_unlocked();

    void set_id(const std::string& id) { m_id = id; }
    void lock_with_key(const std::string& key_name);
    void lock_with_mini_game(const std::string& type, const std::string& id);
    void add_state(const State& state) { m_states.push_back(state); }
    // The drawing order of one state's placement (and of the current
    // placement when it is the current state). An index outside the states
    // is ignored.
    void set_state_level(std::uint32_t index, std::int32_t level);

    const std::string& id() const { return m_id; }
    const std::vector<State>& states() const { return m_states; }
    std::uint32_t current_state() const { return m_current_state; }
    bool locked() const { return m_locked; }
    const std::string& key_name() const { return m_key_name; }
    const std::string& mini_game_type() const { return m_mini_game_type; }
    const std::string& mini_game_id() const { return m_mini_game_id; }
    bool advance_pending() const { return m_advance_pending; }
    bool active() const { return m_active; }
    bool reserved() const { return m_reserved; }
    bool unlock_pending() const { return m_unlock_pending; }

private:
    // Whether the current state is open in the separate window.
    bool in_separate_window() const;
    // The game's own pointer to this object; empty outside a game.
    std::weak_ptr<DynamicObj> self() const;
    void unlock_steps();

    std::string m_id;
    std::vector<State> m_states;  // in cycle order
    bool m_locked = false;
    std::string m_key_name;
    std::string m_mini_game_type;
    std::string m_mini_game_id;
    std::uint32_t m_current_state = 0;
    bool m_advance_pending = false;
    bool m_active = true;
    bool m_reserved = true;         // stored and restored, no other use
    bool m_unlock_pending = false;  // action 9 sent, its on_done not called yet
};

} // namespace nelvo::brannoc::logic
