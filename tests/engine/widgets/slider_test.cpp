// The slider: where it draws its track cells and thumb, and its value
// through clicks and drags routed by the widget manager.
#include "engine/graphics/Graphics.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/WidgetManager.h"
#include "support/recording_image.h"
#include "support/recording_listeners.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace slider_test {

namespace {

using testing_support::CallLog;
using testing_support::RecordingImage;
using Vivra::IntRect;

// Paints on a fresh image each time, so the result holds the blits of one paint, in drawing order.
std::vector<std::string> PaintCalls(Vivra::Slider& slider)
{
    RecordingImage screen(200, 200, "screen");
    Vivra::Graphics g(&screen);
    slider.Paint(&g);
    return screen.calls;
}

TEST(Slider, HorizontalTrackCellsAndThumb)
{
    RecordingImage track(30, 10, "track");   // cells of 10 × 10
    RecordingImage thumb(8, 12, "thumb");
    Vivra::Slider slider(&track, &thumb, 1, nullptr);
    // Cells and thumb are centred across the slider: (20 − 10) / 2 = 5 and (20 − 12) / 2 = 4. The
    // middle cell is repeated at x 10 to 80, between the two end cells.
    slider.SetBounds(0, 0, 100, 20);
    slider.SetFraction(0.5);
    std::vector<std::string> expected{"Blit track @0,5 (0,0,10,10) #255,255,255,255 m0"};
    for (int x = 10; x <= 80; x += 10)
        expected.push_back("Blit track @" + std::to_string(x) + ",5 (10,0,10,10) #255,255,255,255 m0");
    expected.push_back("Blit track @90,5 (20,0,10,10) #255,255,255,255 m0");
    expected.push_back("Blit thumb @46,4 (0,0,8,12) #255,255,255,255 m0");   // trunc(0.5 × 92)
    EXPECT_EQ(PaintCalls(slider), expected);

    // A width that is not a whole number of cells: the last middle cell is
    // cut where the end cell begins.
    slider.SetBounds(0, 0, 95, 20);
    slider.SetFraction(1.0);
    const std::vector<std::string> calls = PaintCalls(slider);
    ASSERT_EQ(calls.size(), 11u);
    EXPECT_EQ(calls[8], "Blit track @80,5 (10,0,5,10) #255,255,255,255 m0");
    EXPECT_EQ(calls[9], "Blit track @85,5 (20,0,10,10) #255,255,255,255 m0");
    EXPECT_EQ(calls[10], "Blit thumb @87,4 (0,0,8,12) #255,255,255,255 m0");
}

TEST(Slider, VerticalTrackCellsAndThumb)
{
    RecordingImage track(10, 30, "track");
    RecordingImage thumb(12, 8, "thumb");
    Vivra::Slider slider(&track, &thumb, 1, nullptr);
    slider.horizontal = false;
    // Along the slider the end cell sits at 60 − 10 = 50. Across it the track cells stay at x 0,
    // while the thumb is centred at (20 − 12) / 2 = 4.
    slider.SetBounds(0, 0, 20, 60);
    slider.SetFraction(0.25);
    std::vector<std::string> expected{"Blit track @0,0 (0,0,10,10) #255,255,255,255 m0"};
    for (int y = 10; y <= 40; y += 10)
        expected.push_back("Blit track @0," + std::to_string(y) + " (0,10,10,10) #255,255,255,255 m0");
    expected.push_back("Blit track @0,50 (0,20,10,10) #255,255,255,255 m0");
    expected.push_back("Blit thumb @4,13 (0,0,12,8) #255,255,255,255 m0");   // trunc(0.25 × 52)
    EXPECT_EQ(PaintCalls(slider), expected);
}

TEST(Slider, MissingOrTinyImagesDrawWhatThereIs)
{
    // A third of 2 pixels is 0 in whole numbers, so no track cell can be drawn; the thumb is drawn
    // all the same.
    RecordingImage tiny(2, 10, "track");   // too narrow for three cells
    RecordingImage thumb(8, 12, "thumb");
    Vivra::Slider slider(&tiny, &thumb, 1, nullptr);
    slider.SetBounds(0, 0, 100, 20);
    EXPECT_EQ(PaintCalls(slider), std::vector<std::string>{"Blit thumb @0,4 (0,0,8,12) #255,255,255,255 m0"});

    Vivra::Slider bare(nullptr, nullptr, 1, nullptr);
    bare.SetBounds(0, 0, 100, 20);
    EXPECT_TRUE(PaintCalls(bare).empty());
}

TEST(Slider, FractionsAreClampedAndNotReported)
{
    CallLog log;
    testing_support::RecordingSliderListener listener(log);
    Vivra::Slider slider(nullptr, nullptr, 1, &listener);
    const struct {
        double fraction;
        double value;
    } rows[] = {{0.3, 0.3}, {1.5, 1.0}, {-0.2, 0.0}, {1.0, 1.0}};
    for (const auto& row : rows) {
        slider.SetFraction(row.fraction);
        EXPECT_EQ(slider.value, row.value) << row.fraction;
    }
    // SetFraction stays silent even when it clamps or changes the value; the reports tested below
    // come from pointer input.
    EXPECT_TRUE(log.empty());
}

// A horizontal slider of id 3, 100 × 20 at (10, 10), with an 8 × 12 thumb,
// in a manager of a test application.
struct SliderScene {
    testing_support::Trace trace;
    testing_support::TestApp app{trace};
    CallLog log;
    testing_support::RecordingSliderListener listener{log};
    RecordingImage thumb{8, 12, "thumb"};
    // Unlike the paint tests, this needs an application behind the manager: the drag test reads
    // the cursor kind from it.
    Vivra::WidgetManager root{&app};
    Vivra::Slider slider{nullptr, &thumb, 3, &listener};

