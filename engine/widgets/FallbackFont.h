#pragma once
// The font a widget writes with when it was given none: the system font
// "Arial Unicode MS" of the given point size, regular, character set 0, made
// for the application of the widget's tree (the process-wide one while the
// widget is detached; DejaVu Sans on a machine without that face). The
// caller owns the result.
#include <cstdint>

namespace Vivra {

class Font;
class WidgetContainer;

Font* CreateFallbackFont(const WidgetContainer& widget, int32_t pointSize);

} // namespace Vivra
