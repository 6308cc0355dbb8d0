#pragma once
// Vector art: the demo's drawings are SVG sources kept under art/, rendered
// by librsvg (through cairo) at the size the skin asks for. The same source
// and the same libraries give the same pixels, so the output stays
// byte-for-byte repeatable.
#include "tools/make_demo_content/pictures.h"

#include <string>

namespace demo {

// The text of "<art folder>/<name>.svg"; throws when it cannot be read.
std::string art_source(const std::string& name);

// The drawing scaled to fill width × height (its viewBox stretched to the
// picture), in straight (not premultiplied) 0xAARRGGBB. Throws on bad SVG.
Picture render_svg(const std::string& svg, int32_t width, int32_t height);

// render_svg(art_source(name), width, height).
Picture art_picture(const std::string& name, int32_t width, int32_t height);

// Draws `top` over `image` at (x, y) with its alpha (source over).
void draw_over(ImageLib::Image& image, const ImageLib::Image& top, int32_t x, int32_t y);

} // namespace demo
