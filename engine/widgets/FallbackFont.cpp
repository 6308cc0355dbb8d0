#include "engine/widgets/FallbackFont.h"

namespace Vivra {

// The system fonts are not there yet: the widgets go without text until they
// are.
Font* CreateFallbackFont(VivraAppBase*, int32_t) { return nullptr; }

} // namespace Vivra
