#include "engine/widgets/Widget.h"

namespace Vivra {

WidgetContainer::~WidgetContainer() = default;
void WidgetContainer::AttachChild(Widget*) {}
void WidgetContainer::DetachChild(Widget*) {}
void WidgetContainer::FlagTreeRedraw() {}
void WidgetContainer::PropagateSystemColours() {}

void Widget::SetBounds(int32_t newX, int32_t newY, int32_t newWidth, int32_t newHeight)
{
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
}

} // namespace Vivra
