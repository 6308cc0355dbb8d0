#include "tools/make_demo_content/scene_view.h"

#include "tools/make_demo_content/output.h"
#include "tools/make_demo_content/pictures.h"

#include <cstdint>
#include <string>

namespace demo {

namespace {

struct Cursor {
    const char* name;
    uint32_t colour;     // 0xRRGGBB
    const char* offset;  // hot spot; null: the middle of the picture
};

// The kinds in their order; the pointer is an arrow with its tip at (1, 1),
// the others a ring around their hot spot in the middle. "lock_open" is the
// pointer's arrow: the game asks for it over every object that opens, and a
// level's fixed pictures, its whole scene among them, count as such, so a
// ring there would say "this opens" over every bare wall and floor.
const Cursor kCursors[] = {
    {"pointer", 0xFFFFFF, "1,1"},   {"candle", 0xF0C040, "16,16"}, {"match", 0xE06020, "16,16"},
    {"lock_open", 0xFFFFFF, "1,1"}, {"lock", 0xC04040, "16,16"},   {"magnify", 0x60A0F0, nullptr},
    {"attach", 0xA060E0, "16,16"},    {"turn_on", 0xF0F060, "16,16"},  {"turn_off", 0x808080, "16,16"},
    {"ghost_inside", 0xB0F0F0, "16,16"}, {"ghost_outside", 0x70B0B0, "16,16"}, {"hand", 0xF0D0B0, "16,16"},
    {"dragging", 0xD0A080, "16,16"},
};

Picture arrow()
{
    Picture picture = blank(32, 32);
    // Rows of a right triangle, a black edge around white.
    for (int32_t row = 0; row < 20; ++row) {
        const int32_t width = row * 2 / 3 + 1;
        fill_rect(*picture, 1, 1 + row, width + 1, 1, 0xFF000000);
        if (row > 0 && row < 19 && width > 1)
            fill_rect(*picture, 2, 1 + row, width - 1, 1, 0xFFFFFFFF);
    }
    return picture;
}

Picture ring(uint32_t rgb)
{
    Picture picture = blank(32, 32);
    fill_circle(*picture, 16, 16, 12, 0xFF000000);
    fill_circle(*picture, 16, 16, 10, 0xFF000000u | rgb);
    fill_circle(*picture, 16, 16, 4, 0xFF000000);
    fill_circle(*picture, 16, 16, 2, 0);
    return picture;
}

} // namespace

void add_scene_view_skin_rows(std::vector<SkinRow>& rows)
{
    for (const Cursor& cursor : kCursors)
        if (cursor.offset)
            rows.push_back({std::string("menu/cursors/") + cursor.name, {{"offset", cursor.offset}}});
}

void write_scene_view_pictures(Output& out)
{
    for (const Cursor& cursor : kCursors) {
        const std::string name = cursor.name;
        Picture picture = name == "pointer" || name == "lock_open" ? arrow() : ring(cursor.colour);
        out.write_png(std::string("data/gui/cursors/") + cursor.name + ".png", *picture);
    }

    // The software path's darkening: translucent night blue over the screen.
    Picture darkening = blank(800, 600, 0xD0060A18);
    out.write_png("data/gui/images/darkening_software.png", *darkening);
    // The point light: white, fading out to a black rim (its holes reach as
    // far as the light is bright enough).
    Picture light = blank(128, 128, 0xFF000000);
    for (int32_t r = 63; r > 0; r -= 3) {
        const uint32_t level = uint32_t(255 - r * 4);
        fill_circle(*light, 64, 64, r, 0xFF000000u | level << 16 | level << 8 | level);
    }
    out.write_png("gui/images/lightsource.png", *light);
}

} // namespace demo
