#pragma once
// A level object completed part by part: each click with the next part in
// the player's inventory takes that part, adds it and changes the object's
// look. The candlestick that becomes a candle to light is one.
#include "logic/material_obj.h"
#include "logic/obj_data.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace nelvo::brannoc::logic {

class CompoundObj : public MaterialObj {
public:
    static constexpr const char type_name[] = "class nelvo::brannoc::logic::CompoundObj";
    using Part = CompoundObjData::State;

    CompoundObj() = default;
    CompoundObj(const CompoundObj&) = default;
    CompoundObj& operator=(const CompoundObj&) = default;

    // After the material part: version byte 0, the parts (count, then each
    // item name and presentation), the presentation.
    void write(nelvo::io::OStream& stream) const override;
    void read(nelvo::io::IStream& stream) override;
    ~CompoundObj() override = default;

    // With the next part held: takes one of it, shows its look and sends
    // action 13.
    bool on_click() override;
    // Asks for the candle cursor (the part is the light compound's candle)
    // or the attach cursor while the next part is held and the object is
    // accessible, hovered and on top.
    void update(float dt) override;

    std::string current_presentation() const override { return m_presentation; }
    std::vector<AnimationKey> all_placements() const override;

    // The description's parts, in order, and its look without any part.
    void set_from_data(const std::shared_ptr<const CompoundObjData>& data);

    const std::string& presentation() const { return m_presentation; }
    // The parts still missing; the first is the next one.
    const std::list<Part>& parts() const { return m_parts; }

private:
    std::string m_presentation;
    std::list<Part> m_parts;
};

} // namespace nelvo::brannoc::logic
