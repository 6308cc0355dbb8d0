#pragma once
// A place of the level: a spot where the chooser may put an object to find,
// laid out by the designer in the level editor and kept in the level's
// companion file. A place inside a dynamic object (its parent) has one
// placement per state of that object and follows it.
//
//     Place place(AnimationKey(0, 1, Point(120, 80), 4, true));
//     place.keys.add("metal");
//     const AnimationKey& now = place.current_placement(game);
#include "logic/key_set.h"
#include "logic/material_obj.h"
#include "logic/obj_drawing_params.h"

#include <string>
#include <vector>

namespace nelvo::io {
class IStream;
class OStream;
} // namespace nelvo::io

namespace nelvo::brannoc::logic {

class DynamicObj;
class Game;

class Place {
public:
    static constexpr std::uint8_t version = 1;

    // No placement yet.
    Place() = default;
    // A place that does not move: one placement.
    explicit Place(const AnimationKey& placement) : placements{placement} {}
    // A place inside obj: the same placement for each of its states.
    Place(const DynamicObj& obj, const AnimationKey& placement);

    // The placement that applies now: that of the parent's current state,
    // or the first one when there is no parent, the game has no dynamic
    // object of that id, or its state has no placement here. A place
    // without placements throws std::logic_error.
    const AnimationKey& current_placement(const Game& game) const;
    AnimationKey& current_placement(const Game& game);

    // Version byte 1, the parent id, the placements (count, then each), the
    // object name, the shadow, the two place words, the keys, light_on.
    void write(nelvo::io::OStream& stream) const;
    // Replaces every field. A version-0 record ends after the keys and gives
    // light_on false; stops at the first placement that fails.
    void read(nelvo::io::IStream& stream);

    std::string parent_id;  // the dynamic object whose states carry the place; empty for none
    std::string obj_name;   // an object description tied to the place; may be empty
    bool light_on = false;
    std::string shadow;     // the shadow description for an object put here
    MaterialObj::PlaceWords place_words{0, 0};  // handed on to the object put here
    KeySet keys;            // matched against the keys of descriptions
    std::vector<AnimationKey> placements;
};

} // namespace nelvo::brannoc::logic
