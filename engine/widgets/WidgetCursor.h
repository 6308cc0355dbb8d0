#pragma once
// The cursor kinds widgets ask the application for, and the one way they ask.
#include <cstdint>

namespace Vivra {

class WidgetContainer;

enum WidgetCursorKind : int32_t {
    CURSOR_NORMAL = 0,
    CURSOR_POINTING = 1,   // over something clickable
    CURSOR_DRAGGING = 2,   // while something is dragged
};

// Sets the cursor kind of the application of the widget's tree; nothing
// while the widget is detached.
void SetApplicationCursor(const WidgetContainer& widget, int32_t kind);

} // namespace Vivra
