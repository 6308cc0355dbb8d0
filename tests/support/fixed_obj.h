#pragma once
// The simplest material object, for tests of the game and its index: it
// always shows the presentation it was made with and counts its updates.
//
//     auto lamp = std::make_shared<FixedObj>("lamp", "lamp.png");
//     lamp->set_placement(AnimationKey(0, 0, Point(100, 50), 5, true));
//     game.add_object(lamp);
#include "logic/material_obj.h"

#include <string>
#include <vector>

namespace testing_support {

class FixedObj : public nelvo::brannoc::logic::MaterialObj {
public:
    using AnimationKey = nelvo::brannoc::logic::AnimationKey;

    FixedObj() = default;
    FixedObj(const std::string& name, const std::string& presentation) : m_presentation(presentation)
    {
        set_name(name);
    }
    FixedObj(const std::string& name, const std::string& presentation, const AnimationKey& placement)
        : FixedObj(name, presentation)
    {
        set_placement(placement);
    }

    std::string current_presentation() const override { return m_presentation; }
    std::vector<AnimationKey> all_placements() const override { return {placement()}; }

    void update(float dt) override
    {
        MaterialObj::update(dt);
        ++updates;
    }

    int updates = 0;

private:
    std::string m_presentation;
};

} // namespace testing_support
