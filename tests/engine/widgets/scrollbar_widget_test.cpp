// The scroll bar: its geometry, clamping and the auto-repeat of the track
// and the arrows, driven through the widget manager tick by tick.
#include "engine/widgets/ScrollbarWidget.h"
#include "engine/widgets/ScrollbuttonWidget.h"
#include "engine/widgets/WidgetManager.h"
#include "support/recording_listeners.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace scrollbar_widget_test {

namespace {

using testing_support::CallLog;
using Vivra::IntRect;

// Side of an arrow and width of the bar in pixels; the track therefore begins at y 16, which the
// expected thumb offsets count in.
constexpr int32_t kArrow = 16;

// A bar of id 3 with 16-pixel arrows around a track of the given length,
// at (0, 0) in a manager.
struct BarScene {
    CallLog log;
    testing_support::RecordingScrollListener listener{log};
    Vivra::WidgetManager root{nullptr};
    Vivra::ScrollbarWidget bar{3, &listener};

    // The log is emptied last, so a test sees only the reports its own calls cause. With a track
    // of 200 the bar is 200 + 2 × 16 = 232 high.
    BarScene(double total, double page, int32_t track)
    {
        root.SetPointerMapping(IntRect(0, 0, 800, 600), IntRect(0, 0, 800, 600));
        bar.SetBoundsAndLayout(0, 0, kArrow, track + 2 * kArrow);
        bar.SetTotal(total);
        bar.SetPage(page);
        root.AttachChild(&bar);
        log.clear();
    }
    // The bar is declared after the manager and so is destroyed first; detaching it here keeps the
    // manager from holding a pointer to a dead child.
    ~BarScene() { root.DetachAllChildren(false, true); }

