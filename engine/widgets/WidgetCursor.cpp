/*
 * Passes a cursor kind from a widget through its manager to the application, if both are set.
 */
#include "engine/widgets/WidgetCursor.h"

#include "engine/app/VivraAppBase.h"
#include "engine/widgets/WidgetManager.h"

namespace Vivra {

void SetApplicationCursor(const WidgetContainer& widget, int32_t kind)
{
    if (widget.manager && widget.manager->application)
        widget.manager->application->SetCursorKind(kind);
}

} // namespace Vivra
