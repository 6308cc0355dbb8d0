/*
 * Works out where a shadow picture's top-left corner goes in level coordinates. The overload
 * taking a game only gathers its descriptions, windows and planes and hands them to the other,
 * which does the arithmetic.
 */
#include "gui/editor/shadow_position.h"

#include "logic/Game.h"
#include "logic/presentation_data.h"

namespace nelvo::brannoc::gui {

logic::Point place_shadow_position(const logic::ObjsDataManager& objs, const logic::WindowList& windows,
                                   const logic::PlaneList& planes, const logic::AnimationKey& place,
                                   const std::string& shadow, const logic::Point& offset)
{
    logic::Point p = place.position;
    if (const logic::Plane* plane = planes.plane(unsigned(place.plane_index)))
        p = plane->to_level(p);
    p = windows.window(place.window_index).to_level(p);
    // The lookup is made only when description data is loaded; otherwise the anchor stays at the
    // default point.
    const std::shared_ptr<logic::ShadowData> data = objs.data() ? objs.shadow_data(shadow) : nullptr;
    const logic::Point anchor = data ? data->junction_point : logic::Point();
    // With the place at x = 100, an anchor at 30 and an offset of 5, the corner lies at 75.
    return logic::Point(p.x - anchor.x + offset.x, p.y - anchor.y + offset.y);
}

logic::Point place_shadow_position(const logic::Game& game, const logic::AnimationKey& place,
                                   const std::string& shadow, const logic::Point& offset)
{
    return place_shadow_position(logic::ObjsDataManager(game.objs_data()), game.windows(), game.planes(), place,
                                 shadow, offset);
}

void set_three_words(std::array<std::uint32_t, 4>& record, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    record[1] = a;
    record[2] = b;
    record[3] = c;
}

} // namespace nelvo::brannoc::gui
