#include "engine/widgets/WidgetManager.h"

namespace Vivra {

WidgetManager::WidgetManager(VivraAppBase* app) : application(app) {}

WidgetManager::~WidgetManager() = default;

void WidgetManager::SetPointerMapping(const IntRect& logical, const IntRect& source)
{
    logicalRect = logical;
    sourceRect = source;
    m_width = logical.width + 2 * logical.x;
    m_height = logical.height + 2 * logical.y;
}

void WidgetManager::MapPointerToLogical(int32_t& x, int32_t& y)
{
    // A mapping not set yet (or empty) leaves the point as it is.
    if (sourceRect.width == 0 || sourceRect.height == 0)
        return;
    x = static_cast<int32_t>(int64_t(x - sourceRect.x) * logicalRect.width / sourceRect.width + logicalRect.x);
    y = static_cast<int32_t>(int64_t(y - sourceRect.y) * logicalRect.height / sourceRect.height + logicalRect.y);
}

bool WidgetManager::TickFrame() { return false; }
bool WidgetManager::TickFramePartial(float) { return false; }
bool WidgetManager::DrawScreen() { return false; }

bool WidgetManager::HandlePointerMove(int32_t x, int32_t y)
{
    lastPointerX = x;
    lastPointerY = y;
    return true;
}

bool WidgetManager::HandlePointerDown(int32_t x, int32_t y, int32_t clickCode)
{
    lastPointerX = x;
    lastPointerY = y;
    heldButtons |= clickCode < 0 ? 2u : clickCode == 3 ? 4u : 1u;
    return true;
}

bool WidgetManager::HandlePointerUp(int32_t x, int32_t y, int32_t clickCode)
{
    lastPointerX = x;
    lastPointerY = y;
    heldButtons &= ~(clickCode < 0 ? 2u : clickCode == 3 ? 4u : 1u);
    return true;
}

bool WidgetManager::HandlePointerExit() { return true; }
void WidgetManager::HandleWheel(int32_t) {}

bool WidgetManager::HandleKeyDown(int32_t key)
{
    if (key >= 0 && key < kKeyCount)
        keyStates[key] = 1;
    return true;
}

bool WidgetManager::HandleKeyUp(int32_t key)
{
    if (key >= 0 && key < kKeyCount)
        keyStates[key] = 0;
    return true;
}

bool WidgetManager::HandleChar(char16_t) { return true; }
void WidgetManager::OnAppFocusGained() {}
void WidgetManager::OnAppFocusLost() { heldButtons = 0; }
void WidgetManager::ReleaseHeldButtons() {}
void WidgetManager::AddBaseModal(Widget*) {}
void WidgetManager::RemoveBaseModal(Widget*) {}

} // namespace Vivra
