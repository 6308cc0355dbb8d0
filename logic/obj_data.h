#pragma once
// Object descriptions: what every object that can appear in a level is, told
// once outside the levels. Four kinds share the base: static objects, dynamic
// objects (described by the levels themselves), animated objects and
// compound objects that are completed from parts.
#include "logic/animation_states.h"
#include "logic/key_set.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nelvo::brannoc::logic {

class ObjsDataManager;

class ObjData {
public:
    // The kinds, as stored and as find_by_kind takes them.
    static constexpr std::uint32_t kind_static = 0;
    static constexpr std::uint32_t kind_dynamic = 1;
    static constexpr std::uint32_t kind_animated = 2;
    static constexpr std::uint32_t kind_compound = 3;

    virtual ~ObjData() = default;
    ObjData(const ObjData&) = delete;
    ObjData& operator=(const ObjData&) = delete;

    // Whether the description's presentations carry every key of keys (an
    // empty set always). A presentation missing from descriptions carries no
    // keys.
    virtual bool contain_keys(const ObjsDataManager& descriptions, const KeySet& keys) const = 0;
    // The presentation that stands for the description in titles and
    // pictures; empty when it has none.
    virtual const std::string& main_presentation() const = 0;
    // Every presentation the description uses, in order.
    virtual std::vector<std::string> presentations() const = 0;

    const std::uint32_t kind;
    std::string name;
    std::string group;
    bool item = false;        // an inventory item (a key, a part), not a thing to find
    bool randomable = false;  // the choosers may place it at random

protected:
    explicit ObjData(std::uint32_t kind) : kind(kind) {}
};

class StaticObjData : public ObjData {
public:
    StaticObjData() : ObjData(kind_static) {}

    bool contain_keys(const ObjsDataManager& descriptions, const KeySet& keys) const override;
    const std::string& main_presentation() const override { return presentation; }
    std::vector<std::string> presentations() const override { return {presentation}; }

    std::string presentation;
};

// Described by a level's own file; the level adds one presentation per state.
// Never chosen by keys.
class DynamicObjData : public ObjData {
public:
    DynamicObjData() : ObjData(kind_dynamic) {}

    // Logs a trace of the description and of keys, and answers false.
    bool contain_keys(const ObjsDataManager& descriptions, const KeySet& keys) const override;
    // The presentation added last.
    const std::string& main_presentation() const override;
    std::vector<std::string> presentations() const override { return m_presentations; }

    void add_presentation(const std::string& presentation) { m_presentations.push_back(presentation); }

    std::string change_state_sound;  // played when the object changes state

private:
    std::vector<std::string> m_presentations;
};

class AnimatedObjData : public ObjData {
public:
    using State = AnimationState;

    AnimatedObjData() : ObjData(kind_animated) {}

    // True when the presentation of any state carries the keys.
    bool contain_keys(const ObjsDataManager& descriptions, const KeySet& keys) const override;
    // The presentation of the current state.
    const std::string& main_presentation() const override;
    std::vector<std::string> presentations() const override;

    AnimationStates animation_states;
};

class CompoundObjData : public ObjData {
public:
    // One part: the item that completes it and the look it gives.
    struct State {
        std::string item_obj_name;
        std::string presentation;
    };

    CompoundObjData() : ObjData(kind_compound) {}

    // True when the look without parts or the look of any state carries the keys.
    bool contain_keys(const ObjsDataManager& descriptions, const KeySet& keys) const override;
    // The complete look: the presentation of the last state.
    const std::string& main_presentation() const override;
    std::vector<std::string> presentations() const override;

    std::string presentation;  // the look without any part
    std::vector<State> states;
};

} // namespace nelvo::brannoc::logic
