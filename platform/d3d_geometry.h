#pragma once
// What the 3D stand-in works out itself because SDL's renderer does not:
// texture coordinates SDL will take, and line segments whose colour is
// shaded from end to end. Inside the platform layer only.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace platform::d3d_geometry {

// SDL takes texture coordinates within 0 to 1 only. Coordinates a rounding
// error outside (a quarter of a texel of the largest texture) are held to
// the edge, which is what clamped addressing would sample; false when one
// lies further out, which the stand-in cannot draw.
bool HoldTextureCoordinates(std::vector<SDL_Vertex>& vertices);

// The pixels of the segment from a to b (SDL coordinates, pixel centres on
// half-integers) with the colour shaded from the one to the other, both ends
// lit unless withStart is false; only steps near clip are walked, so a far
// end costs nothing. Drawn with the renderer's current blend mode.
void DrawShadedSegment(SDL_Renderer* renderer, SDL_FPoint a, SDL_FPoint b, SDL_Color from, SDL_Color to,
                       const SDL_Rect& clip, bool withStart);

} // namespace platform::d3d_geometry
