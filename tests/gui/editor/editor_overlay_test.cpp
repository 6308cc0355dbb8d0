// Hand-worked overlay: with the marker radius 3, a place at the scene point
// (100.7, 50.2) gets the red square from (97.7, 47.2) truncated, 6 by 6, and
// the black frame from (95.7, 45.2), 10 by 10. A 255-pixel hue line has step
// 1530 / 255 = 6, 256 lines, and with shift 0.5 its first at 255 × 0.25 =
// 63.75 right of the start.
#include "gui/editor/editor_overlay.h"

#include "Core/mask_data.h"
#include "engine/graphics/Graphics.h"
#include "gui/editor/editor_parts_fixture.h"
#include "support/fake_font.h"
#include "support/recording_image.h"

#include <gtest/gtest.h>

#include <limits>

namespace nelvo::brannoc::gui {
namespace editor_overlay_test {
namespace {

using logic::AnimationKey;
using logic::Point;

// Draws the editor's overlay into an in-memory image and a fake font, then compares the recorded
// calls as text, so positions, sizes, colours and order are all checked. A test fills the place
// list, passes it to a drawing function through the shared graphics context, and reads back what
// the image or the font has recorded. The window and both planes stand at the origin, so a place's
// coordinates are its scene coordinates. Recorded calls pile up, so a test that checks the exact
// calls of a further drawing has to clear them first.
class EditorOverlay : public testing_support::EditorPartsFixture {
protected:
    void SetUp() override
    {
        EditorPartsFixture::SetUp();
        set_layout(logic::LevelWindow(0, 0, 800, 600), {Point(0, 0), Point(0, 0)});
    }
    void add(float x, float y, std::int32_t plane = 0)
    {
        places.emplace_back(AnimationKey(0, plane, Point(x, y), 0, true));
    }
    // Joins each recorded text with its position as "x,y text". The characters are copied one by
    // one into a narrow string, which suits the plain ASCII expected here.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const auto& paint : font.paints)
            out.push_back(std::to_string(paint.x) + "," + std::to_string(paint.y) + " " +
                          std::string(paint.text.begin(), paint.text.end()));
        return out;
    }

    // Must be declared before g, which is constructed with its address and, members being
    // destroyed in reverse order, goes away first.
    testing_support::RecordingImage target{800, 600};
    Vivra::Graphics g{&target};
    testing_support::FakeFont font;
    PlaceList places;
};

TEST_F(EditorOverlay, MarkersOnThePlaneAndAFrameAroundTheSelectedOne)
{
    add(100.7f, 50.2f);
    add(10, 10, 1);
    // The end iterator stands for "nothing selected", so there is no frame, and the place on plane
    // 1 is left out.
    draw_place_markers(&g, game, places, places.end(), 0, 3.0f);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"FillRect (97,47,6,6) #255,0,0,255 m0"}));

    target.calls.clear();
    draw_place_markers(&g, game, places, places.begin(), 0, 3.0f);
    // The frame comes before the square and stands two pixels outside it: 95 to 105 around 97 to
    // 103.
    EXPECT_EQ(target.calls, (std::vector<std::string>{"DrawRect (95,45,10,10) #0,0,0,255 m0",
                                                      "FillRect (97,47,6,6) #255,0,0,255 m0"}));
    // Selected on another plane: no frame.
    target.calls.clear();
    draw_place_markers(&g, game, places, std::next(places.begin()), 0, 3.0f);
    EXPECT_EQ(target.calls.size(), 1u);
}

TEST_F(EditorOverlay, TheCountHoldsEveryPlaceAndOnlyThoseOnThePlaneGetSquares)
{
    add(100, 100);
    add(200, 100);
    add(300, 100);
    add(100, 200, 1);
    add(200, 200, 1);
    draw_place_markers(&g, game, places, places.end(), 0, 3.0f);
    draw_place_count(&g, &font, places.size());
    // Three squares for the places on plane 0. The count adds no call here because its text is
    // recorded by the font.
    EXPECT_EQ(target.calls.size(), 3u);
    EXPECT_EQ(texts(), (std::vector<std::string>{"600,500 5"}));
    EXPECT_EQ(font.paints.at(0).color, Vivra::Color(0, 0, 0));
}

