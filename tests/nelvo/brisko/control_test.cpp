// The control base: geometry with its adjust hooks, hit testing with an input
// mask, weak handles, the tree, and the forwarding of the widget's pointer
// calls.
#include "nelvo/brisko/control.h"

#include "support/recording_controls.h"
#include "support/screen_fixture.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace control_test {

namespace {

using nelvo::brisko::Control;
using testing_support::ControlLog;
using testing_support::RecordingControl;
using Point = Control::Point;
using Size = Control::Size;

TEST(Control, SetPositionSkipsTheHooksForTheCurrentPointAndForATurnedBackOne)
{
    ControlLog log;
    RecordingControl c("c", log);
    // A new control already sits at (0, 0), so this asks for no change and neither hook runs.
    c.set_position({0, 0});
    EXPECT_EQ(c.adjust_position_calls, 0);
    EXPECT_EQ(c.moved_calls, 0);
    c.set_position({5, 6});
    EXPECT_EQ(c.adjust_position_calls, 1);
    EXPECT_EQ(c.moved_calls, 1);
    EXPECT_EQ(c.position(), Point(5, 6));
    // An adjustment that turns the point back into the current one stops.
    c.turn_position = [](Point& p) { p = Point(5, 6); };
    // The point differs from the current one, so the adjust hook runs and the count goes to 2. It
    // turns (9, 9) back into (5, 6), the second comparison finds no change, and the moved hook is
    // not called.
    c.set_position({9, 9});
    EXPECT_EQ(c.adjust_position_calls, 2);
    EXPECT_EQ(c.moved_calls, 1);
    EXPECT_EQ(c.position(), Point(5, 6));
    // One that changes it elsewhere moves there.
    c.turn_position = [](Point& p) { p.x += 1; };
    c.set_position({9, 9});
    // The hook added 1 to x, and the adjusted point is the one stored, not the one asked for.
    EXPECT_EQ(c.position(), Point(10, 9));
    EXPECT_EQ(c.moved_calls, 2);
}

TEST(Control, SetDimensionsClampsNegativeComponentsToZero)
{
    ControlLog log;
    RecordingControl c("c", log);
    c.set_dimensions({0, 10});
    ASSERT_EQ(c.resized_calls, 1);
    // Clamping comes before the comparison: (-5, 10) becomes (0, 10), which is the current size,
    // so not even the adjust hook runs again.
    c.set_dimensions({-5, 10});
    EXPECT_EQ(c.adjust_dimensions_calls, 1);
    EXPECT_EQ(c.resized_calls, 1);
    EXPECT_EQ(c.dimensions(), Size(0, 10));
    // Only the negative component is changed, the width of 7 stays.
    c.set_dimensions({7, -1});
    EXPECT_EQ(c.dimensions(), Size(7, 0));
}

TEST(Control, ContainsHonoursTheRectangleAndTheInputMask)
{
    ControlLog log;
    RecordingControl parent("parent", log);
    parent.set_position({100, 50});
    parent.set_dimensions({300, 300});
    RecordingControl c("c", log, &parent);
    c.set_position({10, 20});     // (110, 70) on the screen
    c.set_dimensions({20, 10});
    struct Row {
        const char* what;
        Point point;
        bool with_mask;
        bool inside;
    };
    // The control covers x from 110 to 129 and y from 70 to 79, so 130 and 80 are the first points
    // outside. Rows without a mask have to come first, because the mask stays on once it is set.
    const Row rows[] = {
        {"top-left corner", {110, 70}, false, true},
        {"right edge excluded", {130, 70}, false, false},
        {"bottom edge excluded", {110, 80}, false, false},
        {"left of it", {109, 75}, false, false},
        {"opaque mask pixel", {110, 70}, true, true},
        {"faint mask pixel (alpha 1)", {111, 70}, true, true},
        {"transparent mask pixel", {112, 70}, true, false},
        {"inside the control, right of the mask", {125, 70}, true, false},
        {"inside the control, below the mask", {110, 75}, true, false},
    };
    auto mask = std::make_unique<Vivra::MemoryImage>();
    // The mask lines up with the control's top-left corner and covers 110 to 113 by 70 to 71.
    // Points of the control beyond it count as not hit: (125, 70) is mask column 15 of only 4.
    mask->Allocate(4, 2);    // smaller than the control
    std::uint32_t* pixels = mask->Pixels();
    std::fill_n(pixels, 8, 0xFF000000u);
    // The top byte is alpha. An alpha of 1 is enough for a hit, while the next pixel has the same
    // white colour with alpha 0 and is not one.
    pixels[1] = 0x01FFFFFFu;
    pixels[2] = 0x00FFFFFFu;
    // Remembered before the move below, which hands the image to the control and leaves the
    // unique_ptr empty.
    Vivra::MemoryImage* kept = mask.get();
    for (const Row& row : rows) {
        // The second condition lets the move happen only once. A later row would otherwise pass
        // the emptied pointer and take the mask away.
        if (row.with_mask && !c.input_mask())
            c.set_input_mask(std::move(mask));
        EXPECT_EQ(c.contains(row.point), row.inside) << row.what;
    }
    EXPECT_EQ(c.input_mask(), kept);
}

TEST(Control, AWeakHandleIsEmptyAfterItsControlsDestruction)
{
    // Held by a unique_ptr so that the control can be destroyed in the middle of the test while
    // the handles live on.
    auto c = std::make_unique<Control>();
    nelvo::brisko::ControlHandle first(c.get());
    nelvo::brisko::ControlHandle second(first);
    EXPECT_EQ(first.get(), c.get());
    c.reset();
    EXPECT_FALSE(first.alive());
    EXPECT_EQ(first.get(), nullptr);
    // A copied handle follows the control on its own account, so both go empty and not just the
    // one made from the pointer.
    EXPECT_EQ(second.get(), nullptr);
    // A copy of a dead handle holds nothing.
    nelvo::brisko::ControlHandle third(first);
    EXPECT_EQ(third.get(), nullptr);
}

TEST(Control, ReparentingNotifiesOnlyTheNewParent)
{
    ControlLog log;
    RecordingControl old_parent("old", log);
    RecordingControl new_parent("new", log);
    // Passing a parent to the constructor adds the child to it, which is where the first log entry
    // comes from.
    RecordingControl child("child", log, &old_parent);
    EXPECT_EQ(log, ControlLog{"old on_child_added"});
    log.clear();
    // No detach is needed first: adding to a new parent also takes the child out of the old one's
    // list. The old parent logs nothing about the loss.
    new_parent.add_control(&child);
    EXPECT_EQ(log, ControlLog{"new on_child_added"});
    EXPECT_EQ(child.parent(), &new_parent);
    EXPECT_TRUE(old_parent.widget()->children.empty());
    EXPECT_EQ(child.widget()->parent, new_parent.widget());
    // Detaching clears both sides, the child's parent pointer and the parent's list of children.
    child.detach();
    EXPECT_EQ(child.parent(), nullptr);
    EXPECT_TRUE(new_parent.widget()->children.empty());
}

TEST(Control, ADestroyedChildLeavesItsParent)
{
    ControlLog log;
    RecordingControl parent("parent", log);
    {
        // Destroyed at the end of the inner block while the parent lives on. If it stayed in the
        // list, the parent would keep a pointer to a dead widget.
        RecordingControl child("child", log, &parent);
        EXPECT_EQ(parent.widget()->children.size(), 1u);
    }
    EXPECT_TRUE(parent.widget()->children.empty());
}

TEST(Control, ScreenPositionAddsTheParentsOrigins)
{
    ControlLog log;
    RecordingControl parent("parent", log);
    parent.set_position({100, 50});
    RecordingControl child("child", log, &parent);
    child.set_position({3, 4});
    // 100 + 3 and 50 + 4. The child's own position stays relative to its parent.
    EXPECT_EQ(child.screen_position(), Point(103, 54));
    EXPECT_EQ(child.position(), Point(3, 4));
}

// Joins the gtest base with the shared screen fixture, which supplies the root, the system and the
// screens a and b used below.
class ControlScreenTest : public ::testing::Test, public testing_support::ScreenFixture {};

TEST_F(ControlScreenTest, OnlyControlsOfTheTopScreenAreOnIt)
{
    ControlLog local;
    RecordingControl loose("loose", local);
    RecordingControl on_a("on a", local, a.control());
    // Two levels below the screen's control, so the answer has to come from walking up the parents
    // and not from the direct parent alone.
    RecordingControl deep("deep", local, &on_a);
    system.push_screen(&a);
    system.calculate();
    EXPECT_TRUE(deep.is_on_top_screen());
    EXPECT_FALSE(loose.is_on_top_screen());
    // Screen a is still on the stack but covered by b, and being on the stack is not enough.
    system.push_screen(&b);
    system.calculate();
    EXPECT_FALSE(deep.is_on_top_screen());
    EXPECT_TRUE(b.control()->is_on_top_screen());
}

TEST_F(ControlScreenTest, TheWidgetsPointerCallsReachTheControl)
{
    system.push_screen(&a);
    system.calculate();
    ControlLog local;
    RecordingControl c("c", local, a.control());
    c.set_position({100, 100});
    c.set_dimensions({50, 50});
    root.HandlePointerMove(110, 120);
    root.HandlePointerDown(110, 120, 1);
    root.HandlePointerUp(110, 120, 1);
    // The third argument tells the presses apart: here 1 is a left press, 2 a double click, -1 the
    // right button and 3 the middle one. A press at a new point also gives the control a
    // mouse_move before the press itself.
    root.HandlePointerDown(111, 120, 2);
    root.HandlePointerUp(111, 120, 2);
    root.HandlePointerDown(112, 120, -1);
    root.HandlePointerUp(112, 120, -1);
    root.HandlePointerDown(112, 120, 3);
    root.HandlePointerUp(112, 120, 3);
    // Outside the control's rectangle, which yields the closing leave entry. The logged points are
    // relative to the control: (110, 120) less its position (100, 100) is (10, 20).
    root.HandlePointerMove(10, 10);
    // A double click's release and the middle button reach nothing.
    EXPECT_EQ(local, (ControlLog{"c enter", "c mouse_move 10,20", "c left_down 10,20", "c left_up 10,20",
                                 "c mouse_move 11,20", "c left_double 11,20", "c mouse_move 12,20",
                                 "c right_down 12,20", "c right_up 12,20", "c leave"}));
}

TEST_F(ControlScreenTest, DrawToPaintsTheSubtreeWhateverItsFlags)
{
    // Fills its own size from (0, 0), so where the colour ends up depends entirely on the origin
    // that draw_to sets up for each control.
    struct Filled : Control {
        Vivra::Color colour;
        explicit Filled(Vivra::Color c) : colour(c) {}
        void draw(Vivra::Graphics* g) override
        {
            g->SetColor(colour);
            g->FillRect(0, 0, dimensions().width, dimensions().height);
        }
    };
    Filled parent(Vivra::Color(255, 0, 0));
    parent.set_dimensions({10, 10});
    Filled child(Vivra::Color(0, 0, 255));
    parent.add_control(&child);
    child.set_position({2, 2});
    child.set_dimensions({2, 2});
    parent.widget()->removedFlags = 0x3F;   // as a covered screen's root
    Vivra::MemoryImage image;
    image.Allocate(20, 20);
    image.ClearPixels();
    Vivra::Graphics g(&image);
    parent.draw_to(&g, 5, 5);
    const std::uint32_t* px = image.Pixels();
    // The image is 20 pixels wide, so an index is y * 20 + x. Pixel (0, 0) lies outside the parent
    // and has to stay clear.
    EXPECT_EQ(px[0], 0u);
    EXPECT_EQ(px[5 * 20 + 5], 0xFFFF0000u);
    // The child's first pixel is at (7, 7): the 5 given to draw_to plus its own position of 2. It
    // is blue, so the child is painted over its parent.
    EXPECT_EQ(px[7 * 20 + 7], 0xFF0000FFu);
    // The flags are the same after drawing, so painting a covered screen does not bring it back to
    // life.
    EXPECT_EQ(parent.widget()->removedFlags, 0x3Fu);
    // A hidden control draws nothing.
    image.ClearPixels();
    // The image was cleared first, so the zero checked below cannot be passed or failed by the
    // earlier drawing.
    parent.hide();
    parent.draw_to(&g, 5, 5);
    EXPECT_EQ(image.Pixels()[5 * 20 + 5], 0u);
}

} // namespace

} // namespace control_test
