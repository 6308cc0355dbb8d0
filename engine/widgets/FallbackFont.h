#pragma once
// The font a widget writes with when it was given none: the system font
// "Arial Unicode MS" of the given point size, regular, character set 0, made
// for the application of the widget's tree (the process-wide one while the
// widget is detached). The caller owns the result; null means there is no
// such font and the text is not drawn.
#include <cstdint>

namespace Vivra {

class Font;
class WidgetContainer;

Font* CreateFallbackFont(const WidgetContainer& widget, int32_t pointSize);

} // namespace Vivra
