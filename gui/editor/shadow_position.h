#pragma once
// Where the level editor draws a place's shadow: the place's point in level
// coordinates (through its plane, then its window), moved so that the shadow
// picture's anchor falls on it, plus the place's own shadow offset.
//
//     logic::Point top_left = place_shadow_position(game, place.current_placement(game),
//                                                   place.shadow, offset);
//
// Beside it, the setter the object drawer uses on its record of four words.
#include "logic/obj_drawing_params.h"
#include "logic/objs_data_manager.h"
#include "logic/planes.h"

#include <array>
#include <cstdint>
#include <string>

namespace nelvo::brannoc::logic {
class Game;
}

namespace nelvo::brannoc::gui {

// The shadow's top-left corner. A plane index past the planes adds no
// plane; a window index past the windows throws std::out_of_range; a shadow
// name without a description has no anchor to take away.
logic::Point place_shadow_position(const logic::ObjsDataManager& objs, const logic::WindowList& windows,
                                   const logic::PlaneList& planes, const logic::AnimationKey& place,
                                   const std::string& shadow, const logic::Point& offset);
// The same over the game's descriptions, windows and planes.
logic::Point place_shadow_position(const logic::Game& game, const logic::AnimationKey& place,
                                   const std::string& shadow, const logic::Point& offset);

// Stores a, b and c into the record's second, third and fourth words.
void set_three_words(std::array<std::uint32_t, 4>& record, std::uint32_t a, std::uint32_t b, std::uint32_t c);

} // namespace nelvo::brannoc::gui
