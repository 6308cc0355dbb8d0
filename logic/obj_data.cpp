#include "logic/obj_data.h"

#include "logic/objs_data_manager.h"
#include "nelvo/log.h"

namespace nelvo::brannoc::logic {

namespace {

const std::string no_presentation;

// Whether the presentation of that name carries every key of keys. One that
// is not described carries none, so it only passes the empty set.
bool presentation_has_keys(const ObjsDataManager& descriptions, const std::string& presentation,
                           const KeySet& keys)
{
    if (keys.empty())
        return true;
    const auto data = descriptions.presentation_data(presentation);
    return data && data->keys.includes(keys);
}

} // namespace

bool StaticObjData::contain_keys(const ObjsDataManager& descriptions, const KeySet& keys) const
{
    return presentation_has_keys(descriptions, presentation, keys);
}

bool DynamicObjData::contain_keys(const ObjsDataManager&, const KeySet& keys) const
{
    nelvo::log_info << "DynamicObjData::contain_keys" << std::endl;
    nelvo::log_info << name << std::endl;
    nelvo::log_info << group << std::endl;
    nelvo::log_info << (item ? "1" : "0") << std::endl;
    nelvo::log_info << (randomable ? "1" : "0") << std::endl;
    keys.dump();
    return false;
}

const std::string& DynamicObjData::main_presentation() const
{
    // A level may name a dynamic object without giving it a state.
    return m_presentations.empty() ? no_presentation : m_presentations.back();
}

bool AnimatedObjData::contain_keys(const ObjsDataManager& descriptions, const KeySet& keys) const
{
    for (const State& state : animation_states.states) {
        if (presentation_has_keys(descriptions, state.presentation, keys))
            return true;
    }
    return false;
}

const std::string& AnimatedObjData::main_presentation() const
{
    // A description without states (or a list not read yet) shows nothing.
    const auto& states = animation_states.states;
    const std::int32_t current = animation_states.current;
    if (current < 0 || static_cast<std::size_t>(current) >= states.size())
        return no_presentation;
    return states[static_cast<std::size_t>(current)].presentation;
}

std::vector<std::string> AnimatedObjData::presentations() const
{
    std::vector<std::string> names;
    names.reserve(animation_states.states.size());
    for (const State& state : animation_states.states)
        names.push_back(state.presentation);
    return names;
}

bool CompoundObjData::contain_keys(const ObjsDataManager& descriptions, const KeySet& keys) const
{
    if (presentation_has_keys(descriptions, presentation, keys))
        return true;
    for (const State& state : states) {
        if (presentation_has_keys(descriptions, state.presentation, keys))
            return true;
    }
    return false;
}

const std::string& CompoundObjData::main_presentation() const
{
    // A compound without parts has no complete look.
    return states.empty() ? no_presentation : states.back().presentation;
}

std::vector<std::string> CompoundObjData::presentations() const
{
    std::vector<std::string> names;
    names.reserve(states.size() + 1);
    names.push_back(presentation);
    for (const State& state : states)
        names.push_back(state.presentation);
    return names;
}

} // namespace nelvo::brannoc::logic
