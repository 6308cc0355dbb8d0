/*
 * Runs the root of a widget tree: it turns pointer, key and focus input into widget callbacks and
 * starts the tick and paint walks. Hit testing goes from front to back under flags that the base
 * modal can restrict. Hover, pointer owner, focus, popup and base modal are plain pointers into
 * the tree, so they must be cleared when their widget leaves it. Callbacks can re-enter the
 * manager, so these pointers are updated before a widget is told, and locals carry the old value.
 */
#include "engine/widgets/WidgetManager.h"

#include "engine/app/VivraAppBase.h"
#include "engine/graphics/Graphics.h"
#include "engine/images/DDImage.h"

#include <optional>

namespace Vivra {

namespace {

constexpr int32_t kTabCode = 9;
constexpr int32_t kCtrlKey = 17;
constexpr uint32_t kLeft = 1;
constexpr uint32_t kRight = 2;
constexpr uint32_t kMiddle = 4;

// Codes other than negative ones and 3 count as left: -1 gives 2, 3 gives 4, and both 1 and 2 give
// 1.
uint32_t ButtonBitOf(int32_t clickCode)
{
    return clickCode < 0 ? kRight : clickCode == 3 ? kMiddle : kLeft;
}

// Goes through children from last to first, the reverse of painting, so the frontmost hit wins.
// Descendants are tried before the child's own bounds, so one hanging outside its parent can still
// be hit. A child without the pointer flag hides its whole subtree.
Widget* FindBelow(WidgetManager& root, WidgetContainer* node, int32_t x, int32_t y, uint32_t flags,
                  int32_t& localX, int32_t& localY)
{
    flags = WidgetFlagModifier{node->addedFlags, node->removedFlags}.Apply(flags);
    bool belowModal = false;
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
        Widget* child = *it;
        uint32_t childFlags = WidgetFlagModifier{child->addedFlags, child->removedFlags}.Apply(flags);
        if (belowModal)
            childFlags = root.belowModalFlags.Apply(childFlags);
        if ((childFlags & WIDGETFLAG_POINTER) && child->visible) {
            if (Widget* found = FindBelow(root, child, x - child->x, y - child->y, childFlags, localX, localY))
                return found;
            const IntRect inner = child->GetInnerBounds();
            if (x >= inner.x && x < inner.x + inner.width && y >= inner.y && y < inner.y + inner.height &&
                child->IsHitAt(x - child->x, y - child->y)) {
                localX = x - child->x;
                localY = y - child->y;
                return child;
            }
        }
        if (child == root.baseModal)
            belowModal = true;
    }
    return nullptr;
}

bool InSubtree(WidgetContainer* node, Widget* widget)
{
    if (!widget)
        return false;
    for (WidgetContainer* at = widget; at; at = at->parent)
        if (at == node)
            return true;
    return false;
}

} // namespace

// Being its own manager lets AttachChild pass the pointer on, and lets the destruction code
// recognise the root.
WidgetManager::WidgetManager(VivraAppBase* app) : application(app) { manager = this; }

WidgetManager::~WidgetManager() = default;

// The margin counts on both sides: a logical rectangle at x 80 with width 640 gives a width of
// 800.
void WidgetManager::SetPointerMapping(const IntRect& logical, const IntRect& source)
{
    logicalRect = logical;
    sourceRect = source;
    width = logical.width + 2 * logical.x;
    height = logical.height + 2 * logical.y;
}

void WidgetManager::MapPointerToLogical(int32_t& x, int32_t& y)
{
    // A mapping not set yet (or empty) leaves the point as it is.
    if (sourceRect.width == 0 || sourceRect.height == 0)
        return;
    // The product is formed in 64 bits so that it can't overflow. With source (0, 0, 1280, 960)
    // and logical (80, 0, 640, 480), x 640 becomes 640 * 640 / 1280 + 80 = 400.
    x = static_cast<int32_t>(int64_t(x - sourceRect.x) * logicalRect.width / sourceRect.width + logicalRect.x);
    y = static_cast<int32_t>(int64_t(y - sourceRect.y) * logicalRect.height / sourceRect.height + logicalRect.y);
}

uint32_t WidgetManager::EffectiveWidgetFlags() const
{
    return applicationActive ? widgetFlags : inactiveApplicationFlags.Apply(widgetFlags);
}

