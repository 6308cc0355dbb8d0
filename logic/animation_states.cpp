/*
 * Reads an animated object's list of states from a path map and steps through it as a ring.
 * read_states builds a path for each numbered state and hands it to a helper, which reports the
 * end of the list when the presentation is absent.
 */
#include "logic/animation_states.h"

#include "logic/point_text.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/report.h"

namespace nelvo::brannoc::logic {

namespace {

// False when prefix holds no state (the end of the list).
bool read_state_from_map(const nelvo::brisko::XmlPathMap& map, const std::string& prefix,
                         AnimationState& state)
{
    const std::string presentation = prefix + "/presentation/@file_name";
    if (!map.has(presentation))
        return false;
    state.presentation = map.get(presentation);

    const std::string animation = prefix + "/animation/@file_name";
    if (map.has(animation))
        state.animation = map.get(animation);
    // The state's own value is the default, so a missing attribute leaves the time at 0.
    state.animation_time =
        map.value_or_default((prefix + "/@animation_time").c_str(), state.animation_time);
    const std::string new_name = prefix + "/@obj_new_name";
    if (map.has(new_name))
        state.obj_new_name = map.get(new_name);
    const std::string delta = prefix + "/@obj_new_position_delta";
    if (map.has(delta))
        state.obj_new_position_delta = parse_point(map.get(delta));
    const std::string limitation = prefix + "/@obj_new_limitation";
    if (map.has(limitation))
        state.obj_new_limitation = limitation_from_str(map.get(limitation));
    return true;
}

} // namespace

std::uint32_t limitation_from_str(const std::string& text)
{
    if (text == "none")
        return limitation_none;
    if (text == "disable_parent")
        return limitation_disable_parent;
    nelvo::throw_runtime_error(NELVO_HERE, ("Wrong limitation: " + text).c_str());
}

bool AnimationStates::read_states(const nelvo::brisko::XmlPathMap& map, const std::string& prefix)
{
    states.clear();
    current = 0;
    for (unsigned i = 0;; ++i) {
        AnimationState state;
        // Numbering must have no gaps: with state0, state1 and state3 present, only the first two
        // are read.
        if (!read_state_from_map(map, prefix + "/state" + std::to_string(i), state))
            break;
        states.push_back(std::move(state));
    }
    return !states.empty();
}

void AnimationStates::advance()
{
    // From index 2 of 3 states the step gives 3, which wraps to 0; from -1 it gives 0. The size is
    // cast to a signed type so that a negative index compares correctly. An empty list ends at 0.
    ++current;
    if (current >= static_cast<std::int32_t>(states.size()))
        current = 0;
}

} // namespace nelvo::brannoc::logic
