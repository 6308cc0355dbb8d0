/*
 * Names the modes, keeps the one clipboard shared by copying and pasting, and steps the plane
 * number within its bounds. A copy puts a new object in the clipboard, and a paste assigns from it
 * without emptying it, so one copy serves many pastes.
 */
#include "gui/editor/editor_modes.h"

#include "logic/place.h"

#include <iterator>

namespace nelvo::brannoc::gui {

std::string mode_name(std::uint32_t mode)
{
    static const char* const names[] = {"default", "texture_corners", "mask_edit", "mask_source_choosing",
                                        "select"};
    // The mode is the index, so the names must stay in the order of EditorMode's values.
    return mode < std::size(names) ? names[mode] : "";
}

std::shared_ptr<logic::ObjDrawingParams>& g_place_params_clipboard()
{
    static std::shared_ptr<logic::ObjDrawingParams> clipboard;
    return clipboard;
}

void copy_place_params(const logic::Game& game, const logic::Place& place)
{
    g_place_params_clipboard() = std::make_shared<logic::ObjDrawingParams>(place.current_placement(game).object_quad);
}

bool paste_place_params(const logic::Game& game, logic::Place& place)
{
    const auto& clipboard = g_place_params_clipboard();
    if (!clipboard)
        return false;
    place.current_placement(game).object_quad = *clipboard;
    return true;
}

std::uint32_t plane_after_inc(std::uint32_t plane, std::size_t planes)
{
    // Adding to plane instead of subtracting from planes keeps zero planes from wrapping round: of
    // 3 planes, 1 goes to 2 and 2 stays.
    return std::size_t(plane) + 1 < planes ? plane + 1 : plane;
}

std::uint32_t plane_after_dec(std::uint32_t plane) { return plane > 0 ? plane - 1 : plane; }

} // namespace nelvo::brannoc::gui
