#pragma once
// The widget tree's nodes. A WidgetContainer keeps an ordered child list (in
// ascending z-order: first drawn first, last on top), its links to the parent
// and to the tree's root (the WidgetManager), bounds relative to the parent,
// a dirty flag and the walks that tick and paint a subtree. A Widget adds
// what a visible, interactive element needs: visibility, disabled state,
// focus and hover, a colour table, hit insets, tab neighbours and the event
// entry points the manager calls.
//
// Containers never own their children. An owner detaches a widget before
// deleting it; one that forgets is caught by the destructor, which unlinks
// the node, has the manager forget its whole subtree and logs a warning, so
// no link is left pointing at freed memory.
#include "engine/images/Color.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace Vivra {

class Graphics;
class Widget;
class WidgetManager;

// Bits of the flag words passed down the tick and paint walks.
enum WidgetFlagBits : uint32_t {
    WIDGETFLAG_TICK = 1,         // Tick runs (at most once per manager tick)
    WIDGETFLAG_FLAG_REDRAW = 2,  // the node flags a redraw on every tick walk
    WIDGETFLAG_PAINT = 4,        // Paint runs in the paint walk
    WIDGETFLAG_CLIP = 8,         // painting is clipped to the node's bounds
    WIDGETFLAG_POINTER = 16,     // the subtree takes part in hit testing
    WIDGETFLAG_FOCUS = 32,       // may keep the keyboard focus under a modal widget
};

// A change to a flag word: value = (value OR added) AND NOT removed.
struct WidgetFlagModifier {
    uint32_t added = 0;
    uint32_t removed = 0;

    uint32_t Apply(uint32_t value) const { return (value | added) & ~removed; }
};

// What the walks carry down: the flags above the base-modal widget (over),
// below it (under), and whether the walk has passed the modal widget.
struct WidgetFlagSet {
    uint32_t overFlags = 0;
    uint32_t underFlags = 0;
    bool overModal = false;

    uint32_t Effective() const { return overModal ? overFlags : underFlags; }
};

struct WidgetPoint {
    int32_t x = 0;
    int32_t y = 0;
};

class WidgetContainer {
public:
    using ChildList = std::list<Widget*>;

    ChildList children;                   // ascending z-order; not owned
    WidgetManager* manager = nullptr;     // the root; null while detached
    WidgetContainer* parent = nullptr;
    bool iteratorMoved = false;           // the tick walk's child was moved away
    ChildList::iterator tickIterator;     // where the tick walk stands
    int32_t lastManagerTick = 0;
    int32_t tickCounter = 0;
    bool dirty = false;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool translucent = false;
    bool clip = true;
    uint32_t addedFlags = 0;
    uint32_t removedFlags = 0;
    int32_t zOrder = 0;

    WidgetContainer();
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;
    virtual ~WidgetContainer();

    virtual IntRect GetBounds();
    // Positive-area intersection of the two bounds; a shared edge is not one.
    virtual bool Overlaps(WidgetContainer* other);
    virtual void AttachChild(Widget* child);
    virtual void DetachChild(Widget* child);
    virtual bool HasChild(Widget* child);
    virtual void ForgetWidget(Widget* widget);
    virtual void DetachAllChildren(bool destroy, bool recursive);
    virtual void GiveFocus(Widget* widget);
    // Whether a is met before b in a depth-first walk of this subtree.
    virtual bool PrecedesInTree(Widget* a, Widget* b);
    // Marks this node and every descendant for redraw.
    virtual void FlagTreeRedraw();
    virtual void RaiseChild(Widget* child);
    virtual void LowerChild(Widget* child);
    virtual void PlaceChildBelow(Widget* child, Widget* reference);
    virtual void PlaceChildAbove(Widget* child, Widget* reference);
    virtual WidgetPoint GetScreenOrigin();
    virtual void FlagChildRedraw(Widget* child);
    virtual void FlagRedraw();
    virtual void FlagChildFullRedraw(Widget* child);
    virtual void FlagFullRedraw();
    virtual void OnAttachedToManager(WidgetManager* root);
    virtual void OnDetachedFromManager(WidgetManager* root);
    virtual void Tick();
    virtual void TickTree(WidgetFlagSet& flags);
    virtual void TickPartial(float fraction);
    virtual void TickTreePartial(WidgetFlagSet& flags, float fraction);
    // The graphics are already translated to the node's origin.
    virtual void Paint(Graphics* g);
    virtual void PaintTree(WidgetFlagSet& flags, Graphics* g);
    virtual void PropagateSystemColours();
    virtual void OnSystemColours();

protected:
    WidgetFlagModifier OwnModifier() const { return {addedFlags, removedFlags}; }

private:
    // Unlinks the node, moving the tick walk on when it stood there.
    void Unlink(ChildList::iterator position);
    // Re-inserts an unlinked child in z-order, searching from start.
    ChildList::iterator InsertInZOrder(ChildList::iterator start, Widget* child);
    // Removes the child and re-inserts it from the position find gives.
    template <typename StartOf> void Restack(Widget* child, StartOf startOf);
    bool IsRoot() const { return parent == nullptr; }
    // The repaint search only the root runs: what lies under a child.
    void RepaintBelowAndAbove(ChildList::iterator position, Widget* child);
    // Flags every visible child from first on that overlaps child.
    void FlagOverlapping(ChildList::iterator first, Widget* child);
    // Hands this widget to the parent's flagChild, or marks the root dirty.
    void FlagInParent(void (WidgetContainer::*flagChild)(Widget*));
    // Runs visit(child) over the children in z-order for a tick walk, which
    // may move on by itself when a child leaves; children from the base
    // modal one on tick over it.
    template <class Visit>
    void TickChildren(WidgetFlagSet& flags, Visit visit);
    // Clears the links of a node destroyed while still attached.
    void UnlinkOnDestruction();
    // Clears the manager links of a subtree without calling into it.
    void OnDetachedSilently();
};

