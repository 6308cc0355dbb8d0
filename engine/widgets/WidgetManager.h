#pragma once
// The root of the widget tree and the only way input reaches a widget. Here
// yet: the fields and operations the application base drives (the pointer
// mapping, the input calls, the tick and draw passes, focus and modality);
// the routing to widgets joins with the widget issue. Every operation is
// virtual so that a recording manager can stand in.
#include "engine/images/Color.h"
#include "engine/widgets/Widget.h"

#include <cstdint>

namespace Vivra {

class MemoryImage;
class VivraAppBase;

class WidgetManager : public WidgetContainer {
public:
    static constexpr int kKeyCount = 255;

    VivraAppBase* application;
    // What DrawScreen draws on; null while the display is lost.
    MemoryImage* drawingImage = nullptr;
    Widget* popup = nullptr;
    // One byte per key code 0..254, 1 while held.
    uint8_t keyStates[kKeyCount] = {};
    int32_t lastPointerX = 0;
    int32_t lastPointerY = 0;
    // Held pointer buttons: left 1, right 2, middle 4.
    uint32_t heldButtons = 0;
    IntRect logicalRect;
    IntRect sourceRect;

    explicit WidgetManager(VivraAppBase* app);
    ~WidgetManager() override;

    // Width and height become the logical size plus twice its offset.
    virtual void SetPointerMapping(const IntRect& logical, const IntRect& source);
    // Window client coordinates to logical ones (integer division toward 0).
    virtual void MapPointerToLogical(int32_t& x, int32_t& y);

    // One logic tick of the tree; true when something changed.
    virtual bool TickFrame();
    virtual bool TickFramePartial(float fraction);
    // Paints the changed widgets on the drawing image; true when any was.
    virtual bool DrawScreen();

    virtual bool HandlePointerMove(int32_t x, int32_t y);
    virtual bool HandlePointerDown(int32_t x, int32_t y, int32_t clickCode);
    virtual bool HandlePointerUp(int32_t x, int32_t y, int32_t clickCode);
    virtual bool HandlePointerExit();
    virtual void HandleWheel(int32_t delta);
    virtual bool HandleKeyDown(int32_t key);
    virtual bool HandleKeyUp(int32_t key);
    virtual bool HandleChar(char16_t character);

    virtual void OnAppFocusGained();
    virtual void OnAppFocusLost();
    virtual void ReleaseHeldButtons();
    virtual void AddBaseModal(Widget* widget);
    virtual void RemoveBaseModal(Widget* widget);

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
};

} // namespace Vivra
