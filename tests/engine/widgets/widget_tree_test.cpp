/*
 * Checks, through Google Test, how a widget manager stacks, ticks, repaints, hit-tests and unlinks
 * the widgets of its tree, plus the colour table and text helpers of a single widget. The tree
 * tests build a fresh Tree, attach recording widgets to its root, clear whatever the set-up left
 * behind (dirty flags or the event log) when that would blur the result, do one thing, and compare
 * the outcome with short strings or counts. Child order is written as joined names from bottom to
 * top, so the last name is the one drawn last and hit first.
 */
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetManager.h"
#include "engine/graphics/Graphics.h"
#include "support/fake_font.h"
#include "support/recording_image.h"
#include "support/recording_widget.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace widget_tree_test {

namespace {

using testing_support::RecordingWidget;
using Vivra::IntRect;

// Declare a Tree before the widgets made from it: locals die in reverse order, so the widgets then
// go while the manager and the log they refer to still exist.
struct Tree {
    Vivra::WidgetManager root{nullptr};
    RecordingWidget::Log log;

    // Both rectangles are the same, so the pointer positions in the tests can be read directly as
    // root coordinates.
    Tree() { root.SetPointerMapping(IntRect(0, 0, 800, 600), IntRect(0, 0, 800, 600)); }

    // The caller owns the result, as AttachChild is handed a plain pointer. The z-order is set
    // here, before attaching, because attaching already sorts by it.
    std::unique_ptr<RecordingWidget> make(const std::string& name, IntRect bounds, int32_t z = 0)
    {
        auto widget = std::make_unique<RecordingWidget>(name, log, bounds);
        widget->zOrder = z;
        return widget;
    }
};

// The cast is unchecked, so every child of the node has to be a RecordingWidget.
std::string Order(Vivra::WidgetContainer& node)
{
    std::string names;
    for (Vivra::Widget* child : node.children)
        names += static_cast<RecordingWidget*>(child)->name;
    return names;
}

// Goes down the whole subtree, so flags raised while a test was building its tree are not mistaken
// for the effect of the step under test.
void ClearDirty(Vivra::WidgetContainer& node)
{
    node.dirty = false;
    for (Vivra::Widget* child : node.children)
        ClearDirty(*child);
}

// Looks at direct children and leaves out the node's own flag, which is why the root's flag is
// checked separately.
std::string Dirty(Vivra::WidgetContainer& node)
{
    std::string names;
    for (Vivra::Widget* child : node.children)
        if (child->dirty)
            names += static_cast<RecordingWidget*>(child)->name;
    return names;
}

TEST(WidgetTree, ZOrderStackingAndHitOrder)
{
    struct Case {
        const char* what;
        std::vector<std::pair<char, int32_t>> attach;   // name, z-order
        // Runs after all widgets are attached; null means that the attach order alone is tested.
        std::function<void(Tree&, std::vector<std::unique_ptr<RecordingWidget>>&)> change;
        const char* order;
    };
    // Finds a widget by the first letter of its name. The cast on the null result gives both
    // returns the same type, which the lambda's deduced return type needs.
    auto at = [](std::vector<std::unique_ptr<RecordingWidget>>& w, char name) {
        for (auto& widget : w)
            if (widget->name[0] == name)
                return widget.get();
        return static_cast<RecordingWidget*>(nullptr);
    };
    // In the z group cases c has 10 and d has 5: d goes below c though attached later, and raising
    // d leaves "dc", since no other child shares its z-order.
    const Case cases[] = {
        {"equal z-orders keep attach order", {{'a', 0}, {'b', 0}, {'c', 0}}, nullptr, "abc"},
        {"a lower z attached later goes below", {{'c', 10}, {'d', 5}}, nullptr, "dc"},
        {"raising stays within the z group", {{'c', 10}, {'d', 5}},
         [&](Tree& t, auto& w) { t.root.RaiseChild(at(w, 'd')); }, "dc"},
        {"raising among equals goes on top", {{'a', 0}, {'b', 0}, {'c', 0}},
         [&](Tree& t, auto& w) { t.root.RaiseChild(at(w, 'a')); }, "bca"},
        {"lowering among equals goes to the bottom", {{'a', 0}, {'b', 0}, {'c', 0}},
         [&](Tree& t, auto& w) { t.root.LowerChild(at(w, 'c')); }, "cab"},
        {"placed below an equal reference", {{'a', 0}, {'b', 0}, {'c', 0}},
         [&](Tree& t, auto& w) { t.root.PlaceChildBelow(at(w, 'c'), at(w, 'a')); }, "cab"},
        {"placed above an equal reference", {{'a', 0}, {'b', 0}, {'c', 0}},
         [&](Tree& t, auto& w) { t.root.PlaceChildAbove(at(w, 'a'), at(w, 'b')); }, "bac"},
        {"a reference that is not a child is the list end", {{'a', 0}, {'b', 0}, {'x', 0}},
         [&](Tree& t, auto& w) {
             // x stays alive in the vector but is no longer a child, so the next call gets a
             // reference it can't find in the list: a moves to the end, giving "ba" and not "ab".
             t.root.DetachChild(at(w, 'x'));
             t.root.PlaceChildBelow(at(w, 'a'), at(w, 'x'));
         },
         "ba"},
        {"the z-order wins over the reference", {{'a', 0}, {'b', 5}},
         [&](Tree& t, auto& w) { t.root.PlaceChildBelow(at(w, 'b'), at(w, 'a')); }, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        std::vector<std::unique_ptr<RecordingWidget>> widgets;
        // The widgets stay in the vector to the end of the case, because the tree holds plain
        // pointers to them.
        for (auto [name, z] : c.attach) {
            widgets.push_back(t.make(std::string(1, name), IntRect(0, 0, 50, 50), z));
            t.root.AttachChild(widgets.back().get());
        }
        if (c.change)
            c.change(t, widgets);
        EXPECT_EQ(Order(t.root), c.order);
        // The top of the list is hit first: all overlap at (10, 10).
        int32_t lx = -1, ly = -1;
        Vivra::Widget* hit = t.root.GetWidgetAt(10, 10, lx, ly);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(static_cast<RecordingWidget*>(hit)->name, std::string(1, c.order[std::strlen(c.order) - 1]));
    }
}

TEST(WidgetTree, TickWalkSurvivesDetachingAndTicksOncePerFrame)
{
    struct Case {
        const char* what;
        // Who acts in a's Tick: 's' detaches a, 'n' detaches b, 'r' raises a
        // above c (so the walk meets it twice).
        char action;
        std::vector<int> ticks;   // a, b, c after one frame
        const char* order;
    };
    // a is attached first and so ticks first. In the second case b is gone before the walk reaches
    // it and counts 0; in the third the list becomes b, c, a while a is being ticked, yet a still
    // counts 1.
    const Case cases[] = {
        {"a detaches itself", 's', {1, 1, 1}, "bc"},
        {"a detaches its next sibling", 'n', {1, 0, 1}, "ac"},
        {"a is raised and reached twice", 'r', {1, 1, 1}, "bca"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        auto a = t.make("a", IntRect(0, 0, 10, 10));
        auto b = t.make("b", IntRect(0, 0, 10, 10));
        auto cc = t.make("c", IntRect(0, 0, 10, 10));
        for (auto* w : {a.get(), b.get(), cc.get()})
            t.root.AttachChild(w);
        a->onTick = [&] {
            if (c.action == 's')
                t.root.DetachChild(a.get());
            else if (c.action == 'n')
                t.root.DetachChild(b.get());
            else
                t.root.RaiseChild(a.get());
        };
        t.root.TickFrame();
        EXPECT_EQ((std::vector<int>{a->ticks, b->ticks, cc->ticks}), c.ticks);
        EXPECT_EQ(Order(t.root), c.order);
        // Without the action the second frame is an ordinary one. c must reach 2, which shows that
        // the once-per-frame rule starts anew with the next frame.
        a->onTick = nullptr;
        t.root.TickFrame();
        EXPECT_EQ(cc->ticks, 2);
    }
}

TEST(WidgetTree, DirtyMarkingAtTheRoot)
{
    // bottom covers everything; mid sits on it; top overlaps mid; edge only
    // touches mid's right edge; far lies apart.
    struct Case {
        const char* what;
        bool translucent;
        const char* dirty;
    };
    // mid spans 100 to 200 both ways. top starts at 150 and overlaps it; edge starts at x = 200,
    // so the two share a border but no pixel.
    const Case cases[] = {
        {"an opaque child repaints only overlapping siblings above it", false, "midtop"},
        // The covering sibling below repaints, and with it all that overlaps it.
        {"a translucent child repaints what lies under it", true, "bottommidtopedgefar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        auto bottom = t.make("bottom", IntRect(0, 0, 800, 600));
        auto mid = t.make("mid", IntRect(100, 100, 100, 100));
        auto top = t.make("top", IntRect(150, 150, 100, 100));
        auto edge = t.make("edge", IntRect(200, 100, 50, 40));
        auto far = t.make("far", IntRect(600, 500, 10, 10));
        for (auto* w : {bottom.get(), mid.get(), top.get(), edge.get(), far.get()})
            t.root.AttachChild(w);
        mid->translucent = c.translucent;
        // Cleared after attaching and after setting translucent, so that what is dirty below comes
        // from FlagRedraw alone.
        ClearDirty(t.root);
        mid->FlagRedraw();
        EXPECT_EQ(Dirty(t.root), c.dirty);
        EXPECT_TRUE(t.root.dirty);
    }
    // Below an opaque sibling that covers the child wholly, nothing further
    // down repaints.
    Tree t;
    // child spans 100 to 150 and lies wholly inside cover, which spans 50 to 350, so under stays
    // clean even though it lies beneath both.
    auto under = t.make("under", IntRect(0, 0, 800, 600));
    auto cover = t.make("cover", IntRect(50, 50, 300, 300));
    auto child = t.make("child", IntRect(100, 100, 50, 50));
    for (auto* w : {under.get(), cover.get(), child.get()})
        t.root.AttachChild(w);
    ClearDirty(t.root);
    child->FlagFullRedraw();
    EXPECT_EQ(Dirty(t.root), "coverchild");

    // The right and bottom edges are exclusive: left covers 0 to 9, so a neighbour at 10 doesn't
    // overlap, while one at (9, 9) shares a single pixel.
    Vivra::Widget left, right;
    left.SetBounds(0, 0, 10, 10);
    right.SetBounds(10, 0, 10, 10);
    EXPECT_FALSE(left.Overlaps(&right));
    right.SetBounds(9, 9, 10, 10);
    EXPECT_TRUE(left.Overlaps(&right));
}

TEST(WidgetTree, UnchangedBoundsNeitherRedrawNorRefreshTheHover)
{
    Tree t;
    auto a = t.make("a", IntRect(0, 0, 100, 100));
    t.root.AttachChild(a.get());
    t.root.HandlePointerMove(50, 50);
    ClearDirty(t.root);
    // Drops the enter event of the move above, so that the log shows just what the bounds calls
    // cause.
    t.log.clear();
    // Moved behind the manager's back: only a hover refresh would notice.
    a->x = 200;
    // These are the bounds the widget already has, so the call changes nothing, and the hover
    // stays on a although the pointer at (50, 50) is now outside it.
    a->SetBounds(200, 0, 100, 100);
    EXPECT_FALSE(a->dirty);
    EXPECT_TRUE(t.log.empty());
    EXPECT_EQ(t.root.hovered, a.get());
    // A real change marks the widget dirty and looks up the hover again; at x = 300 the pointer is
    // off the widget, so it gets its leave event.
    a->MoveTo(300, 0);
    EXPECT_TRUE(a->dirty);
    EXPECT_EQ(t.log, (RecordingWidget::Log{"a OnPointerLeave"}));
    EXPECT_EQ(t.root.hovered, nullptr);
}

TEST(WidgetTree, ColourTableGrowsWithOpaqueBlack)
{
    Vivra::Widget w;
    const Vivra::Color red(255, 0, 0, 128);
    // Setting index 5 in an empty table makes six entries; 0 to 4 are filled in and 5 keeps its
    // alpha of 128.
    w.SetColourAt(5, red);
    ASSERT_EQ(w.colours.size(), 6u);
    for (int i = 0; i < 5; ++i) {
        const Vivra::Color& c = w.GetColourAt(i);
        EXPECT_EQ((std::vector<int>{c.r, c.g, c.b, c.a}), (std::vector<int>{0, 0, 0, 255})) << i;
    }
    EXPECT_EQ(w.GetColourAt(5).a, 128);
    // Equal addresses show that indices past the end share one fallback colour and don't grow the
    // table.
    EXPECT_EQ(&w.GetColourAt(6), &w.GetColourAt(99));
    EXPECT_EQ(w.GetColourAt(6).a, 255);
    EXPECT_EQ(w.GetColourOr(7, red).a, 128);
    const int32_t rgb[2][3] = {{1, 2, 3}, {4, 5, 6}};
    // Replaces the table instead of merging into it: the size drops from 6 to 2, and the
    // three-number rows get an alpha of 255.
    w.SetColourTableRGB(rgb, 2);
    ASSERT_EQ(w.colours.size(), 2u);
    EXPECT_EQ((std::vector<int>{w.colours[1].r, w.colours[1].a}), (std::vector<int>{4, 255}));
}

TEST(WidgetTree, TextSlotsCentreAndWrapWithColourCodesOn)
{
    // The expected rectangle follows from this font's numbers: baseline 30 less an ascent of 20
    // gives the top at 10, and the height is 25.
    testing_support::FakeFont font;
    testing_support::RecordingImage target{200, 200, "target"};
    Vivra::Graphics g{&target};
    g.SetFont(&font);
    Vivra::Widget w;
    w.SetBounds(0, 0, 101, 50);
    // 3 characters of 10 pixels in 101: left at (101 - 30) / 2 = 35; the
    // rectangle starts an ascent above the baseline and is one height tall.
    EXPECT_EQ(w.PaintCentredText(&g, 30, u"abc"), IntRect(35, 10, 30, 25));
    ASSERT_EQ(font.paints.size(), 1u);
    EXPECT_EQ(font.paints[0].x, 35);

    // Starts with the switch off, to show that the widget turns it on for its own writing and then
    // restores it.
    g.colorCodes = false;
    font.paints.clear();
    // "^FF0000^" is a colour code only with the switch on: then one word of
    // 2 characters is left to write, and the switch comes back off.
    const int32_t used = w.PaintTextSpan(&g, IntRect(0, 0, 100, 100), u"^FF0000^ab", -1, -1);
    EXPECT_FALSE(g.colorCodes);
    ASSERT_FALSE(font.paints.empty());
    EXPECT_EQ(font.paints[0].text, u"ab");
    // The expected height has to be measured with the switch on as well, or the code would count
    // as text.
    g.colorCodes = true;
    EXPECT_EQ(used, g.GetWordWrappedHeight(100, u"^FF0000^ab"));
    EXPECT_EQ(w.MeasureWrappedHeight(&g, 100, u"ab", -1), g.GetWordWrappedHeight(100, u"ab"));
}

TEST(WidgetTree, HiddenWidgetIsTickedButNeitherPaintedNorHit)
{
    Tree t;
    auto below = t.make("below", IntRect(0, 0, 100, 100));
    auto hidden = t.make("hidden", IntRect(0, 0, 100, 100));
    t.root.AttachChild(below.get());
    t.root.AttachChild(hidden.get());
    // hidden was attached last and lies on top, so a hit at (10, 10) has to pass through it to
    // reach below.
    hidden->SetShown(false);
    t.root.TickFrame();
    t.root.DrawScreen();
    EXPECT_EQ(hidden->ticks, 1);
    EXPECT_EQ(hidden->paints, 0);
    EXPECT_EQ(below->paints, 1);
    int32_t lx, ly;
    EXPECT_EQ(t.root.GetWidgetAt(10, 10, lx, ly), below.get());
}

TEST(WidgetTree, PrecedesInTreeIsDepthFirst)
{
    // root: a (a1 (a11), a2), b (b1)
    Tree t;
    // The bounds are empty because only the parent links matter here.
    auto a = t.make("a", {}), a1 = t.make("a1", {}), a11 = t.make("a11", {}), a2 = t.make("a2", {});
    auto b = t.make("b", {}), b1 = t.make("b1", {});
    a1->AttachChild(a11.get());
    a->AttachChild(a1.get());
    a->AttachChild(a2.get());
    b->AttachChild(b1.get());
    t.root.AttachChild(a.get());
    t.root.AttachChild(b.get());
    struct Case {
        Vivra::Widget* first;
        Vivra::Widget* second;
        bool precedes;
    };
    // An ancestor comes before its descendants, and a whole subtree before the next sibling: a11
    // precedes both a2 and b1. A null second widget counts as after everything tested, a null
    // first one as before nothing.
    const Case cases[] = {
        {a.get(), a11.get(), true},  {a11.get(), a.get(), false}, {a11.get(), a2.get(), true},
        {a2.get(), a11.get(), false}, {a2.get(), b.get(), true},  {b1.get(), a11.get(), false},
        {a11.get(), b1.get(), true}, {a.get(), nullptr, true},    {nullptr, a.get(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.root.PrecedesInTree(c.first, c.second), c.precedes);
    EXPECT_TRUE(a->PrecedesInTree(a11.get(), a2.get()));
    // b does precede b1 in the full tree, but neither lies under a, so asking a gives false.
    EXPECT_FALSE(a->PrecedesInTree(b.get(), b1.get()));
    // Unlinks below the root's own children too, as the checks on a1 and a11 show; the widgets
    // themselves remain with their unique_ptrs.
    t.root.DetachAllChildren(false, true);
    EXPECT_EQ(a1->parent, nullptr);
    EXPECT_EQ(a11->manager, nullptr);
}

TEST(WidgetTree, DestroyingAnAttachedWidgetLeavesNoLinkToIt)
{
    Tree t;
    auto below = t.make("below", IntRect(0, 0, 800, 600));
    // Held by a plain pointer because the test deletes it itself while it is still attached.
    auto* doomed = new RecordingWidget("doomed", t.log, IntRect(10, 10, 100, 100));
    auto inner = t.make("inner", IntRect(0, 0, 50, 50));
    auto modal = t.make("modal", IntRect(700, 0, 50, 50));
    inner->wantsFocus = true;
    doomed->AttachChild(inner.get());
    t.root.AttachChild(below.get());
    t.root.AttachChild(doomed);
    t.root.AttachChild(modal.get());
    t.root.AddBaseModal(doomed, {});   // keeps pointer and focus below it
    // Added second, so this entry remembers doomed as its previous modal, a link that has to be
    // cleared when doomed dies.
    t.root.AddBaseModal(modal.get(), {});
    t.root.HandlePointerDown(20, 20, 1);   // inner: hovered, owner, focus
    ASSERT_EQ(t.root.pointerOwner, inner.get());
    ASSERT_EQ(t.root.focus, inner.get());
    t.log.clear();

    delete doomed;

    EXPECT_EQ(Order(t.root), "belowmodal");
    EXPECT_EQ(t.root.hovered, nullptr);
    EXPECT_EQ(t.root.pointerOwner, nullptr);
    EXPECT_EQ(t.root.focus, nullptr);
    EXPECT_EQ(inner->parent, nullptr);
    EXPECT_EQ(inner->manager, nullptr);
    // The entry of doomed is gone and that of modal stays, with its link back set to null.
    ASSERT_EQ(t.root.modalStack.size(), 1u);
    EXPECT_EQ(t.root.modalStack.back().previousBaseModal, nullptr);
    EXPECT_TRUE(t.log.empty());   // the dying node's own slots are not called

    // Input after the deletion must find no old target: the release goes to no owner, below is
    // entered and moved over at (20, 20), and the key press logs nothing because no widget has the
    // focus.
    t.root.HandlePointerUp(20, 20, 1);
    t.root.HandlePointerMove(30, 30);
    t.root.HandleKeyDown(65);
    t.root.TickFrame();
    t.root.DrawScreen();
    EXPECT_EQ(t.log, (RecordingWidget::Log{"below OnPointerEnter", "below OnPointerMove 20,20", "below OnPointerMove 30,30"}));
    EXPECT_EQ(inner->ticks, 0);
    t.root.RemoveBaseModal(modal.get());
    EXPECT_TRUE(t.root.modalStack.empty());
}

} // namespace

} // namespace widget_tree_test
