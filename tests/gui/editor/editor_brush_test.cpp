// Brush alphas worked by hand: r = size / 2, t = (d - (r - 4)) / 4 and
// alpha = (1 - t²) × 255 truncated. Size 5 at the centre: t = 0.375,
// (1 - 0.140625) × 255 = 219.1.
#include "gui/editor/editor_brush.h"

#include "Core/mask_data.h"
#include "engine/graphics/Graphics.h"
#include "gui/editor/editor_parts_fixture.h"
#include "support/recording_image.h"

#include <gtest/gtest.h>

#include <map>

namespace nelvo::brannoc::gui {
namespace editor_brush_test {
namespace {

using logic::Point;

// The brush's alpha by squared distance from the centre, and how many pixels
// have each.
struct Profile {
    // Keyed by dx² + dy², which keeps the keys whole: the pixel (1, 2) is found under 5.
    std::map<int, int> alpha;
    std::map<int, int> count;
};

// Also checks that the brush is round: pixels at the same distance must share one alpha. The first
// pixel at a distance has nothing to be compared with and just records its value.
Profile profile(const Brush& brush)
{
    Profile p;
    for (const BrushPixel& pixel : brush) {
        const int d2 = pixel.dx * pixel.dx + pixel.dy * pixel.dy;
        EXPECT_TRUE(!p.alpha.count(d2) || p.alpha[d2] == pixel.alpha) << "d² " << d2;
        p.alpha[d2] = pixel.alpha;
        ++p.count[pixel.alpha];
    }
    return p;
}

TEST(EditorBrush, AlphaByDistanceForEachSize)
{
    // The pixels form a square of side 2R + 1, where R is the whole part of r plus 1. Size 5 has r
    // = 2.5 and R = 3, so 7 × 7 = 49. Transparent corners are counted too.
    const struct {
        float size;
        std::size_t pixels;
        // Size 1 at the centre: t = 3.5 / 4 = 0.875 and (1 - 0.765625) × 255 = 59.8, stored as 59.
        // One pixel away t is 1.125, beyond the edge, and the alpha is 0.
        std::map<int, int> alpha;  // by d²
    } cases[] = {
        {1, 9, {{0, 59}, {1, 0}, {2, 0}}},
        {5, 49, {{0, 219}, {1, 155}, {2, 119}, {4, 59}, {5, 32}, {8, 0}, {9, 0}}},
        {8, 121, {{0, 255}, {1, 239}, {8, 127}, {16, 0}, {25, 0}}},
    };
    for (const auto& c : cases) {
        const auto brush = make_brush(c.size);
        EXPECT_EQ(brush->size(), c.pixels) << c.size;
        const Profile p = profile(*brush);
        for (const auto& [d2, alpha] : c.alpha)
            EXPECT_EQ(p.alpha.at(d2), alpha) << "size " << c.size << " d² " << d2;
    }
    // Size 8: only the centre is opaque.
    EXPECT_EQ(profile(*make_brush(8)).count.at(255), 1);
    // Size 40: R = 21, and the 797 points within 16 of the centre are opaque.
    const auto big = make_brush(40);
    // (2 × 21 + 1)² = 43² = 1849.
    EXPECT_EQ(big->size(), 1849u);
    EXPECT_EQ(profile(*big).count.at(255), 797);
    // Ordered by dx, then dy.
    EXPECT_EQ(big->front().dx, -21);
    EXPECT_EQ(big->front().dy, -21);
    // The second pixel is still in the column dx = -21, so dy is the one that runs fastest.
    EXPECT_EQ((*big)[1].dy, -20);
    EXPECT_EQ(big->back().dx, 21);
}

TEST(EditorBrush, ThePreviewIsOnePixelRectanglePerBrushPixel)
{
    testing_support::RecordingImage target(800, 600);
    Vivra::Graphics g(&target);
    // The drawing context leaves out the transparent ones: size 1 shows its
    // centre, size 5 the 21 pixels within √5.
    draw_brush(&g, *make_brush(1), math::Point2<int>(50, 60));
    EXPECT_EQ(target.calls, (std::vector<std::string>{"DrawRect (50,60,1,1) #255,255,255,59 m0"}));
    target.calls.clear();
    draw_brush(&g, *make_brush(5), math::Point2<int>(50, 60));
    // Distances 0, 1, 2, 4 and 5 squared give 1 + 4 + 4 + 4 + 8 = 21 pixels.
    ASSERT_EQ(target.calls.size(), 21u);
    // The column dx = -3 and the pixel (-2, -2) are transparent, so the first one drawn is (-2,
    // -1), with d² = 5 and alpha 32.
    EXPECT_EQ(target.calls[0], "DrawRect (48,59,1,1) #255,255,255,32 m0");
}

// A 20 × 20 source picture at the plane point (0, 0), its mask expanded: the
// mask pixel of level point (x, y) is (x, y).
class MaskPainting : public testing_support::EditorPartsFixture {
protected:
    // The picture must be registered before the mask attaches to the reader, and the mask is
    // expanded last, so that its bits cover the whole picture.
    void SetUp() override
    {
        EditorPartsFixture::SetUp();
        set_layout(logic::LevelWindow(0, 0, 800, 600), {Point(0, 0)});
        add_picture("vase.png", 20, 20, Point(0, 0));
        mask = std::make_shared<core::MaskData>(reader().unique_mask_name("vase.png"), Point(0, 0), "vase.png",
                                                Point(0, 0));
        mask->attach(reader());
        mask->expand();
        ASSERT_TRUE(mask->expanded());
    }
    // Rows of 20 bytes, so (10, 10) is byte 210. An x of 20 or more would run on into the next row
    // without an error.
    int at(int x, int y) const { return mask->bits().at(std::size_t(x + y * 20)); }
    // Paints on plane 0 and returns the number of stamps, which is counted even when neither
    // button is down.
    int stroke(float size, math::Point2<int> from, math::Point2<int> to, bool left, bool right)
    {
        return paint_stroke(game, *mask, *make_brush(size), 0, from, to, left, right);
    }

