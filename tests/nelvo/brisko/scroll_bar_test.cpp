// The skinned scroll bar of a list box, driven through the widget manager:
// its arrows step once without repeating, and the thumb shows its normal,
// hovered and pressed images.
#include "nelvo/brisko/scroll_bar.h"

#include "nelvo/brisko/list_box.h"
#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"
#include "support/toolkit_skin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace scroll_bar_test {

namespace {

using nelvo::brisko::ListBox;
using nelvo::brisko::ScrollBar;

// Ten items in the list at skin path (200 × 100, 3.68 rows a page), the list
// inside a plain parent widget at parent_at. The bar stands at the list's
// (184, 0), 16 × 80: arrows of 16 at both ends and a track of 48 between.
struct BarScene {
    testing_support::ToolkitSkin skin;
    Vivra::WidgetManager root{nullptr};
    Vivra::Widget holder;
    std::unique_ptr<ListBox> list;
    ScrollBar* bar = nullptr;
    int bar_x = 0;  // the bar's screen origin
    int bar_y = 0;

    BarScene(const char* path, int parent_x, int parent_y)
    {
        root.SetPointerMapping(Vivra::IntRect(0, 0, 800, 600), Vivra::IntRect(0, 0, 800, 600));
        holder.SetBounds(parent_x, parent_y, 600, 400);
        root.AttachChild(&holder);
        list = std::make_unique<ListBox>(&holder, path);
        for (int i = 0; i < 10; ++i)
            list->add_item(u"item " + std::u16string(1, char16_t(u'0' + i)));
        bar = list->scroll_bar();
        const Vivra::WidgetPoint origin = bar->GetScreenOrigin();
        bar_x = origin.x;
        bar_y = origin.y;
    }
    ~BarScene()
    {
        list.reset();
        root.DetachAllChildren(false, true);
    }

    // What the bar paints at (8, y) of itself: 'n'ormal (red), 'h'overed
    // (green) or 'p'ressed (blue) thumb, or '-' for anything else.
    char thumb_at(int y)
    {
        Vivra::MemoryImage canvas;
        canvas.Allocate(bar->width, bar->height);
        Vivra::Graphics g(&canvas);
        bar->Paint(&g);
        const std::uint32_t pixel = canvas.Pixels()[y * bar->width + 8];
        const int r = (pixel >> 16) & 0xFF, gr = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
        if (r > 200 && gr < 50 && b < 50)
            return 'n';
        if (gr > 200 && r < 50 && b < 50)
            return 'h';
        if (b > 200 && r < 50 && gr < 50)
            return 'p';
        return '-';
    }
};

TEST(ScrollBar, AnArrowStepsOneLineAndDoesNotRepeat)
{
    BarScene s("t6/list", 0, 0);
    ASSERT_NE(s.bar, nullptr);
    EXPECT_FALSE(s.bar->disabled);
    const int x = s.bar_x + 8;
    const int y = s.bar_y + 80 - 8;  // the down arrow
    s.root.HandlePointerMove(x, y);
    s.root.HandlePointerDown(x, y, 1);
    EXPECT_EQ(s.bar->position, 1.0);
    EXPECT_EQ(s.list->scrollPosition, 1.0);
    for (int tick = 0; tick < 60; ++tick)
        s.root.TickFrame();
    EXPECT_EQ(s.bar->position, 1.0);
    s.root.HandlePointerUp(x, y, 1);

    // The up arrow goes back.
    s.root.HandlePointerMove(x, s.bar_y + 8);
    s.root.HandlePointerDown(x, s.bar_y + 8, 1);
    s.root.HandlePointerUp(x, s.bar_y + 8, 1);
    EXPECT_EQ(s.list->scrollPosition, 0.0);
}

TEST(ScrollBar, TheThumbShowsHoverDragAndRelease)
{
    // The list's parent is not at the origin, so the manager's release
    // position (relative to the bar's place in its parent) must be mapped.
    BarScene s("t6/list", 50, 60);
    ASSERT_NE(s.bar, nullptr);
    EXPECT_EQ(s.bar_x, 50 + 10 + 184);
    EXPECT_EQ(s.thumb_at(16 + 10), 'n');
    EXPECT_EQ(s.thumb_at(10), '-');  // the background above the thumb

    const int x = s.bar_x + 8;
    const int y = s.bar_y + 16 + 10;  // the thumb's middle
    s.root.HandlePointerMove(x, y);
    EXPECT_EQ(s.thumb_at(16 + 10), 'h');
    s.root.HandlePointerDown(x, y, 1);
    s.root.TickFrame();
    EXPECT_EQ(s.thumb_at(16 + 10), 'p');
    s.root.HandlePointerUp(x, y, 1);
    EXPECT_EQ(s.thumb_at(16 + 10), 'h');

    s.root.HandlePointerMove(700, 500);
    EXPECT_EQ(s.thumb_at(16 + 10), 'n');
}

TEST(ScrollBar, AComputedThumbShowsItsHoveredImageToo)
{
    BarScene s("t6/free_list", 0, 0);
    ASSERT_NE(s.bar, nullptr);
    // 48 × 3.68 / 10, rounded: 18 pixels.
    EXPECT_EQ(s.bar->GetThumbLength(), 18);
    s.root.HandlePointerMove(s.bar_x + 8, s.bar_y + 16 + 15);
    EXPECT_EQ(s.thumb_at(16 + 15), 'h');
    s.root.HandlePointerMove(s.bar_x + 8, s.bar_y + 16 + 20);
    EXPECT_EQ(s.thumb_at(16 + 10), 'n');
}

TEST(ScrollBar, AttachingToAnotherListLeavesTheFirst)
{
    testing_support::ToolkitSkin skin;
    Vivra::WidgetManager root(nullptr);
    ListBox first(&root, "t6/list");
    ListBox second(&root, "t6/free_list");
    {
        ScrollBar bar("t6/list/scrollbar");
        EXPECT_EQ(bar.GetBounds(), Vivra::IntRect(0, 0, 16, 80));
        bar.AttachToList(&first);
        bar.AttachToList(&second);
        EXPECT_EQ(first.scrollbar, nullptr);
        EXPECT_TRUE(first.children.empty());
        EXPECT_EQ(second.scrollbar, &bar);
        EXPECT_EQ(bar.parent, &second);
    }
    // Deleted, the bar left its list.
    EXPECT_EQ(second.scrollbar, nullptr);
    EXPECT_TRUE(second.children.empty());
    root.DetachAllChildren(false, true);
}

TEST(ScrollBar, AMissingImageFailsWithTheSkinsError)
{
    testing_support::ToolkitSkin skin;
    try {
        ScrollBar bar("t6/nofont_list/scrollbar");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Image resource not found: t6/nofont_list/scrollbar/buttons/up/normal");
    }
}

} // namespace

} // namespace scroll_bar_test
