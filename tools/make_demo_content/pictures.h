#pragma once
// Procedural pictures: gradients, bevels, outlines and labels, all in 32-bit
// ARGB (0xAARRGGBB) as the image writer takes them. Everything is computed
// in integers, so a picture is the same on every machine.
#include "engine/imagelib/ImageLib.h"

#include <cstdint>
#include <memory>
#include <string>

namespace fontstrip {
struct Strip;
}

namespace demo {

using Picture = std::unique_ptr<ImageLib::Image>;

Picture blank(int32_t width, int32_t height, uint32_t argb = 0);
// Top colour to bottom colour, opaque.
void vertical_gradient(ImageLib::Image& image, uint32_t top, uint32_t bottom);
// A raised edge: light on the top and left, dark on the bottom and right.
void bevel(ImageLib::Image& image, int32_t width, uint32_t light, uint32_t dark);
void outline(ImageLib::Image& image, uint32_t rgb);
void fill_rect(ImageLib::Image& image, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb);
void fill_circle(ImageLib::Image& image, int32_t cx, int32_t cy, int32_t r, uint32_t argb);
// Text with the top of its line at (x, y).
void label(ImageLib::Image& image, const fontstrip::Strip& font, const std::string& utf8, int32_t x, int32_t y,
           uint32_t rgb);

// The colour of the pixel at the picture's centre, 0xAARRGGBB.
uint32_t centre_colour(const ImageLib::Image& image);

// A control's picture: a gradient panel with a bevel and an outline. It
// carries no text: whatever a player reads on it, the game writes itself.
Picture panel(int32_t width, int32_t height, uint32_t top, uint32_t bottom);

// Shades of a colour: each channel scaled by percent (clamped to 255).
uint32_t shade(uint32_t rgb, int percent);

} // namespace demo
