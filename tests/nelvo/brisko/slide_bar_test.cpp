// The slide bar over the fixture skin, driven through the widget manager:
// the slider at "t6/slider" lies at (5, 6), 110 × 20, with a 10-pixel thumb,
// so the thumb travels 100 pixels.
#include "nelvo/brisko/slide_bar.h"

#include "engine/widgets/WidgetManager.h"
#include "support/toolkit_skin.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace slide_bar_test {

namespace {

using nelvo::brisko::Slidebar;

struct SliderScene {
    testing_support::ToolkitSkin skin;
    Vivra::WidgetManager root{nullptr};
    Slidebar slider{&root, "t6/slider"};
    std::vector<int> reported;

    SliderScene()
    {
        root.SetPointerMapping(Vivra::IntRect(0, 0, 800, 600), Vivra::IntRect(0, 0, 800, 600));
        slider.set_on_change([this](int percent) { reported.push_back(percent); });
    }
    ~SliderScene() { root.DetachAllChildren(false, true); }
};

TEST(Slidebar, SetValueClampsAndCallsNothing)
{
    SliderScene s;
    EXPECT_EQ(s.slider.GetBounds(), Vivra::IntRect(5, 6, 110, 20));
    s.slider.set_value(150);
    EXPECT_EQ(s.slider.ThumbStart(), 100);
    s.slider.set_value(-5);
    EXPECT_EQ(s.slider.ThumbStart(), 0);
    s.slider.set_value(40);
    EXPECT_EQ(s.slider.ThumbStart(), 40);
    EXPECT_TRUE(s.reported.empty());
}

TEST(Slidebar, DraggingReportsEachChangeAndATrackClickOnceAtRelease)
{
    SliderScene s;
    // The thumb's middle at value 0, then dragged by quarters.
    s.root.HandlePointerMove(10, 16);
    s.root.HandlePointerDown(10, 16, 1);
    for (int x : {35, 60, 60, 85})
        s.root.HandlePointerMove(x, 16);
    EXPECT_EQ(s.reported, (std::vector<int>{25, 50, 75}));
    // The release reports where the thumb was left, as after every press.
    s.root.HandlePointerUp(85, 16, 1);
    EXPECT_EQ(s.reported, (std::vector<int>{25, 50, 75, 75}));

    s.reported.clear();
    s.root.HandlePointerMove(30, 16);
    s.root.HandlePointerDown(30, 16, 1);
    EXPECT_TRUE(s.reported.empty());
    s.root.HandlePointerUp(30, 16, 1);
    // 25 of 110 pixels along the slider.
    EXPECT_EQ(s.reported, (std::vector<int>{22}));

    // Whole percent, truncated.
    s.reported.clear();
    s.slider.listener->OnSliderMoved(s.slider.id, 0.999);
    EXPECT_EQ(s.reported, (std::vector<int>{99}));
}

TEST(Slidebar, TheTrackIsOptionalAndTheThumbIsNot)
{
    testing_support::ToolkitSkin skin;
    Vivra::WidgetManager root(nullptr);
    {
        Slidebar thumb_only(&root, "t6/notrack_slider");
        EXPECT_EQ(thumb_only.trackImage, nullptr);
        EXPECT_NE(thumb_only.thumbImage, nullptr);
    }
    try {
        Slidebar no_thumb(&root, "t6/nothumb_slider");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Image resource not found: t6/nothumb_slider/thumb");
    }
    EXPECT_TRUE(root.children.empty());
}

} // namespace

} // namespace slide_bar_test
