#pragma once
// The widget tree's nodes. Only what the application base uses is here yet:
// the container operations, bounds and the deleting destructor; the tree
// itself (children, flags, painting, input) joins with the widget issue.
#include <cstdint>

namespace Vivra {

class Widget;

class WidgetContainer {
public:
    WidgetContainer() = default;
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;
    virtual ~WidgetContainer();

    virtual void AttachChild(Widget* widget);
    virtual void DetachChild(Widget* widget);
    // Marks the whole tree for redraw.
    virtual void FlagTreeRedraw();
    // The system's colours changed.
    virtual void PropagateSystemColours();
};

class Widget : public WidgetContainer {
public:
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    virtual void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height);
};

} // namespace Vivra
