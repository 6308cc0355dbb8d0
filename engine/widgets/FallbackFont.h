#pragma once
// The font a stock widget draws with when nobody gave it one: the system font
// "Arial Unicode MS" (DejaVu Sans here) at the given point size, regular.
#include <cstdint>

namespace Vivra {

class Font;
class VivraAppBase;

// A new font the caller owns, or null when no system font can be made.
Font* CreateFallbackFont(VivraAppBase* app, int32_t pointSize);

} // namespace Vivra
