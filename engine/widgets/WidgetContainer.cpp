/*
 * Keeps the tree of widgets: an ordered child list, ticked and painted from back to front.
 * Attaching hands a child the manager pointer; detaching first makes the manager drop its
 * references. Redraw requests climb through the parents to the root, which also marks overlapping
 * siblings dirty. Tick and paint walks carry one WidgetFlagSet down the tree, where each node
 * applies its own modifier and a guard restores the words on the way out. Callbacks may change the
 * list in mid-tick, so Unlink moves tickIterator off a child before erasing it.
 */
#include "engine/graphics/Graphics.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetManager.h"
#include "nelvo/log.h"

#include <algorithm>
#include <iterator>

namespace Vivra {

namespace {

// Gives the caller's two flag words back when a walk returns or throws.
class FlagWordsGuard {
public:
    // overModal isn't saved, so once a walk has reached the base modal it stays set for what is
    // visited afterwards, even back on a higher level.
    explicit FlagWordsGuard(WidgetFlagSet& flags)
        : m_flags(flags), m_over(flags.overFlags), m_under(flags.underFlags)
    {
    }
    ~FlagWordsGuard()
    {
        m_flags.overFlags = m_over;
        m_flags.underFlags = m_under;
    }
    FlagWordsGuard(const FlagWordsGuard&) = delete;
    FlagWordsGuard& operator=(const FlagWordsGuard&) = delete;

private:
    WidgetFlagSet& m_flags;
    uint32_t m_over;
    uint32_t m_under;
};

void ApplyModifier(WidgetFlagSet& flags, const WidgetFlagModifier& modifier)
{
    flags.overFlags = modifier.Apply(flags.overFlags);
    flags.underFlags = modifier.Apply(flags.underFlags);
}

// Touching edges don't overlap: x 0 with width 10 against x 10 fails at 10 < 10. The size tests
// make an empty rectangle overlap nothing.
bool RectsOverlap(const IntRect& a, const IntRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height &&
           a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0;
}

bool IsOpaque(const Widget* widget) { return !widget->translucent && !widget->hasTransparentParts; }

} // namespace

WidgetContainer::WidgetContainer() : tickIterator(children.end()) {}

WidgetContainer::~WidgetContainer() { UnlinkOnDestruction(); }

// Children aren't deleted; they live on as detached trees. Comparing manager with this matters
// when the root is destroyed, since its WidgetManager part is already gone when the base
// destructor runs.
void WidgetContainer::UnlinkOnDestruction()
{
    // Only the container part is left here: nothing below may call the
    // node's own virtual operations.
    if (parent) {
        auto position = std::find(parent->children.begin(), parent->children.end(), this);
        if (position != parent->children.end()) {
            nelvo::log_warning << "A widget was destroyed while still attached; it is detached now"
                               << std::endl;
            // Must run before the loop below cuts the children's parent links, which the manager
            // climbs to tell what lies in this subtree.
            if (manager && manager != this)
                manager->ForgetDestroyedSubtree(this);
            parent->Unlink(position);
        }
        parent = nullptr;
    }
    for (Widget* child : children) {
        child->parent = nullptr;
        if (manager && manager != this)
            manager->ForgetDestroyedSubtree(child);
        child->OnDetachedSilently();
    }
    children.clear();
    tickIterator = children.end();
    if (manager != this)
        manager = nullptr;
}

void WidgetContainer::OnDetachedSilently()
{
    manager = nullptr;
    for (Widget* child : children)
        child->OnDetachedSilently();
}

IntRect WidgetContainer::GetBounds() { return IntRect(x, y, width, height); }

bool WidgetContainer::Overlaps(WidgetContainer* other) { return RectsOverlap(GetBounds(), other->GetBounds()); }

// If a tick pass stands on the erased child, it moves to the next one, and iteratorMoved tells
// TickChildren not to step again and skip a sibling.
void WidgetContainer::Unlink(ChildList::iterator position)
{
    if (tickIterator == position) {
        tickIterator = std::next(position);
        iteratorMoved = true;
    }
    children.erase(position);
}

// Keeps children sorted by rising zOrder; start decides the place among equals. With orders 0, 1,
// 1, 2 and a new 1, starting at the end puts the child after the last 1, while starting at the
// beginning puts it before the first 1.
WidgetContainer::ChildList::iterator WidgetContainer::InsertInZOrder(ChildList::iterator start, Widget* child)
{
    auto it = start;
    if (it != children.end()) {
        while (it != children.end() && (*it)->zOrder < child->zOrder)
            ++it;
        if (it != children.end() && (it == children.begin() || (*it)->zOrder == child->zOrder))
            return children.insert(it, child);
    }
    while (it != children.begin()) {
        auto previous = std::prev(it);
        if ((*previous)->zOrder <= child->zOrder)
            return children.insert(it, child);
        it = previous;
    }
    return children.insert(children.begin(), child);
}

// A null or already attached child is ignored. Hover is refreshed because the new child may lie
// under a pointer that hasn't moved.
void WidgetContainer::AttachChild(Widget* child)
{
    if (!child || HasChild(child))
        return;
    InsertInZOrder(children.end(), child);
    child->manager = manager;
    child->parent = this;
    if (manager) {
        child->OnAttachedToManager(manager);
        child->FlagFullRedraw();
        manager->RefreshHover();
    }
    FlagRedraw();
}

// Order matters: the manager lets go while the child's manager pointer is still set, and the
// redraw is flagged while the child is still in the list, where its position shows which siblings
// it covered. The child isn't deleted.
void WidgetContainer::DetachChild(Widget* child)
{
    auto position = std::find(children.begin(), children.end(), child);
    if (position == children.end())
        return;
    if (WidgetManager* root = child->manager) {
        root->ForgetWidget(child);
        root->ClearModalRecordsOf(child);
        child->OnDetachedFromManager(root);
        FlagChildFullRedraw(child);
        child->manager = nullptr;
    }
    child->parent = nullptr;
    // The calls above may have moved the child; look it up again.
    position = std::find(children.begin(), children.end(), child);
    if (position != children.end())
        Unlink(position);
}

bool WidgetContainer::HasChild(Widget* child)
{
    return std::find(children.begin(), children.end(), child) != children.end();
}

void WidgetContainer::ForgetWidget(Widget*) {}

// Takes the front child afresh each round, as detaching runs callbacks that may change the list.
// With destroy but not recursive, grandchildren are left without a parent, not deleted.
void WidgetContainer::DetachAllChildren(bool destroy, bool recursive)
{
    while (!children.empty()) {
        Widget* child = children.front();
        DetachChild(child);
        if (!children.empty() && children.front() == child)
            children.pop_front();   // a DetachChild override that kept it
        if (recursive)
            child->DetachAllChildren(destroy, recursive);
        if (destroy)
            delete child;
    }
}

void WidgetContainer::GiveFocus(Widget*) {}

// Searches depth first, a node before its own children. For children A (holding A1) and B the
// order is A, A1, B, so A1 precedes B. A widget in the tree also counts as preceding itself.
bool WidgetContainer::PrecedesInTree(Widget* a, Widget* b)
{
    // 1: a found first, 2: b found first, 0: neither below this node.
    struct Search {
        static int Run(WidgetContainer* node, Widget* a, Widget* b)
        {
            for (Widget* child : node->children) {
                if (child == a)
                    return 1;
                if (child == b)
                    return 2;
                if (int found = Run(child, a, b))
                    return found;
            }
            return 0;
        }
    };
    return Search::Run(this, a, b) == 1;
}

void WidgetContainer::FlagTreeRedraw()
{
    FlagRedraw();
    for (Widget* child : children) {
        child->dirty = true;
        child->FlagTreeRedraw();
    }
}

// startOf runs after Unlink, so its iterator fits the list without the child. zOrder still wins:
// the requested place just decides where the search starts.
template <typename StartOf> void WidgetContainer::Restack(Widget* child, StartOf startOf)
{
    auto position = std::find(children.begin(), children.end(), child);
    if (position == children.end())
        return;
    Unlink(position);
    InsertInZOrder(startOf(), child);
    child->OnStackingChanged();
}

void WidgetContainer::RaiseChild(Widget* child)
{
    Restack(child, [this] { return children.end(); });
}

void WidgetContainer::LowerChild(Widget* child)
{
    Restack(child, [this] { return children.begin(); });
}

void WidgetContainer::PlaceChildBelow(Widget* child, Widget* reference)
{
    Restack(child, [this, reference] { return std::find(children.begin(), children.end(), reference); });
}

void WidgetContainer::PlaceChildAbove(Widget* child, Widget* reference)
{
    Restack(child, [this, reference] {
        auto position = std::find(children.begin(), children.end(), reference);
        return position == children.end() ? position : std::next(position);
    });
}

WidgetPoint WidgetContainer::GetScreenOrigin()
{
    WidgetPoint origin{x, y};
    if (parent) {
        WidgetPoint above = parent->GetScreenOrigin();
        origin.x += above.x;
        origin.y += above.y;
    }
    return origin;
}

// Returning early on a dirty child ends the recursion between overlapping siblings. Overlaps
// matter at the root, because DrawScreen picks top-level children by their dirty mark, whereas
// PaintTree repaints a child's whole visible subtree.
void WidgetContainer::FlagChildRedraw(Widget* child)
{
    if (child->dirty)
        return;
    FlagRedraw();
    child->dirty = true;
    if (!IsRoot())
        return;
    if (child->translucent) {
        FlagChildFullRedraw(child);
        return;
    }
    auto position = std::find(children.begin(), children.end(), child);
    if (position == children.end())
        return;
    FlagOverlapping(std::next(position), child);
}

void WidgetContainer::FlagOverlapping(ChildList::iterator first, Widget* child)
{
    for (auto it = first; it != children.end(); ++it)
        if ((*it)->visible && (*it)->Overlaps(child))
            FlagChildRedraw(*it);
}

// The cast relies on a node with a parent being a Widget, the type AttachChild takes. Without a
// parent the climb ends here.
void WidgetContainer::FlagInParent(void (WidgetContainer::*flagChild)(Widget*))
{
    if (parent)
        (parent->*flagChild)(static_cast<Widget*>(this));
    else
        dirty = true;
}

void WidgetContainer::FlagRedraw()
{
    FlagInParent(&WidgetContainer::FlagChildRedraw);
}

// Goes on even if the child is already dirty, and also repaints siblings below it, as needed when
// DetachChild uncovers them.
void WidgetContainer::FlagChildFullRedraw(Widget* child)
{
    FlagFullRedraw();
    child->dirty = true;
    if (!IsRoot())
        return;
    auto position = std::find(children.begin(), children.end(), child);
    if (position != children.end())
        RepaintBelowAndAbove(position, child);
}

void WidgetContainer::RepaintBelowAndAbove(ChildList::iterator position, Widget* child)
{
    // Parts outside the container needn't be covered. An area at (10, 10) sized 20 by 5 tests the
    // corners (10, 10) and (29, 14), which settle it for a rectangular sibling.
    const IntRect area = child->GetBounds().Intersection(IntRect(0, 0, width, height));
    const bool hasArea = area.width > 0 && area.height > 0;
    for (auto it = position; it != children.begin();) {
        --it;
        Widget* sibling = *it;
        if (!sibling->visible)
            continue;
        if (hasArea && IsOpaque(sibling) && sibling->ContainsPoint(area.x, area.y) &&
            sibling->ContainsPoint(area.x + area.width - 1, area.y + area.height - 1)) {
            // It covers the child's whole area: nothing further down shows.
            sibling->FlagRedraw();
            break;
        }
        if (sibling->Overlaps(child))
            FlagChildRedraw(sibling);
    }
    // Starts at the child itself, which is already dirty, so FlagChildRedraw returns at once for
    // it.
    FlagOverlapping(position, child);
}

void WidgetContainer::FlagFullRedraw()
{
    FlagInParent(&WidgetContainer::FlagChildFullRedraw);
}

void WidgetContainer::OnAttachedToManager(WidgetManager* root)
{
    for (Widget* child : children) {
        child->manager = root;
        child->OnAttachedToManager(root);
    }
    FlagRedraw();
}

void WidgetContainer::OnDetachedFromManager(WidgetManager* root)
{
    for (Widget* child : children) {
        root->ForgetWidget(child);
        root->ClearModalRecordsOf(child);
        child->OnDetachedFromManager(root);
        child->manager = nullptr;
    }
    if (root->popup == this)
        root->popup = nullptr;
}

void WidgetContainer::Tick() { ++tickCounter; }

void WidgetContainer::TickTree(WidgetFlagSet& flags)
{
    FlagWordsGuard restore(flags);
    ApplyModifier(flags, OwnModifier());
    if (flags.Effective() & WIDGETFLAG_FLAG_REDRAW)
        FlagRedraw();
    if (!manager)
        return;
    // The stamp limits Tick to once per manager tick, even if a child restacked during the pass is
    // visited again.
    if ((flags.Effective() & WIDGETFLAG_TICK) && lastManagerTick != manager->tickCounter) {
        lastManagerTick = manager->tickCounter;
        Tick();
    }
    TickChildren(flags, [&](Widget* child) { child->TickTree(flags); });
}

// Walks with the member iterator, not a local one, so that Unlink can correct it when visit
// removes the current child. A nested pass over the same container leaves it at the end, which
// ends this pass too.
template <class Visit>
void WidgetContainer::TickChildren(WidgetFlagSet& flags, Visit visit)
{
    tickIterator = children.begin();
    while (tickIterator != children.end()) {
        iteratorMoved = false;
        Widget* child = *tickIterator;
        if (manager && child == manager->baseModal)
            flags.overModal = true;
        visit(child);
        if (!iteratorMoved)
            ++tickIterator;
    }
    iteratorMoved = true;
}

void WidgetContainer::TickPartial(float) {}

void WidgetContainer::TickTreePartial(WidgetFlagSet& flags, float fraction)
{
    FlagWordsGuard restore(flags);
    ApplyModifier(flags, OwnModifier());
    if (flags.Effective() & WIDGETFLAG_TICK)
        TickPartial(fraction);
    TickChildren(flags, [&](Widget* child) { child->TickTreePartial(flags, fraction); });
}

void WidgetContainer::Paint(Graphics*) {}

// The clip is set outside PushState, so PopState leaves it in force for the children, while state
// changes made by Paint are undone before they are drawn.
void WidgetContainer::PaintTree(WidgetFlagSet& flags, Graphics* g)
{
    FlagWordsGuard restore(flags);
    ApplyModifier(flags, OwnModifier());
    if (clip && (flags.Effective() & WIDGETFLAG_CLIP))
        g->IntersectClip(0, 0, width, height);
    if (children.empty()) {
        if (flags.Effective() & WIDGETFLAG_PAINT)
            Paint(g);
        return;
    }
    if (flags.Effective() & WIDGETFLAG_PAINT) {
        g->PushState();
        Paint(g);
        g->PopState();
    }
    for (auto it = children.begin(); it != children.end();) {
        Widget* child = *it++;
        if (!child->visible)
            continue;
        if (manager && child == manager->baseModal)
            flags.overModal = true;
        Graphics copy(*g);
        copy.Translate(child->x, child->y);
        child->PaintTree(flags, &copy);
        child->dirty = false;
    }
}

void WidgetContainer::PropagateSystemColours()
{
    OnSystemColours();
    for (Widget* child : children)
        child->PropagateSystemColours();
}

void WidgetContainer::OnSystemColours() {}

} // namespace Vivra
