#pragma once
// What the level editor measures of object pictures: the picture and anchor
// an object description shows now, the rectangle a presentation covers under
// a state's drawing parameters, and whether things of one plane overlap. The
// drawing-order buttons move a place's state just past the nearest thing of
// its plane that overlaps it.
//
//     ObjImageInfo info = find_obj_image(objects, images, place.obj_name);
//     if (info.found)
//         key.object_quad.set_rect(picture_size(*info.image), {info.anchor_x, info.anchor_y});
//
// A name that names no description, presentation or picture has no
// rectangle: it overlaps nothing, and a place naming it is skipped.
#include "logic/objs_data_manager.h"
#include "logic/place.h"
#include "logic/planes.h"

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vivra {
class Image;
}

namespace nelvo::brannoc::core {
class ObjImagesCache;
}

namespace nelvo::brannoc::logic {
class Game;
}

namespace nelvo::brannoc::gui {

class GameDesktop;

using PlaceList = std::list<logic::Place>;

// Four floats, left and top included, right and bottom excluded.
struct FloatRect {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

// left <= x < right and top <= y < bottom.
bool rect_contains(const FloatRect& rect, const logic::Point& point);

struct ObjImageInfo {
    bool found = false;
    std::shared_ptr<Vivra::Image> image;
    // The presentation's anchor over one cel's width and height.
    float anchor_x = 0;
    float anchor_y = 0;
};

// The picture of the description's current presentation, loaded through
// images on a miss. Not found for a missing description, a description
// without a current presentation of its own (a dynamic one), a missing
// presentation or picture, or a picture without cels.
ObjImageInfo find_obj_image(const logic::ObjsDataManager& objects, core::ObjImagesCache& images,
                            const std::string& object_name);
ObjImageInfo find_obj_image(GameDesktop* desktop, const std::string& object_name);

// The picture's width and height as floats.
logic::Point picture_size(const Vivra::Image& image);

// Where the placement's level point lies inside the picture's quad: the
// found picture's anchor mapped through the key's quad; (0, 0) when nothing
// was found.
logic::Point anchor_offset(const ObjImageInfo& info, const logic::AnimationKey& key);

// The rectangle, in the key's plane coordinates, that the presentation covers
// drawn with the key's main parameters. Refits the key's quad to the picture
// (size and anchor over the whole picture) first. None when the presentation
// or its picture is missing or the picture is empty.
std::optional<FloatRect> presentation_rect(core::ObjImagesCache& images, const logic::ObjsDataManager& objects,
                                           const std::string& presentation, logic::AnimationKey& key);
// Both rectangles exist and overlap; rectangles that only touch do not.
bool rects_overlap(core::ObjImagesCache& images, const logic::ObjsDataManager& objects, const std::string& name_a,
                   const std::string& name_b, logic::AnimationKey& key_a, logic::AnimationKey& key_b);
// Some name of names_a overlaps name_b.
bool overlaps_any(core::ObjImagesCache& images, const logic::ObjsDataManager& objects,
                  const std::vector<std::string>& names_a, const std::string& name_b, logic::AnimationKey& key_a,
                  logic::AnimationKey& key_b);
// Some name of names_b overlaps some name of names_a.
bool lists_overlap(core::ObjImagesCache& images, const logic::ObjsDataManager& objects,
                   const std::vector<std::string>& names_a, const std::vector<std::string>& names_b,
                   logic::AnimationKey& key_a, logic::AnimationKey& key_b);

// The drawing-order step of "/obj_up" (toward the viewer, +1) and "/obj_down"
// (-1): the selected place's current state moves just past the nearest
// level, at or beyond its own, of an object-record placement or of another
// place's state that lies on plane and overlaps it, and everything of the
// plane from the new level on moves one further to make room. The object
// records and the game's dynamic objects change with them (outside any undo
// document). False, nothing changed, when the place has no description or
// nothing overlaps it.
bool move_in_drawing_order(logic::Game& game, core::ObjImagesCache& images, PlaceList& places,
                           PlaceList::iterator selected, unsigned plane, int direction);

} // namespace nelvo::brannoc::gui