// Without a base modal, walks start with overModal set. Otherwise they set it on reaching the
// modal.
void WidgetManager::InitFlagSet(WidgetFlagSet& flags)
{
    flags.overModal = baseModal == nullptr;
    flags.overFlags = EffectiveWidgetFlags();
    flags.underFlags = belowModalFlags.Apply(flags.overFlags);
}

bool WidgetManager::TickFrame()
{
    WidgetFlagSet flags;
    InitFlagSet(flags);
    // The manager's own Tick never runs: its stamp already matches.
    ++tickCounter;
    lastManagerTick = tickCounter;
    TickTree(flags);
    return dirty;
}

bool WidgetManager::TickFramePartial(float fraction)
{
    WidgetFlagSet flags;
    InitFlagSet(flags);
    TickTreePartial(flags, fraction);
    return dirty;
}

bool WidgetManager::DrawScreen()
{
    WidgetFlagSet flags;
    InitFlagSet(flags);
    int32_t dirtyCount = 0;
    for (Widget* child : children)
        dirtyCount += child->dirty ? 1 : 0;

    // Declaration order matters: on leaving, the lock is released first, then currentGraphics is
    // cleared, and g goes last, so the pointer doesn't outlive it even if painting throws.
    Graphics g(drawingImage);
    struct CurrentGraphics {
        Graphics*& slot;
        ~CurrentGraphics() { slot = nullptr; }
    } current{currentGraphics};
    currentGraphics = &g;
    std::optional<SurfaceLock> lock;
    if (auto* surfaceImage = dynamic_cast<DDImage*>(drawingImage))
        lock.emplace(*surfaceImage);

    bool painted = false;
    if (dirtyCount > 0) {
        Graphics screen(g);
        screen.Translate(-logicalRect.x, -logicalRect.y);
        const bool accelerated = application && application->Is3DActive();
        for (auto it = children.begin(); it != children.end();) {
            Widget* child = *it++;
            // Tested before the skip below, so a modal that needs no repaint still changes the
            // flags for the children above it.
            if (child == baseModal)
                flags.overModal = true;
            if (!child->dirty || !child->visible)
                continue;
            Graphics copy(screen);
            if (accelerated)
                copy.SetTriangleFlag(true);
            else
                copy.SetStretchQuick(true);
            copy.Translate(child->x, child->y);
            child->PaintTree(flags, &copy);
            child->dirty = false;
            painted = true;
        }
    }
    return painted;
}

void WidgetManager::Stamp() { lastInputTick = tickCounter; }

// Callers clear the hovered pointer first, so a callback that changes the tree can't cause a
// second leave for this widget.
void WidgetManager::Leave(Widget* widget)
{
    widget->hovered = false;
    widget->OnPointerLeave();
    if (widget->showsPointingCursor)
        widget->ShowPointingCursor(false);
}

void WidgetManager::Enter(Widget* widget)
{
    widget->hovered = true;
    widget->OnPointerEnter();
    if (widget->showsPointingCursor)
        widget->ShowPointingCursor(true);
}

Widget* WidgetManager::FindWidgetAt(int32_t x, int32_t y, uint32_t flags, bool& found, int32_t& localX,
                                    int32_t& localY)
{
    Widget* widget = FindBelow(*this, this, x, y, flags, localX, localY);
    found = widget != nullptr;
    return widget;
}

// A disabled widget gives null yet still blocks what lies behind it, since the search has stopped
// there.
Widget* WidgetManager::GetWidgetAt(int32_t x, int32_t y, int32_t& localX, int32_t& localY)
{
    bool found = false;
    Widget* widget = FindWidgetAt(x, y, EffectiveWidgetFlags(), found, localX, localY);
    return widget && !widget->disabled ? widget : nullptr;
}

// No move is sent when both widget and position are unchanged, so RefreshHover can pass the stored
// position without producing false moves.
void WidgetManager::UpdateHover(int32_t x, int32_t y)
{
    const int32_t oldX = lastPointerX;
    const int32_t oldY = lastPointerY;
    lastPointerX = x;
    lastPointerY = y;
    int32_t localX = 0;
    int32_t localY = 0;
    Widget* widget = GetWidgetAt(x, y, localX, localY);
    if (widget == hovered) {
        if ((oldX == x && oldY == y) || !widget)
            return;
    } else {
        Widget* old = hovered;
        hovered = nullptr;
        if (old)
            Leave(old);
        if (!widget)
            return;
        hovered = widget;
        Enter(widget);
    }
    // The callbacks above may have changed the hover, for instance by detaching this widget; then
    // the move is dropped.
    if (hovered == widget)
        widget->OnPointerMove(localX, localY);
}