    // Runs ticks; the tick numbers (from 1) at which the listener heard
    // something, with the position it heard last.
    std::vector<std::pair<int, double>> Ticks(int count)
    {
        std::vector<std::pair<int, double>> heard;
        for (int t = 1; t <= count; ++t) {
            // Compares log sizes, not positions, so a report that leaves the position unchanged
            // still counts, and several reports within one tick give one entry.
            const size_t before = log.size();
            root.TickFrame();
            if (log.size() != before)
                heard.emplace_back(t, bar.position);
        }
        return heard;
    }
};

TEST(ScrollbarWidget, ArrowsAreLaidOutAtBothEnds)
{
    BarScene s(100, 10, 200);
    EXPECT_EQ(s.bar.children.size(), 2u);
    EXPECT_EQ(s.bar.upButton->GetBounds(), IntRect(0, 0, 16, 16));
    EXPECT_EQ(s.bar.downButton->GetBounds(), IntRect(0, 216, 16, 16));
    EXPECT_TRUE(s.bar.upButton->PointsUp());
    EXPECT_FALSE(s.bar.downButton->PointsUp());
    EXPECT_EQ(s.bar.GetTrackLength(), 200);

    // A new bar has nothing to scroll.
    Vivra::ScrollbarWidget fresh(1, nullptr);
    EXPECT_TRUE(fresh.disabled);
    EXPECT_TRUE(fresh.upButton->disabled);
    EXPECT_TRUE(fresh.downButton->disabled);
}

TEST(ScrollbarWidget, TheArrowsGoWithTheBarAfterARecursiveDetach)
{
    // Under the leak checker: nothing of the bar is left behind.
    Vivra::WidgetManager root(nullptr);
    // The recursive detach also takes the arrows out of the bar but deletes neither them nor the
    // bar. As they are no longer its children, the bar has to free them through its own pointers.
    auto* bar = new Vivra::ScrollbarWidget(1, nullptr);
    root.AttachChild(bar);
    root.DetachAllChildren(false, true);
    EXPECT_TRUE(bar->children.empty());
    EXPECT_EQ(bar->upButton->parent, nullptr);
    delete bar;

    // An arrow moved elsewhere is taken back from there.
    Vivra::Widget elsewhere;
    bar = new Vivra::ScrollbarWidget(1, nullptr);
    Vivra::ScrollbuttonWidget* arrow = bar->downButton;
    bar->DetachChild(arrow);
    elsewhere.AttachChild(arrow);
    // The bar goes while its arrow is a child of another widget; that widget must lose the entry,
    // or it would keep a pointer to a deleted arrow.
    delete bar;
    EXPECT_TRUE(elsewhere.children.empty());
}

TEST(ScrollbarWidget, ThumbGeometry)
{
    // The enabled rows follow length = track × page / total and offset = 16 + (track − length) ×
    // position / (total − page). Half way that is 200 × 10 / 100 = 20 and 16 + 180 × 45 / 90 =
    // 106. In the rounded row 76 × 5 / 30 = 12.67 gives 13, and 100 × 1 / 1000 = 0.1 is raised to
    // 8.
    const struct {
        const char* what;
        double total, page, position;
        int32_t track;
        int32_t length, offset;
        bool enabled;
    } rows[] = {
        {"page = total: the thumb fills the track", 100, 100, 0, 200, 200, kArrow, false},
        {"a tenth at the start", 100, 10, 0, 200, 20, kArrow, true},
        {"a tenth half way", 100, 10, 45, 200, 20, kArrow + 90, true},
        {"a tenth at the far end", 100, 10, 90, 200, 20, kArrow + 180, true},
        {"never shorter than 8", 1000, 1, 0, 100, 8, kArrow, true},
        {"rounded to the nearest pixel", 30, 5, 0, 76, 13, kArrow, true},
        {"nothing to scroll over: the whole track", 0, 0, 0, 100, 100, kArrow, false},
        {"a page above the total: no thumb", 50, 60, 0, 100, 0, kArrow, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        BarScene s(row.total, row.page, row.track);
        s.bar.SetPosition(row.position);
        EXPECT_EQ(s.bar.GetThumbLength(), row.length);
        EXPECT_EQ(s.bar.GetThumbOffset(), row.offset);
        EXPECT_EQ(s.bar.disabled, !row.enabled);
        EXPECT_EQ(s.bar.upButton->disabled, !row.enabled);
        EXPECT_EQ(s.bar.downButton->disabled, !row.enabled);
        // Picks the far-end row by its offset: 196 + 20 = 216, exactly where the lower arrow
        // begins.
        if (row.offset == kArrow + 180) {
            EXPECT_EQ(s.bar.GetThumbOffset() + s.bar.GetThumbLength(), kArrow + row.track);
        }
    }
}

TEST(ScrollbarWidget, PositionsAreClampedAndTheListenerHearsTheClampedValue)
{
    BarScene s(100, 10, 200);
    // Positions run from 0 to total − page = 90. The bar already stands at 0, yet the clamped
    // request is still reported.
    s.bar.SetPosition(-5);
    EXPECT_EQ(s.bar.position, 0.0);
    ASSERT_FALSE(s.log.empty());
    EXPECT_EQ(s.log.back(), "OnScrolled 3,0");

    s.log.clear();
    s.bar.SetPosition(1000);
    EXPECT_EQ(s.bar.position, 90.0);
    ASSERT_FALSE(s.log.empty());
    for (const std::string& line : s.log)
        EXPECT_EQ(line, "OnScrolled 3,90");

    // A smaller total pulls the position back, and says so.
    s.log.clear();
    // The range now ends at 50 − 10 = 40, below the current 90. Exactly one report is expected
    // here.
    s.bar.SetTotal(50);
    EXPECT_EQ(s.bar.position, 40.0);
    EXPECT_EQ(s.log, CallLog{"OnScrolled 3,40"});

    // Growing the page until everything shows disables the bar.
    s.bar.SetPage(60);
    // With a page of 60 over a total of 50 the difference is −10; the position stops at 0 instead
    // of following it.
    EXPECT_EQ(s.bar.position, 0.0);
    EXPECT_TRUE(s.bar.disabled);
}

TEST(ScrollbarWidget, AtTheEndWithinOneUnit)
{
    // The last position is 90: 89, one unit short, still counts as the end, while 88.5 does not.
    const struct {
        double position;
        bool atEnd;
    } rows[] = {{90, true}, {89, true}, {88.5, false}, {0, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.position);
        BarScene s(100, 10, 200);
        s.bar.SetPosition(row.position);
        EXPECT_EQ(s.bar.IsAtEnd(), row.atEnd);
    }
    BarScene s(100, 10, 200);
    s.bar.ScrollToEnd();
    EXPECT_EQ(s.bar.position, 90.0);
    EXPECT_TRUE(s.bar.IsAtEnd());
    ASSERT_FALSE(s.log.empty());
    EXPECT_EQ(s.log.back(), "OnScrolled 3,90");
}

TEST(ScrollbarWidget, HoldingTheTrackPagesUntilTheThumbReachesThePointer)
{
    using Heard = std::vector<std::pair<int, double>>;
    const struct {
        const char* what;
        double start;
        int32_t pressY;
        double atPress;
        Heard ticks;
    } rows[] = {
        // Thumb 20 long in a 200 track: at position p its top is 16 + 2p.
        {"before the thumb", 90, 50, 80, {{25, 70}, {30, 60}, {35, 50}, {40, 40}, {45, 30}, {50, 20}, {55, 10}}},
        {"after the thumb", 0, 150, 10, {{25, 20}, {30, 30}, {35, 40}, {40, 50}, {45, 60}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        BarScene s(100, 10, 200);
        s.bar.SetPosition(row.start);
        s.log.clear();
        s.root.HandlePointerDown(8, row.pressY, 1);
        EXPECT_EQ(s.bar.position, row.atPress);
        // Eighty ticks run far past the last expected step, so the list also shows that paging
        // stops by itself. From 90 it ends at 10, where the thumb covers 36 to 55 and so holds the
        // pointer at 50.
        EXPECT_EQ(s.Ticks(80), row.ticks);
        EXPECT_EQ(s.bar.trackHold, Vivra::ScrollbarWidget::TRACK_NOT_HELD);
        s.root.HandlePointerUp(8, row.pressY, 1);
    }

    // Letting go stops the paging at once.
    BarScene s(100, 10, 200);
    s.bar.SetPosition(90);
    s.root.HandlePointerDown(8, 50, 1);
    EXPECT_EQ(s.Ticks(25), (Heard{{25, 70}}));
    s.root.HandlePointerUp(8, 50, 1);
    EXPECT_EQ(s.Ticks(40), Heard{});
}

TEST(ScrollbarWidget, HoldingAnArrowStepsEveryTickFromThe25th)
{
    using Heard = std::vector<std::pair<int, double>>;
    // Y 220 hits the lower arrow (216 to 231), y 8 the upper one (0 to 15). A step is 1, taken at
    // the press and again on each tick from the 25th, where the track waits five ticks between
    // pages.
    const struct {
        const char* what;
        double start;
        int32_t pressY;
        double atPress;
        Heard ticks;
    } rows[] = {
        {"down", 0, 220, 1, {{25, 2}, {26, 3}, {27, 4}, {28, 5}, {29, 6}, {30, 7}}},
        {"up", 50, 8, 49, {{25, 48}, {26, 47}, {27, 46}, {28, 45}, {29, 44}, {30, 43}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        BarScene s(100, 10, 200);
        s.bar.SetPosition(row.start);
        s.root.HandlePointerDown(8, row.pressY, 1);
        EXPECT_EQ(s.bar.position, row.atPress);
        EXPECT_EQ(s.Ticks(30), row.ticks);
        // Off the arrow the repeat pauses; the release ends it.
        s.root.HandlePointerMove(300, 300);
        EXPECT_EQ(s.Ticks(5), Heard{});
        s.root.HandlePointerUp(300, 300, 1);
    }
}

TEST(ScrollbarWidget, DraggingTheThumbFollowsThePointerWithinTheRange)
{
    BarScene s(100, 10, 200);
    s.root.HandlePointerDown(8, 20, 1);   // on the thumb (16 to 35)
    EXPECT_TRUE(s.bar.thumbDragging);
    EXPECT_EQ(s.bar.position, 0.0);
    // The press was 4 pixels below the thumb's top, and 180 pixels of travel cover 90 units, so y
    // 110 is 90 pixels on, or 45. Moves are not summed: after the overshoot to 1000, y 21 gives
    // 0.5 at once.
    const struct {
        int32_t y;
        double position;
    } drags[] = {{110, 45}, {1000, 90}, {21, 0.5}, {-100, 0}};
    for (const auto& drag : drags) {
        SCOPED_TRACE(drag.y);
        s.root.HandlePointerMove(8, drag.y);
        EXPECT_EQ(s.bar.position, drag.position);
    }
    s.root.HandlePointerUp(8, -100, 1);
    EXPECT_FALSE(s.bar.thumbDragging);
    s.root.HandlePointerMove(8, 110);
    EXPECT_EQ(s.bar.position, 0.0);
}

TEST(ScrollbarWidget, AThumbAsLongAsTheTrackCannotBeDragged)
{
    // An 8-pixel track holds only the shortest thumb.
    BarScene s(1000, 1, 8);
    s.bar.SetPosition(10);
    ASSERT_EQ(s.bar.GetThumbLength(), 8);
    s.log.clear();
    // A thumb of 8 in a track of 8 leaves no travel, and turning pixels into a position would
    // divide by zero; the call must leave the position alone and report nothing.
    s.bar.PositionFromOffset(20);
    EXPECT_EQ(s.bar.position, 10.0);
    EXPECT_TRUE(s.log.empty());
}

} // namespace

} // namespace scrollbar_widget_test
