#pragma once
// The plain level object: it always shows the single presentation of its
// static description. Most objects the player searches for are static.
#include "logic/material_obj.h"

#include <string>
#include <vector>

namespace nelvo::brannoc::logic {

class StaticObj : public MaterialObj {
public:
    static constexpr const char type_name[] = "class nelvo::brannoc::logic::StaticObj";

    StaticObj() = default;
    StaticObj(const StaticObj&) = default;
    StaticObj& operator=(const StaticObj&) = default;

    // After the material part: version byte 0.
    void write(nelvo::io::OStream& stream) const override;
    void read(nelvo::io::IStream& stream) override;
    ~StaticObj() override = default;

    // The presentation of the static description named name(); empty
    // without a game or such a description.
    std::string current_presentation() const override;
    // The parent's placements when it has any, else the current placement.
    std::vector<AnimationKey> all_placements() const override;
};

// What static, animated and compound objects answer for all_placements.
std::vector<AnimationKey> placements_or_current(const MaterialObj& obj);

} // namespace nelvo::brannoc::logic