// While a widget owns the pointer, no other may gain hover, so here it is just dropped once the
// pointer is off the owner.
void WidgetManager::RefreshHover()
{
    if (!pointerOwner) {
        if (pointerInside)
            UpdateHover(lastPointerX, lastPointerY);
        return;
    }
    if (!hovered)
        return;
    int32_t localX = 0;
    int32_t localY = 0;
    if (GetWidgetAt(lastPointerX, lastPointerY, localX, localY) != pointerOwner) {
        Widget* old = hovered;
        hovered = nullptr;
        Leave(old);
    }
}

bool WidgetManager::HandlePointerMove(int32_t x, int32_t y)
{
    Stamp();
    pointerInside = true;
    // With a button down, moves reach the owner as drags, even outside its bounds. A press that
    // hit nothing still sets ownedButtons, so dragging from an empty spot hovers nothing.
    if (!ownedButtons) {
        UpdateHover(x, y);
        return true;
    }
    lastPointerX = x;
    lastPointerY = y;
    if (hovered && hovered != pointerOwner) {
        Widget* old = hovered;
        hovered = nullptr;
        Leave(old);
    }
    if (pointerOwner) {
        const WidgetPoint origin = pointerOwner->GetScreenOrigin();
        pointerOwner->OnPointerDrag(x - origin.x, y - origin.y);
    }
    int32_t localX = 0;
    int32_t localY = 0;
    Widget* under = GetWidgetAt(x, y, localX, localY);
    if (under && under == pointerOwner) {
        if (!hovered) {
            hovered = under;
            Enter(under);
        }
    } else if (hovered) {
        Widget* old = hovered;
        hovered = nullptr;
        Leave(old);
    }
    return true;
}

bool WidgetManager::HandlePointerDown(int32_t x, int32_t y, int32_t clickCode)
{
    Stamp();
    heldButtons |= ButtonBitOf(clickCode);
    UpdateHover(x, y);
    // The popup closes before the target is looked up, so the same press reaches the widget that
    // was behind it.
    if (popup && !popup->ContainsPoint(x, y)) {
        Widget* closing = popup;
        popup = nullptr;
        DetachChild(closing);
    }
    int32_t localX = 0;
    int32_t localY = 0;
    Widget* target = GetWidgetAt(x, y, localX, localY);
    // A second button pressed while the first is held goes to the current owner, wherever the
    // pointer is.
    if (pointerOwner) {
        target = pointerOwner;
        const WidgetPoint origin = target->GetScreenOrigin();
        localX = x - origin.x;
        localY = y - origin.y;
    }
    if (clickCode < 0) {
        lastPressedButton = -1;
        ownedButtons |= kRight;
    } else if (clickCode == 3) {
        lastPressedButton = 2;
        ownedButtons |= kMiddle;
    } else {
        lastPressedButton = 1;
        ownedButtons |= kLeft;
    }
    pointerOwner = target;
    if (target) {
        if (target->AcceptsFocus())
            GiveFocus(target);
        target->pressed = true;
        target->OnPointerPress(localX, localY, clickCode);
    }
    return true;
}

bool WidgetManager::HandlePointerUp(int32_t x, int32_t y, int32_t clickCode)
{
    Stamp();
    const uint32_t bit = ButtonBitOf(clickCode);
    heldButtons &= ~bit;
    if (pointerOwner && (ownedButtons & bit)) {
        Widget* owner = pointerOwner;
        ownedButtons &= ~bit;
        // The owner keeps the pointer until its last button is up: with left and right down
        // ownedButtons is 3, and releasing left leaves 2.
        if (!ownedButtons)
            pointerOwner = nullptr;
        owner->pressed = false;
        owner->OnPointerRelease(x - owner->x, y - owner->y, clickCode);
    } else {
        ownedButtons &= ~bit;
    }
    UpdateHover(x, y);
    return true;
}

