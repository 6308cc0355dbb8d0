#pragma once
// Vector art: the demo's drawings are SVG sources kept under art/, rendered
// by librsvg (through cairo) at the size the skin asks for. The same source
// and the same libraries give the same pixels, so the output stays
// byte-for-byte repeatable.
#include "tools/make_demo_content/pictures.h"
#include "tools/make_demo_content/tables.h"

#include <string>

namespace demo {

// The text of "<art folder>/<name>.svg"; throws when it cannot be read.
std::string art_source(const std::string& name);

// The drawing scaled to fill width × height (its viewBox stretched to the
// picture), in straight (not premultiplied) 0xAARRGGBB. Throws on bad SVG.
Picture render_svg(const std::string& svg, int32_t width, int32_t height);

// A drawing of art/, named "name" or "name|{KEY}=value|{KEY2}=value2": each
// {KEY} of the source replaced by its value first, so that one source draws
// a family of pictures (a chest's lock colour, a level button's picture).
Picture art_picture(const std::string& art, int32_t width, int32_t height);

// Small pictures to fill a source's {PICTURE}: a level's place, or what is
// played there, on its button (by name: "house", "tree", "candle", "chest",
// "key", "bridge", "gear", "puzzle", "book", "picture", "list", "pair",
// "halves", "tower"; an unknown name throws), a comics panel's scene.
std::string level_button_art(const std::string& place, bool lit);
// A level button's two pictures, "gui/buttons/levels/<id>-normal.png" and its
// lit "-normal-active.png", drawn from place's art.
std::vector<PictureRow> level_button_pictures(const std::string& id, const std::string& place);
// "#RRGGBB", as the drawings take a colour.
std::string hex_rgb(uint32_t rgb);
std::string comics_art(int index);

// Draws `top` over `image` at (x, y) with its alpha (source over).
void draw_over(ImageLib::Image& image, const ImageLib::Image& top, int32_t x, int32_t y);

} // namespace demo
