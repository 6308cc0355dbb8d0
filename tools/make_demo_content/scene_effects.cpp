/*
 * Supplies the rows and pictures for the feedback around a player's actions. One star table feeds
 * both the picture rows and the later drawing pass, so path, size and colour agree between the
 * two. The row functions merely build vectors, which the getters in tables.cpp join after their
 * own rows; the picture function writes PNG files through Output. It has to run after the pass
 * that writes the picture rows, since both use the same star paths and the later write is the one
 * that stays.
 */
#include "tools/make_demo_content/scene_effects.h"

#include "tools/make_demo_content/output.h"
#include "tools/make_demo_content/pictures.h"
#include "tools/make_demo_content/svg_art.h"

#include <cstdint>
#include <string>

namespace demo {

namespace {

struct Star {
    const char* id;      // resource id
    const char* file;    // below "data/"
    uint32_t colour;     // 0xRRGGBB of the glow
};

const Star kStars[] = {
    {"effect_take_obj", "gui/effects/take_obj.png", 0xFFF0A0},
    {"effect_open_obj__star_moving", "gui/effects/open_star_moving.png", 0xA0D0FF},
    {"effect_open_obj__star_inside", "gui/effects/open_star_inside.png", 0xFFFFFF},
    {"effect_tip_star", "gui/effects/tip_star.png", 0xFFD060},
};

// Side of a star picture in pixels, shared by the rows and the drawing.
constexpr int32_t kCell = 16;

// A four-pointed star with a bright core; the effects draw it additively.
void draw_star(ImageLib::Image& image, uint32_t rgb)
{
    // With a cell of 16 the centre is 8: each ray is 14 long and 2 thick, covering pixels 7 and 8
    // across and 1 to 14 along, which leaves a clear one-pixel margin.
    const int32_t c = kCell / 2;
    fill_rect(image, 1, c - 1, kCell - 2, 2, 0x90000000u | rgb);
    fill_rect(image, c - 1, 1, 2, kCell - 2, 0x90000000u | rgb);
    // Drawn last and opaque, so it covers the crossing of the translucent rays.
    fill_circle(image, c, c, 3, 0xFF000000u | rgb);
}

} // namespace

std::vector<SkinRow> scene_effect_skin_rows()
{
    // The tutor's tooltip (its frame is the shell's) closes with its button.
    return {{"menu/tutor/tooltip/ok",
             {{"position", "150,34"}, {"type", "small"}, {"text_path", "ok"}}}};
}

std::vector<TextRow> scene_effect_text_rows()
{
    return {
        {"menu/tips/need_candle", "A candle belongs here."},
        {"menu/tips/need_match", "Something must light the candle."},
    };
}

std::vector<PictureRow> scene_effect_picture_rows()
{
    std::vector<PictureRow> rows;
    for (const Star& star : kStars)
        rows.push_back({"Common", star.id, star.file, kCell, kCell, star.colour, star.colour, ""});
    return rows;
}

std::vector<SoundRow> scene_effect_sound_rows()
{
    return {
        {"", "sound/game/light_source_changed.wav", {659.25, 880.0}, 0.06},
        {"", "sound/game/foul.wav", {311.13, 233.08}, 0.12},
        {"", "sound/game/take_obj.wav", {880.0, 1174.66}, 0.05},
        {"", "sound/game/take_obj_to_inventory.wav", {880.0, 1046.5, 1318.51}, 0.05},
        {"", "sound/game/dyn_obj_unlock.wav", {523.25, 783.99, 1046.5}, 0.07},
        {"", "sound/game/compound_obj_changed.wav", {587.33, 880.0}, 0.07},
        {"", "sound/game/bad_click.wav", {196.0}, 0.08},
        {"", "sound/game/tip.wav", {1046.5, 1318.51, 1567.98}, 0.06},
        // A dynamic object's state sound ("dyn_obj_state"), one per state.
        {"", "sound/game/dyn_obj_state_0.wav", {440.0, 554.37}, 0.06},
        {"", "sound/game/dyn_obj_state_1.wav", {554.37, 659.25}, 0.06},
        {"", "sound/game/dyn_obj_state_2.wav", {659.25, 440.0}, 0.06},
    };
}

void write_scene_effect_pictures(Output& out)
{
    for (const Star& star : kStars) {
        Picture picture = blank(kCell, kCell);
        draw_star(*picture, star.colour);
        out.write_png(std::string("data/") + star.file, *picture);
    }
    // The file name must match the file_name attribute that light_igniter_objects writes.
    out.write_png("data/gui/objects/match.png", *art_picture("match", 40, 40));
}

std::string light_igniter_objects(std::size_t index)
{
    // Index 3 gives "obj3" for both the opening and the closing tag; an index already used in the
    // file would repeat an element name.
    const std::string element = "obj" + std::to_string(index);
    // An item: taken, it waits among the player's things for what it lights.
    return "  <" + element + ">\n    <name value=\"match\"/>\n    <item value=\"true\"/>\n"
           "    <randomable value=\"false\"/>\n"
           "    <presentation file_name=\"match.png\" title_key=\"titles/match\" key0=\"fire\"/>\n  </" +
           element + ">\n";
}

} // namespace demo