// Clearing pointerInside keeps RefreshHover from giving hover back at the stored position before
// the next move.
bool WidgetManager::HandlePointerExit()
{
    Stamp();
    pointerInside = false;
    if (hovered) {
        Widget* old = hovered;
        hovered = nullptr;
        Leave(old);
    }
    return true;
}

void WidgetManager::HandleWheel(int32_t delta)
{
    Stamp();
    if (focus)
        focus->OnWheel(delta);
}

bool WidgetManager::HandleKeyDown(int32_t key)
{
    Stamp();
    if (key >= 0 && key < kKeyCount)
        keyStates[key] = 1;
    if (focus)
        focus->OnKeyPressed(key);
    return true;
}

bool WidgetManager::HandleKeyUp(int32_t key)
{
    Stamp();
    if (key >= 0 && key < kKeyCount)
        keyStates[key] = 0;
    // The release of Tab while Ctrl is held is kept from the focused widget, as HandleChar does
    // with the character.
    if (key == kTabCode && keyStates[kCtrlKey])
        return true;
    if (focus)
        focus->OnKeyReleased(key);
    return true;
}

bool WidgetManager::HandleChar(char16_t character)
{
    Stamp();
    if (character == kTabCode && keyStates[kCtrlKey])
        return true;
    if (focus)
        focus->OnCharTyped(character);
    return true;
}

void WidgetManager::OnAppFocusGained()
{
    if (applicationActive)
        return;
    applicationActive = true;
    if (focus)
        focus->OnFocusGained();
}

// Held keys are released while the focused widget still listens, so none stays down. Codes go
// upwards, so Tab (9) comes before Ctrl (17) and a held Ctrl+Tab stays hidden from it. focus is
// kept for OnAppFocusGained.
void WidgetManager::OnAppFocusLost()
{
    if (!applicationActive)
        return;
    heldButtons = 0;
    for (int32_t key = 0; key < kKeyCount; ++key)
        if (keyStates[key])
            HandleKeyUp(key);
    applicationActive = false;
    if (focus)
        focus->OnFocusLost();
}

// Null or a widget of another tree just clears the focus. The manager test follows OnFocusLost
// because that callback may detach the widget. While the application is inactive, OnAppFocusGained
// sends the notice later.
void WidgetManager::GiveFocus(Widget* widget)
{
    if (widget == focus)
        return;
    Widget* old = focus;
    focus = nullptr;
    if (old)
        old->OnFocusLost();
    if (!widget || widget->manager != this)
        return;
    focus = widget;
    if (applicationActive)
        widget->OnFocusGained();
}

// Sends one release per button, with codes that ButtonBitOf maps back to the same bits: buttons 5
// sends codes 1 and 3. Callers clear the ownership first, so callbacks see the pointer as free.
void WidgetManager::ReleaseButtonsOn(Widget* widget, uint32_t buttons)
{
    static const struct {
        uint32_t bit;
        int32_t code;
    } order[] = {{kLeft, 1}, {kRight, -1}, {kMiddle, 3}};
    for (const auto& button : order) {
        if (!(buttons & button.bit))
            continue;
        widget->pressed = false;
        widget->OnPointerRelease(lastPointerX - widget->x, lastPointerY - widget->y, button.code);
    }
}

void WidgetManager::ReleaseHeldButtons()
{
    if (!pointerOwner || !ownedButtons)
        return;
    Widget* owner = pointerOwner;
    const uint32_t buttons = ownedButtons;
    pointerOwner = nullptr;
    ownedButtons = 0;
    ReleaseButtonsOn(owner, buttons);
}

// For a widget that is still alive and can take its leave, release and focus callbacks.
// Descendants aren't covered; OnDetachedFromManager repeats the call for them.
void WidgetManager::ForgetWidget(Widget* widget)
{
    if (!widget)
        return;
    if (hovered == widget) {
        hovered = nullptr;
        Leave(widget);
    }
    if (pointerOwner == widget) {
        const uint32_t buttons = ownedButtons;
        pointerOwner = nullptr;
        ownedButtons = 0;
        ReleaseButtonsOn(widget, buttons);
    }
    if (focus == widget) {
        focus = nullptr;
        widget->OnFocusLost();
    }
    // This lifts the restriction: InitFlagSet then starts with overModal set and FindBelow meets
    // no modal child. The stack record stays.
    if (baseModal == widget)
        baseModal = nullptr;
}