    std::shared_ptr<core::MaskData> mask;
};

TEST_F(MaskPainting, TheLeftButtonRaisesAndTheRightLowers)
{
    stroke(5, {10, 10}, {10, 10}, true, false);
    EXPECT_EQ(at(10, 10), 219);
    EXPECT_EQ(at(11, 10), 155);
    stroke(1, {10, 10}, {10, 10}, true, false);
    // Raising keeps the larger value: the small brush offers only 59 here, so 219 stays.
    EXPECT_EQ(at(10, 10), 219);

    const logic::ObjsDataManager descriptions(game.objs_data());
    mask->paint(descriptions, {5, 5}, 200, core::MaskData::raise);
    mask->paint(descriptions, {15, 15}, 20, core::MaskData::raise);
    stroke(5, {5, 5}, {5, 5}, false, true);
    stroke(5, {15, 15}, {15, 15}, false, true);
    // Lowering keeps the smaller of the old value and 255 less the brush's alpha: 255 - 219 = 36,
    // which is below 200. The other pixel, at 20, is already lower and stays.
    EXPECT_EQ(at(5, 5), 36);
    EXPECT_EQ(at(15, 15), 20);
    // Points off the mask are ignored.
    EXPECT_EQ(stroke(40, {0, 0}, {0, 0}, true, false), 1);
    EXPECT_EQ(at(0, 0), 255);
}

TEST_F(MaskPainting, AStrokeStampsEveryUnitBothEndsIncluded)
{
    EXPECT_EQ(stroke(1, {0, 0}, {10, 0}, false, false), 11);
    // The length is measured along the line: 6 and 8 give 10 units, hence 11 stamps, as for the
    // horizontal stroke above.
    EXPECT_EQ(stroke(1, {0, 0}, {6, 8}, false, false), 11);
    EXPECT_EQ(stroke(1, {3, 4}, {3, 4}, false, false), 1);

    // Only the centre of a size 1 brush is visible, so each of the 7 stamps marks a single pixel
    // and leaves its neighbours at 0.
    EXPECT_EQ(stroke(1, {2, 2}, {8, 2}, true, false), 7);
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(at(x, 2), x >= 2 && x <= 8 ? 59 : 0) << x;
}

class PlaceMasks : public testing_support::EditorPartsFixture {
protected:
    void SetUp() override
    {
        EditorPartsFixture::SetUp();
        add_picture("box.png", 20, 10, Point(5, 2));
        add_static("box", "box.png");
        source.obj_name = "box";
    }
    // The two positions differ by (30, 50), which the test below expects as the mask's junction
    // point.
    logic::Place target{logic::AnimationKey(0, 0, Point(130, 250), 1, true)};
    logic::Place source{logic::AnimationKey(0, 0, Point(100, 200), 1, true)};
};

TEST_F(PlaceMasks, ASourceGivesTheTargetANewMaskThatReplacesTheOld)
{
    const auto first = make_place_mask(reader(), game, target, source);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name(), "mask_box.png_0");
    EXPECT_EQ(target.obj_name, "mask_box.png_0");
    EXPECT_EQ(reader().find_mask("mask_box.png_0"), first);
    EXPECT_TRUE(first->expanded());
    // One zero byte for each pixel of the 20 × 10 picture: a new mask starts out blank.
    EXPECT_EQ(first->bits(), std::vector<std::uint8_t>(200, 0));
    // The cut-out lines up with the source: the target less the source.
    EXPECT_EQ(data().presentations.at("mask_box.png_0")->junction_point, Point(30, 50));
    EXPECT_TRUE(data().objects.count("mask_box.png_0"));

    const auto second = make_place_mask(reader(), game, target, source);
    ASSERT_TRUE(second);
    // The number moves on to 1 instead of reusing 0, and the old mask is gone from the reader
    // afterwards.
    EXPECT_EQ(second->name(), "mask_box.png_1");
    EXPECT_EQ(target.obj_name, "mask_box.png_1");
    EXPECT_FALSE(reader().find_mask("mask_box.png_0"));
    EXPECT_EQ(reader().masks().size(), 1u);
}

TEST_F(PlaceMasks, ASourceWithoutADescriptionOrPresentationChangesNothing)
{
    add_static("lost", "nowhere.png");
    // Three ways to fail: no name at all, a name without a description, and a description whose
    // picture was never added.
    for (const char* name : {"", "missing", "lost"}) {
        source.obj_name = name;
        EXPECT_FALSE(make_place_mask(reader(), game, target, source)) << name;
    }
    EXPECT_TRUE(target.obj_name.empty());
    EXPECT_TRUE(reader().masks().empty());
}

} // namespace
} // namespace editor_brush_test
} // namespace nelvo::brannoc::gui
