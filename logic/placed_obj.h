#pragma once
// Building level objects: a PlacedObj names an object description on a place
// of the level, and create_obj makes the static, animated or compound object
// it stands for and adds it to the game.
//
//     PlacedObj placed("feather", shadow, place_words, placement, "", {}, false);
//     std::shared_ptr<MaterialObj> feather = create_obj(game, placed);
#include "logic/material_obj.h"

#include <memory>
#include <string>
#include <vector>

namespace nelvo::brannoc::logic {

class DynamicObj;
class Game;
class ObjData;
class Place;
struct DynObjMarking;

struct PlacedObj {
    PlacedObj() = default;
    PlacedObj(std::string name, std::string shadow, const MaterialObj::PlaceWords& place_words,
              const AnimationKey& placement, std::string parent_id, std::vector<AnimationKey> placements,
              bool lit)
        : name(std::move(name)), shadow(std::move(shadow)), place_words(place_words), placement(placement),
          parent_id(std::move(parent_id)), placements(std::move(placements)), lit(lit)
    {
    }
    // The description name on a place of the level, shown in window_index:
    // every placement copied from the place carries that window index.
    PlacedObj(std::string name, const Place& place, std::uint32_t window_index);

    std::string name;    // the object description
    std::string shadow;  // the shadow picture; empty for none
    MaterialObj::PlaceWords place_words{0, 0};
    AnimationKey placement;              // the first placement
    std::string parent_id;               // the containing dynamic object; empty for none
    std::vector<AnimationKey> placements;  // one per state of that object
    bool lit = false;
};

// Whether create_obj can make an object of this description: a static one,
// a compound one, or an animated one with states.
bool creatable_obj_data(const ObjData* data);

// Makes the object of the description p.name, fills it from p, puts it into
// its container (when p names one the game has) and adds it to the game.
// A name without a description, a dynamic description and an animated one
// without states throw the run-time error "Cannot create level object: " +
// name, before anything is added.
std::shared_ptr<MaterialObj> create_obj(Game& game, const PlacedObj& p);

// Makes the dynamic object of a level record, with its locks and its states
// in order, and adds it to the game. A key lock comes from the locked flag;
// a mini-game (type and id both given) locks the object even without it, and
// then only the mini-game unlocks it. A record without states throws the
// run-time error "Dynamic object without states: " + its description name,
// before anything is added.
std::shared_ptr<DynamicObj> create_dyn_obj(Game& game, const DynObjMarking& record);

} // namespace nelvo::brannoc::logic
