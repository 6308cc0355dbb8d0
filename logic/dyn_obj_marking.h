#pragma once
// One object as laid out in the level file (a fixed picture has one state and
// an empty id); the game makes one dynamic object of each (create_dyn_obj).
// It stands apart from the level description so that the builders can name
// it without the level description's own includes.
#include "logic/dynamic_obj.h"

#include <string>
#include <vector>

namespace nelvo::brannoc::logic {

struct DynObjMarking {
    std::string name;  // the description registered for it
    std::string id;
    std::vector<DynamicObj::State> states;
    bool locked = false;
    std::string key_name;
    std::string mini_game_type;  // both empty unless both are given
    std::string mini_game_id;
};

} // namespace nelvo::brannoc::logic
