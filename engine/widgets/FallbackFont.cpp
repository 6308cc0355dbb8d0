/*
 * Chooses the application by whether the widget has a manager, then allocates a new SysFont on
 * every call; no font is cached.
 */
#include "engine/widgets/FallbackFont.h"

#include "engine/app/VivraAppBase.h"
#include "engine/font/SysFont.h"
#include "engine/widgets/WidgetManager.h"

namespace Vivra {

Font* CreateFallbackFont(const WidgetContainer& widget, int32_t pointSize)
{
    VivraAppBase* application = widget.manager ? widget.manager->application : gVivraApp;
    return new SysFont(application, "Arial Unicode MS", pointSize, 0, false, false, false);
}

} // namespace Vivra