TEST_F(EditorOverlay, AStateWithoutItsWindowOrPlaneGetsNoMarker)
{
    // The layout has only window 0 and planes 0 and 1. Each drawing below asks for the stray
    // state's own plane, so the plane filter alone cannot account for the missing marker.
    places.emplace_back(AnimationKey(4, 0, Point(5, 5), 0, true));
    places.emplace_back(AnimationKey(0, 7, Point(5, 5), 0, true));
    draw_place_markers(&g, game, places, places.begin(), 0, 3.0f);
    draw_place_markers(&g, game, places, std::next(places.begin()), 7, 3.0f);
    EXPECT_TRUE(target.calls.empty());
}

// A coordinate typed with too many digits ("99999999999") or read from a
// file puts a place beyond what a pixel position holds: it is off the
// screen, so it gets no marker (and no frame), and the places on the screen
// keep theirs.
TEST_F(EditorOverlay, APlaceFarOffTheScreenGetsNoMarker)
{
    // Converting such floats to int is undefined in C++, and NaN fails every ordered comparison,
    // so a range test has to be worded to reject it. The visible place is added last to show that
    // the others don't stop the drawing.
    add(1e11f, 50);
    add(50, -3e38f);
    add(std::numeric_limits<float>::quiet_NaN(), 50);
    add(100.7f, 50.2f);
    for (auto selected = places.begin(); selected != places.end(); ++selected) {
        target.calls.clear();
        draw_place_markers(&g, game, places, selected, 0, 3.0f);
        if (selected == std::prev(places.end()))
            EXPECT_EQ(target.calls, (std::vector<std::string>{"DrawRect (95,45,10,10) #0,0,0,255 m0",
                                                              "FillRect (97,47,6,6) #255,0,0,255 m0"}));
        else
            EXPECT_EQ(target.calls, (std::vector<std::string>{"FillRect (97,47,6,6) #255,0,0,255 m0"}));
    }
}

TEST_F(EditorOverlay, HueLineStepsShiftAndWrap)
{
    // Returns a copy of the calls, so an earlier result stays valid when the next drawing clears
    // the recording.
    const auto lines = [&](int width, float shift) {
        target.calls.clear();
        draw_hue_line(&g, 10, 20, shift, width);
        return target.calls;
    };
    const auto at255 = lines(255, 0.5f);
    ASSERT_EQ(at255.size(), 256u);
    // 10 + 63.75 = 73.75, truncated to 73. The shift moves the line but not its colour, which is
    // still that of k = 0.
    EXPECT_EQ(at255[0], "DrawLine 73,20 73,25 #255,0,0,255 m0");
    // k = 6: green 6.
    EXPECT_EQ(at255[1], "DrawLine 74,20 74,25 #255,6,0,255 m0");
    // Line 191 stands at 10 + 254.75; line 192 passes the end and wraps to
    // 10 + 0.75.
    EXPECT_EQ(at255[191].substr(0, 20), "DrawLine 264,20 264,");
    EXPECT_EQ(at255[192].substr(0, 18), "DrawLine 10,20 10,");
    EXPECT_EQ(lines(255, 0.0f)[0], "DrawLine 10,20 10,25 #255,0,0,255 m0");
    // An empty or negative width has no usable step, as 1530 / 0 would be a division by zero.
    EXPECT_TRUE(lines(0, 0.5f).empty());
    EXPECT_TRUE(lines(-3, 0.0f).empty());

    // Beyond 1530 pixels every colour gets a line (on a target wide enough).
    testing_support::RecordingImage wide(4000, 100);
    Vivra::Graphics wide_g(&wide);
    draw_hue_line(&wide_g, 0, 20, 0.0f, 2000);
    // k runs from 0 to 1530 with both ends included, hence 1531 lines. The width 1530 below is the
    // border where the step is exactly 1.
    EXPECT_EQ(wide.calls.size(), 1531u);
    wide.calls.clear();
    draw_hue_line(&wide_g, 0, 20, 0.0f, 1530);
    EXPECT_EQ(wide.calls.size(), 1531u);
}

