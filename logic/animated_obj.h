#pragma once
// A level object that plays an animation in its place when it is clicked and
// then shows its next state. An animation may leave a new object in the level
// (a clock that drops a feather); each state does so at most once in a game,
// and the new object may keep the animated one from playing while it exists.
#include "logic/animation_states.h"
#include "logic/material_obj.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nelvo::brannoc::logic {

class AnimatedObj : public MaterialObj {
public:
    static constexpr const char type_name[] = "class nelvo::brannoc::logic::AnimatedObj";

    // What one state's animation has left in the level.
    struct Spawn {
        std::weak_ptr<Obj> obj;  // empty when nothing, expired once it is gone
        std::uint32_t count = 0; // objects that state has left (at most 1)
    };

    AnimatedObj() = default;
    AnimatedObj(const AnimatedObj&) = default;
    AnimatedObj& operator=(const AnimatedObj&) = default;

    // After the material part: version byte 0, the presentation, the states
    // (version byte 0, count, each state, the current index), the spawns
    // (count, then each object reference and its count), playing, the end
    // time and the limitation.
    void write(nelvo::io::OStream& stream) const override;
    // The same fields. A record whose current index is not one of its states,
    // or whose spawns do not match its states one for one, fails the stream.
    void read(nelvo::io::IStream& stream) override;
    ~AnimatedObj() override = default;

    // Plays the current state's animation (action 3) when it can; the
    // object shows nothing until the animation ends.
    bool on_click() override;
    // Ends the animation at its end time (leaving the state's new object
    // when it has one and has not left it yet) and moves to the next state;
    // asks for the lock-open cursor while it can play and is hovered on top.
    void update(float dt) override;
    // Gets the shape and shows the current state's presentation.
    void attached() override;

    std::string current_presentation() const override { return m_presentation; }
    std::vector<AnimationKey> all_placements() const override;

    // Copies the description's states and current index, with no spawns.
    void set_from_data(const AnimationStates& states);
    // Whether a click plays: the current state has an animation, and the
    // object the last animation left (when it disables this one) is gone.
    bool can_play() const;

    const std::string& presentation() const { return m_presentation; }
    const AnimationStates& animation_states() const { return m_animation_states; }
    const std::vector<Spawn>& spawned() const { return m_spawned; }
    bool playing() const { return m_playing; }
    float end_time() const { return m_end_time; }
    std::uint32_t limitation() const { return m_limitation; }

private:
    // The current state; null when the index is not one of the states.
    const AnimationState* current() const;
    void spawn(const AnimationState& state);

    std::string m_presentation;  // empty while an animation plays
    AnimationStates m_animation_states;
    std::vector<Spawn> m_spawned;  // one per state
    bool m_playing = false;
    float m_end_time = 0;            // game time, seconds
    std::uint32_t m_limitation = 0;  // of the last object left
};

} // namespace nelvo::brannoc::logic