    SliderScene()
    {
        root.SetPointerMapping(IntRect(0, 0, 800, 600), IntRect(0, 0, 800, 600));
        slider.SetBounds(10, 10, 100, 20);
        root.AttachChild(&slider);
    }
    // The slider is destroyed before the manager, so it has to leave the manager first.
    ~SliderScene() { root.DetachAllChildren(false, true); }
};

TEST(Slider, AClickOnTheTrackIsReportedAtTheRelease)
{
    SliderScene s;
    // A press off the thumb divides by the whole width, 50 / 100, not by the thumb's travel of 92.
    // The value changes at once; the report waits.
    s.root.HandlePointerDown(60, 20, 1);   // local x 50
    EXPECT_EQ(s.slider.value, 0.5);
    EXPECT_FALSE(s.slider.dragging);
    EXPECT_TRUE(s.log.empty());
    s.root.HandlePointerUp(60, 20, 1);
    EXPECT_EQ(s.log, CallLog{"OnSliderMoved 3,0.5"});

    // The right button presses too.
    s.log.clear();
    // Local x 25 gives 25 / 100 = 0.25 and is clear of the thumb, which is now at 46 to 53.
    s.root.HandlePointerDown(35, 20, -1);
    s.root.HandlePointerUp(35, 20, -1);
    EXPECT_EQ(s.log, CallLog{"OnSliderMoved 3,0.25"});
}

TEST(Slider, ADragReportsEveryChangeClampedToTheEnds)
{
    SliderScene s;
    s.slider.SetFraction(0.5);   // thumb from 46 to 53
    s.root.HandlePointerMove(60, 20);
    EXPECT_EQ(s.app.GetCursorKind(), 2);
    s.root.HandlePointerDown(60, 20, 1);   // 4 pixels into the thumb
    EXPECT_TRUE(s.slider.dragging);
    EXPECT_EQ(s.slider.dragOffsetX, 4);
    // Each position is (local x − 4) / 92, clamped: 1, 1, 0.25, 0.25, 0. The two repeats change
    // nothing and are not reported.
    for (int x : {106, 210, 37, 37, -40})
        s.root.HandlePointerMove(x, 20);   // local 96: 92 / 92; 200; 27: 23 / 92; −50
    EXPECT_EQ(s.app.GetCursorKind(), 2);
    s.root.HandlePointerUp(-40, 20, 1);
    // The moves make three reports; the fourth, 0 again, comes from the release.
    EXPECT_EQ(s.log, (CallLog{"OnSliderMoved 3,1", "OnSliderMoved 3,0.25", "OnSliderMoved 3,0",
                              "OnSliderMoved 3,0"}));
    EXPECT_FALSE(s.slider.dragging);
    EXPECT_EQ(s.app.GetCursorKind(), 0);

    // Over the thumb the dragging cursor shows, off it the plain one.
    s.root.HandlePointerMove(14, 20);   // the thumb is at 0 to 7 now
    EXPECT_EQ(s.app.GetCursorKind(), 2);
    s.root.HandlePointerMove(60, 20);
    EXPECT_EQ(s.app.GetCursorKind(), 0);
}

TEST(Slider, VerticalInputRunsAlongY)
{
    SliderScene s;
    s.slider.horizontal = false;
    s.slider.SetBounds(10, 10, 20, 100);   // thumb 12 high
    // The click divides by the full height, 75 / 100; the drag below divides by the travel, 100 −
    // 12 = 88.
    s.root.HandlePointerDown(20, 85, 1);   // local y 75
    s.root.HandlePointerUp(20, 85, 1);
    EXPECT_EQ(s.slider.value, 0.75);
    s.root.HandlePointerDown(20, 80, 1);   // thumb from trunc(0.75 × 88) = 66
    EXPECT_EQ(s.slider.dragOffsetY, 4);
    s.root.HandlePointerMove(20, 36);      // (26 − 4) / 88
    EXPECT_EQ(s.slider.value, 0.25);
    s.root.HandlePointerUp(20, 36, 1);
}

TEST(Slider, WithoutAThumbImageThePointerIsIgnored)
{
    SliderScene s;
    // Clicks on the track are ignored too, not just drags; the value set from code stays at 0.2.
    s.slider.thumbImage = nullptr;
    s.slider.SetFraction(0.2);
    s.root.HandlePointerMove(60, 20);
    s.root.HandlePointerDown(60, 20, 1);
    s.root.HandlePointerMove(80, 20);
    s.root.HandlePointerUp(80, 20, 1);
    EXPECT_EQ(s.slider.value, 0.2);
    EXPECT_FALSE(s.slider.dragging);
    EXPECT_TRUE(s.log.empty());
}

TEST(Slider, AThumbAsLongAsTheSliderCannotBeDragged)
{
    SliderScene s;
    RecordingImage wide(100, 12, "thumb");
    // A thumb of 100 on a slider of 100 leaves no travel to divide by. The drag starts but cannot
    // move the value, and the release still reports it.
    s.slider.thumbImage = &wide;
    s.root.HandlePointerDown(20, 20, 1);
    ASSERT_TRUE(s.slider.dragging);
    s.root.HandlePointerMove(70, 20);
    EXPECT_EQ(s.slider.value, 0.0);
    s.root.HandlePointerUp(70, 20, 1);
    EXPECT_EQ(s.log, CallLog{"OnSliderMoved 3,0"});
}

} // namespace

} // namespace slider_test