class Widget : public WidgetContainer {
public:
    bool visible = true;
    bool disabled = false;
    bool hasFocus = false;
    bool pressed = false;
    bool hovered = false;
    bool hasTransparentParts = false;
    std::vector<Color> colours;
    int32_t hitInsetLeft = 0;
    int32_t hitInsetTop = 0;
    int32_t hitInsetRight = 0;
    int32_t hitInsetBottom = 0;
    bool showsPointingCursor = false;
    bool wantsFocus = false;
    Widget* previousTabWidget = nullptr;
    Widget* nextTabWidget = nullptr;

    Widget() = default;
    ~Widget() override;

    virtual void OnStackingChanged();
    virtual void SetShown(bool shown);
    virtual void SetColourTableRGBA(const int32_t (*rgba)[4], int32_t count);
    virtual void SetColourTableRGB(const int32_t (*rgb)[3], int32_t count);
    virtual void SetColourAt(int32_t index, const Color& colour);
    virtual Color GetColourOr(int32_t index, const Color& fallback);
    // Beyond the table: one shared black (0, 0, 0, 255).
    virtual const Color& GetColourAt(int32_t index);
    virtual void SetInactive(bool inactive);
    virtual void ShowPointingCursor(bool pointing);
    virtual void SetBoundsRect(const IntRect& rect);
    virtual void SetBounds(int32_t newX, int32_t newY, int32_t newWidth, int32_t newHeight);
    virtual void MoveTo(int32_t newX, int32_t newY);
    virtual bool AcceptsFocus();
    virtual void OnFocusGained();
    virtual void OnFocusLost();
    virtual void OnCharTyped(char16_t character);
    virtual void OnKeyPressed(int32_t key);
    virtual void OnKeyReleased(int32_t key);
    virtual void OnPointerEnter();
    virtual void OnPointerLeave();
    virtual void OnPointerMove(int32_t localX, int32_t localY);
    // Button 0 left, 1 right, 2 middle.
    virtual void OnPointerPressButton(int32_t localX, int32_t localY, int32_t button, int32_t clickCount);
    // Click code: n > 0 left with n clicks, -n right, 3 middle.
    virtual void OnPointerPress(int32_t localX, int32_t localY, int32_t clickCode);
    virtual void OnPointerReleaseButton(int32_t localX, int32_t localY, int32_t button, int32_t clickCount);
    virtual void OnPointerRelease(int32_t localX, int32_t localY, int32_t clickCode);
    virtual void OnPointerReleaseAt(int32_t localX, int32_t localY);
    virtual void OnPointerDrag(int32_t localX, int32_t localY);
    virtual void OnWheel(int32_t delta);
    // Per-pixel hit test in local coordinates.
    virtual bool IsHitAt(int32_t localX, int32_t localY);
    // Centred across the width on baseline y; the rectangle the text took.
    virtual IntRect PaintCentredText(Graphics* g, int32_t baselineY, const std::u16string& text);
    // Word-wrapped into rect with colour codes on; the height used.
    virtual int32_t PaintTextSpan(Graphics* g, const IntRect& rect, const std::u16string& text,
                                  int32_t lineSpacing, int32_t justification);
    virtual int32_t MeasureWrappedHeight(Graphics* g, int32_t wrapWidth, const std::u16string& text,
                                         int32_t lineSpacing);
    // In the parent's coordinates, right and bottom edges excluded.
    virtual bool ContainsPoint(int32_t px, int32_t py);
    // The bounds shrunk by the hit insets.
    virtual IntRect GetInnerBounds();
};

// Decodes a click code into a button (0 left, 1 right, 2 middle) and a count.
void DecodeClickCode(int32_t clickCode, int32_t& button, int32_t& clickCount);

} // namespace Vivra