// Clears just what a record would restore. A record made for this widget itself stays, so
// RemoveBaseModal can still unwind it.
void WidgetManager::ClearModalRecordsOf(Widget* widget)
{
    for (ModalRecord& record : modalStack) {
        if (record.previousBaseModal == widget)
            record.previousBaseModal = nullptr;
        if (record.previousFocus == widget)
            record.previousFocus = nullptr;
    }
}

// Sends no callbacks, unlike ForgetWidget, since the widgets may be partly destroyed. Parent links
// inside the subtree must still be intact for InSubtree.
void WidgetManager::ForgetDestroyedSubtree(WidgetContainer* node)
{
    if (InSubtree(node, hovered))
        hovered = nullptr;
    if (InSubtree(node, pointerOwner)) {
        pointerOwner = nullptr;
        ownedButtons = 0;
    }
    if (InSubtree(node, focus))
        focus = nullptr;
    if (InSubtree(node, baseModal))
        baseModal = nullptr;
    if (InSubtree(node, popup))
        popup = nullptr;
    for (auto it = modalStack.begin(); it != modalStack.end();) {
        if (InSubtree(node, it->previousBaseModal))
            it->previousBaseModal = nullptr;
        if (InSubtree(node, it->previousFocus))
            it->previousFocus = nullptr;
        // A record for a widget that is gone can never be removed by it.
        if (InSubtree(node, it->widget))
            it = modalStack.erase(it);
        else
            ++it;
    }
}

// Widgets earlier in tree order lose hover, held buttons and focus, but just those the modifier
// takes away. Null sets the flags and disturbs nobody.
void WidgetManager::MakeBaseModal(Widget* widget, const WidgetFlagModifier& modifier)
{
    baseModal = widget;
    belowModalFlags = modifier;
    if (!widget)
        return;
    if (modifier.removed & WIDGETFLAG_POINTER) {
        if (hovered && PrecedesInTree(hovered, widget)) {
            Widget* old = hovered;
            hovered = nullptr;
            Leave(old);
        }
        if (pointerOwner && PrecedesInTree(pointerOwner, widget)) {
            Widget* owner = pointerOwner;
            const uint32_t buttons = ownedButtons;
            pointerOwner = nullptr;
            ownedButtons = 0;
            ReleaseButtonsOn(owner, buttons);
        }
    }
    if ((modifier.removed & WIDGETFLAG_FOCUS) && focus && PrecedesInTree(focus, widget)) {
        Widget* old = focus;
        focus = nullptr;
        old->OnFocusLost();
    }
}

void WidgetManager::AddBaseModal(Widget* widget, const WidgetFlagModifier& modifier)
{
    // Pushed first, because MakeBaseModal overwrites the modal and flags and may clear the focus.
    modalStack.push_back({widget, baseModal, focus, belowModalFlags});
    MakeBaseModal(widget, modifier);
}

void WidgetManager::AddBaseModal(Widget* widget) { AddBaseModal(widget, defaultBelowModalFlags); }

void WidgetManager::RemoveBaseModal(Widget* widget)
{
    if (modalStack.empty() || modalStack.back().widget != widget)
        return;
    for (;;) {
        const ModalRecord record = modalStack.back();
        // A null previous modal in a deeper stack means it was detached meanwhile, so unwinding
        // goes on. With A then B added, removing B returns to A in one round; if A was detached, a
        // second round also removes A's record.
        const bool last = record.previousBaseModal != nullptr || modalStack.size() == 1;
        MakeBaseModal(record.previousBaseModal, record.previousBelowModalFlags);
        // Focus goes back only if nobody holds it now, so a choice made in the meantime stands.
        if (!focus && record.previousFocus) {
            focus = record.previousFocus;
            focus->OnFocusGained();
        }
        modalStack.pop_back();
        if (last || modalStack.empty())
            break;
    }
}

void WidgetManager::ShowPopup(Widget* widget)
{
    popup = widget;
    AttachChild(widget);
}

void WidgetManager::DismissPopup()
{
    if (!popup)
        return;
    Widget* closing = popup;
    // Cleared before the detach, so that callbacks calling DismissPopup again find nothing to do.
    popup = nullptr;
    DetachChild(closing);
}

} // namespace Vivra
