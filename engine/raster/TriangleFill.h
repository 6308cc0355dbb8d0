#pragma once
// The software triangle rasteriser: draws textured and/or vertex-coloured
// triangle strips into 32-bit or 16-bit pixel memory, clipped to a rectangle.
// Each strip triangle is clipped (ClipPolygonToRect), converted to 16.16
// fixed point and filled as a fan by the routine that the 7-bit fill index
// selects from TriangleFillTable.
//
// Textures are addressed without mask or wrap: any size works, and a texel
// read at or past the texture's pixel count gives 0.
//
// Not re-entrant: the clipper works in a static vertex pool, so one thread
// draws at a time (the drawing thread, inside an image blit).
#include "engine/images/Color.h"
#include "engine/images/Image.h"

#include <array>
#include <cstdint>
#include <optional>

namespace Vivra {

class MemoryImage;

// The fixed-point vertex handed to the fill routines.
struct FillVertex {
    int32_t x;  // 16.16 pixels
    int32_t y;
    int32_t a;  // 8.16: the 8-bit channel shifted left by 16
    int32_t r;
    int32_t g;
    int32_t b;
    int32_t u;  // 16.16 texels
    int32_t v;
};

// The texture as the fill routines read it.
struct FillTexture {
    const uint32_t* pixels;  // 0xAARRGGBB, row after row
    int32_t width;           // texels per row
    uint32_t pixelCount;     // width × height; reads at or past it give 0
};

// The draw colour, as given (not clamped).
struct FillColor {
    int32_t a;
    int32_t r;
    int32_t g;
    int32_t b;
};

// One fill routine: three consecutive vertex records in any order, the
// address of destination pixel (0, 0), the pitch in bytes, the texture, the
// draw colour and the clip rectangle. Rows and span columns are kept inside
// the clip rectangle, so that no slope overflow can carry a span out of it.
// A routine writes destination pixels only.
using TriangleFillFunc = void (*)(const FillVertex* vertices, void* destPixels, uint32_t destPitch,
                                  const FillTexture* texture, const FillColor* color, const IntRect& clip);

constexpr int kTriangleFillTableSize = 128;

// Fill-index bits.
enum FillIndexBits : uint32_t {
    FILL_SMOOTH = 1u << 0,      // bilinear texel fetch
    FILL_MODULATE = 1u << 1,    // the draw colour differs from opaque white
    FILL_VERTEX_COLORS = 1u << 2,
    FILL_BLEND = 1u << 3,       // blend with the destination (textured only)
    FILL_TEXTURED = 1u << 4,
    FILL_GROUP_SHIFT = 5,       // bits 5-6: the destination's format group
};

// Destination format codes.
constexpr int32_t kFormatARGB8888 = 0x8888;  // 32-bit, the destination's alpha takes part
constexpr int32_t kFormatRGB888 = 0x888;     // 32-bit, the destination treated as opaque
constexpr int32_t kFormatRGB565 = 0x565;
constexpr int32_t kFormatRGB555 = 0x555;

// 0x888 → 1, 0x565 → 2, 0x555 → 3, any other code → 0 (32-bit ARGB).
constexpr uint32_t FormatGroup(int32_t formatCode)
{
    return formatCode == kFormatRGB888 ? 1u : formatCode == kFormatRGB565 ? 2u : formatCode == kFormatRGB555 ? 3u : 0u;
}

// The fill index of one draw. blend is only ever set with a texture.
constexpr uint32_t FillIndex(bool smooth, bool modulate, bool vertexColors, bool blend, bool textured,
                             int32_t formatCode)
{
    return (smooth ? FILL_SMOOTH : 0u) | (modulate ? FILL_MODULATE : 0u) |
           (vertexColors ? FILL_VERTEX_COLORS : 0u) | (blend ? FILL_BLEND : 0u) |
           (textured ? FILL_TEXTURED : 0u) | (FormatGroup(formatCode) << FILL_GROUP_SHIFT);
}

// Empty (null) until InitTriangleFillTable; an empty entry draws nothing.
extern std::array<TriangleFillFunc, kTriangleFillTableSize> TriangleFillTable;

// Fills TriangleFillTable; calling it again writes the same values. The game
// application calls it once, as the last step of its initialisation.
void InitTriangleFillTable();

// Draws count vertices as a triangle strip; odd triangles are reordered so
// that every triangle keeps the winding of the first. The texture (or null)
// is brought up to date with CommitPixels even when nothing is drawn. The
// draw mode is accepted and not read: every mode fills alike.
void FillTriangleFan(const TriVertex* vertices, int count, MemoryImage* texture, const Color& color,
                     int drawMode, const IntRect& clip, void* destPixels, uint32_t destPitch, int formatCode,
                     bool smooth, bool vertexColors);

// Room of a clipped vertex list, its closing null included, and of the
// clipper's vertex pool.
constexpr int kClipListSize = 64;
constexpr int kClipPoolSize = 64;

// Cuts the triangle (a, b, c) down to the part inside the inclusive bounds,
// left, right, top, bottom in that order. out (kClipListSize entries)
// receives the surviving input vertices and crossing points taken from a
// static pool, valid until the next clip, ended by a null. Returns the
// vertex count: 0, or 3 and more. The input vertices are never written.
int ClipPolygonToRect(const TriVertex* a, const TriVertex* b, const TriVertex* c, float left, float right,
                      float top, float bottom, const TriVertex** out);

// Pool records the last clip used.
int ClipPoolUseCount();

// 16.16 (or 8.16) from a float, truncated toward zero; NaN and values
// outside the 32-bit range give INT32_MIN, as the x86 truncating conversion
// does.
int32_t FloatToFixed(float value);

// The format code for a memory-image destination: 0x888 when its hints are
// forced and it has neither transparent nor translucent pixels, else 0x8888.
int32_t MemoryImageFormatCode(const MemoryImage& image);

// The format code for a surface: 0x888 for 32 bits, 0x565 and 0x555 for the
// two 16-bit layouts; none for anything else, and then the rasteriser must
// not be called (its 32-bit group would write past 16-bit rows).
std::optional<int32_t> SurfaceFormatCode(int32_t bitCount, uint32_t redMask, uint32_t greenMask,
                                         uint32_t blueMask);

} // namespace Vivra
