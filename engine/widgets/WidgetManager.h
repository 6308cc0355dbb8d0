#pragma once
// The root of the widget tree and the only way input reaches a widget. It
// keeps the keyboard focus, the hovered widget, the pointer owner (the widget
// a still-held button went down on), the base-modal widget that cuts off
// everything drawn below it, an optional popup and the key states, and it
// decides which widget gets each pointer, wheel, key and character event.
// Those links are weak: detaching or disabling a widget makes the manager
// forget it first. Every operation is virtual so that a recording manager
// can stand in.
#include "engine/images/Color.h"
#include "engine/widgets/Widget.h"

#include <cstdint>
#include <list>

namespace Vivra {

class Graphics;
class MemoryImage;
class VivraAppBase;

class WidgetManager : public WidgetContainer {
public:
    static constexpr int kKeyCount = 255;

    struct ModalRecord {
        Widget* widget = nullptr;
        Widget* previousBaseModal = nullptr;
        Widget* previousFocus = nullptr;
        WidgetFlagModifier previousBelowModalFlags;
    };

    Graphics* currentGraphics = nullptr;   // only while DrawScreen runs
    VivraAppBase* application;
    // What DrawScreen draws on; null while the display is lost.
    MemoryImage* drawingImage = nullptr;
    Widget* popup = nullptr;
    bool applicationActive = true;
    Widget* focus = nullptr;
    Widget* pointerOwner = nullptr;
    Widget* hovered = nullptr;
    Widget* baseModal = nullptr;
    WidgetFlagModifier inactiveApplicationFlags;
    WidgetFlagModifier belowModalFlags;
    WidgetFlagModifier defaultBelowModalFlags{0, WIDGETFLAG_POINTER | WIDGETFLAG_FOCUS};
    std::list<ModalRecord> modalStack;   // newest last
    IntRect logicalRect;
    IntRect sourceRect;
    bool pointerInside = false;
    int32_t lastPointerX = 0;
    int32_t lastPointerY = 0;
    // Pointer buttons: left 1, right 2, middle 4.
    uint32_t ownedButtons = 0;
    uint32_t heldButtons = 0;
    int32_t lastInputTick = 0;
    // One byte per key code 0..254, 1 while held.
    uint8_t keyStates[kKeyCount] = {};
    int32_t lastPressedButton = 0;   // 1 left, -1 right, 2 middle
    uint32_t widgetFlags = WIDGETFLAG_TICK | WIDGETFLAG_PAINT | WIDGETFLAG_CLIP | WIDGETFLAG_POINTER |
                           WIDGETFLAG_FOCUS;

    explicit WidgetManager(VivraAppBase* app);
    ~WidgetManager() override;

    // Width and height become the logical size plus twice its offset.
    virtual void SetPointerMapping(const IntRect& logical, const IntRect& source);
    // Window client coordinates to logical ones (integer division toward 0).
    virtual void MapPointerToLogical(int32_t& x, int32_t& y);

    // One logic tick of the tree; answers the manager's own dirty flag.
    virtual bool TickFrame();
    virtual bool TickFramePartial(float fraction);
    // Paints the dirty top-level widgets on the drawing image; true when any was.
    virtual bool DrawScreen();
    virtual void InitFlagSet(WidgetFlagSet& flags);

    virtual bool HandlePointerMove(int32_t x, int32_t y);
    virtual bool HandlePointerDown(int32_t x, int32_t y, int32_t clickCode);
    virtual bool HandlePointerUp(int32_t x, int32_t y, int32_t clickCode);
    // The pointer left the window.
    virtual bool HandlePointerExit();
    // The wheel goes to the focus, not to the widget under the pointer.
    virtual void HandleWheel(int32_t delta);
    virtual bool HandleKeyDown(int32_t key);
    virtual bool HandleKeyUp(int32_t key);
    virtual bool HandleChar(char16_t character);

    virtual void OnAppFocusGained();
    virtual void OnAppFocusLost();
    void GiveFocus(Widget* widget) override;
    void ForgetWidget(Widget* widget) override;
    virtual void AddBaseModal(Widget* widget, const WidgetFlagModifier& modifier);
    virtual void AddBaseModal(Widget* widget);
    virtual void RemoveBaseModal(Widget* widget);
    virtual void ShowPopup(Widget* widget);
    virtual void DismissPopup();
    virtual void ReleaseHeldButtons();
    // The hit test from the top down; found tells whether a widget came
    // back, and the local point is written only then.
    virtual Widget* FindWidgetAt(int32_t x, int32_t y, uint32_t flags, bool& found, int32_t& localX,
                                 int32_t& localY);
    // Hit test with the effective flags; a disabled widget counts as none.
    virtual Widget* GetWidgetAt(int32_t x, int32_t y, int32_t& localX, int32_t& localY);
    // Runs the hover update at the last pointer position when nothing owns
    // the pointer; after a widget was shown, hidden, moved or attached.
    virtual void RefreshHover();
    // Moves the pointer to (x, y) and updates which widget is hovered.
    void UpdateHover(int32_t x, int32_t y);
    // The widget flags, with the inactive-application flags while inactive.
    uint32_t EffectiveWidgetFlags() const;

    // Detaching: the modal stack's records stop naming the widget.
    void ClearModalRecordsOf(Widget* widget);
    // A node destroyed while attached: every link to it and to the nodes
    // below it goes, without calling any of them.
    void ForgetDestroyedSubtree(WidgetContainer* node);

    int32_t Width() const { return width; }
    int32_t Height() const { return height; }

private:
    void Stamp();
    void Leave(Widget* widget);
    void Enter(Widget* widget);
    // Releases the given owned buttons on the widget (left, right, middle).
    void ReleaseButtonsOn(Widget* widget, uint32_t buttons);
    void MakeBaseModal(Widget* widget, const WidgetFlagModifier& modifier);
};

} // namespace Vivra
