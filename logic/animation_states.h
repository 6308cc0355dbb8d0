#pragma once
// The states of an animated object: what it shows in each state, the
// animation a click plays there and the object that animation leaves behind.
// The animated description reads them from its file; each animated level
// object takes a copy and walks through them.
#include "nelvo/math/vector2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nelvo::brisko {
class XmlPathMap;
}

namespace nelvo::brannoc::logic {

// What the object an animation left behind forbids.
inline constexpr std::uint32_t limitation_none = 0;
// The animated object cannot play again while that object exists.
inline constexpr std::uint32_t limitation_disable_parent = 1;

// "none" or "disable_parent", exactly as written; any other word throws the
// run-time error "Wrong limitation: " + text.
std::uint32_t limitation_from_str(const std::string& text);

struct AnimationState {
    std::string presentation;          // the picture shown in this state
    std::string animation;             // played on a click; empty: none
    float animation_time = 0;          // seconds
    std::string obj_new_name;          // description left behind; empty: none
    nelvo::math::Vector2f obj_new_position_delta;  // its offset from this object
    std::uint32_t obj_new_limitation = limitation_none;
};

class AnimationStates {
public:
    // Empties the list and reads "state0", "state1", … below prefix until
    // the first state without "presentation/@file_name"; current becomes 0.
    // True when at least one state was read. Conversion errors and a wrong
    // limitation word throw.
    bool read_states(const nelvo::brisko::XmlPathMap& map, const std::string& prefix);

    // The next state, back to the first after the last.
    void advance();

    std::vector<AnimationState> states;
    std::int32_t current = -1;  // -1 in a new list
};

} // namespace nelvo::brannoc::logic
