#include "engine/widgets/FallbackFont.h"

namespace Vivra {

// Until the system fonts exist there is no fallback: texts without a font of
// their own are not drawn.
Font* CreateFallbackFont(const WidgetContainer&, int32_t)
{
    return nullptr;
}

} // namespace Vivra