TEST(HueRamp, SixRampsThroughTheColourCircle)
{
    // The cases sit at the joints of the ramps, 255 steps apart: the last colour of one ramp and
    // the first step of the next. For example, 1021 = 4 × 255 + 1 is one step from blue toward
    // magenta, so red is 1.
    const struct {
        int k;
        Vivra::Color color;
    } cases[] = {
        {0, {255, 0, 0}},   {255, {255, 255, 0}}, {256, {254, 255, 0}},   {510, {0, 255, 0}},
        {511, {0, 255, 1}}, {765, {0, 255, 255}}, {766, {0, 254, 255}},   {1020, {0, 0, 255}},
        {1021, {1, 0, 255}}, {1275, {255, 0, 255}}, {1276, {255, 0, 254}}, {1530, {255, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hue_ramp_color(c.k), c.color) << c.k;
}

TEST_F(EditorOverlay, ModePlaneAndMaskSourceTexts)
{
    draw_mode_info(&g, &font, {12, 400}, 4);
    // The plane index counts from 0 and the text from 1, so index 1 reads "2 of 3".
    draw_planes_info(&g, &font, {12, 420}, 1, 3);
    draw_mask_source(&g, &font, {12, 440}, nullptr);
    EXPECT_EQ(texts(), (std::vector<std::string>{"12,400 Mode (D,T,M,S,E): select", "12,420 Plane: 2 of 3",
                                                 "12,440 Mask source: "}));
    const core::MaskData mask("mask_vase.png_0", Point(0, 0), "vase.png", Point(100.7f, 200.25f));
    EXPECT_EQ(mask_source_text(&mask), "Mask source: vase.png (100.7; 200.25)");
    // Numbers keep six significant digits, so 1234567 turns into 1.23457e+06, while -3 gets no
    // decimals.
    const core::MaskData whole("m", Point(0, 0), "cup.png", Point(-3, 1234567));
    EXPECT_EQ(mask_source_text(&whole), "Mask source: cup.png (-3; 1.23457e+06)");
}

TEST_F(EditorOverlay, TextureCornersWithDigitsAndColouredSides)
{
    // The default corners lie 64 from the centre, at 136.5 and 264.5. The outer square starts at
    // 136.5 - 3 = 133.5, drawn at 133.
    draw_texture_corners(&g, Point(200.5f, 200.5f), logic::ObjDrawingParams());
    const std::vector<std::string> corner0{
        "FillRect (133,133,6,6) #0,0,0,255 m0",    "FillRect (135,135,2,2) #255,255,255,255 m0",
        "DrawLine 136,136 264,136 #255,255,255,255 m0",
        // The midpoint of side 3, between corners 3 and 0.
        "FillRect (133,197,6,6) #0,0,0,255 m0",    "FillRect (135,199,2,2) #255,255,255,255 m0",
    };
    // Five calls for each of the four corners: two squares, the side's line, and two squares for a
    // midpoint. The lines are therefore calls 2, 7, 12 and 17.
    ASSERT_EQ(target.calls.size(), 20u);
    EXPECT_EQ(std::vector<std::string>(target.calls.begin(), target.calls.begin() + 5), corner0);
    EXPECT_EQ(target.calls[7], "DrawLine 264,136 264,264 #255,0,0,255 m0");
    // The drawing context records a line from its upper or left end.
    EXPECT_EQ(target.calls[12], "DrawLine 136,264 264,264 #0,255,0,255 m0");
    EXPECT_EQ(target.calls[17], "DrawLine 136,136 136,264 #0,0,255,255 m0");
}

TEST_F(EditorOverlay, CornersFarOffTheScreenAreNotDrawn)
{
    // With a font set, a digit drawn by mistake would show up in the paints checked below.
    g.SetFont(&font);
    draw_texture_corners(&g, Point(1e11f, 200), logic::ObjDrawingParams());
    draw_texture_corners(&g, Point(200, std::numeric_limits<float>::quiet_NaN()), logic::ObjDrawingParams());
    EXPECT_TRUE(target.calls.empty());
    EXPECT_TRUE(font.paints.empty());
}

TEST_F(EditorOverlay, CornerDigitsStandAtTheCornersInWhite)
{
    g.SetFont(&font);
    draw_texture_corners(&g, Point(200, 200), logic::ObjDrawingParams());
    // Digits stand on the corner points themselves, 200 ± 64, numbered clockwise from the top
    // left.
    EXPECT_EQ(texts(), (std::vector<std::string>{"136,136 0", "264,136 1", "264,264 2", "136,264 3"}));
    for (const auto& paint : font.paints)
        EXPECT_EQ(paint.color, Vivra::Color(255, 255, 255));
}

} // namespace
} // namespace editor_overlay_test
} // namespace nelvo::brannoc::gui
