// The list box over the fixture skin, driven through the widget manager:
// its items, selection callbacks and the scroll bar it grows and drops.
#include "nelvo/brisko/list_box.h"

#include "nelvo/brisko/scroll_bar.h"
#include "engine/widgets/WidgetManager.h"
#include "support/toolkit_skin.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace list_box_test {

namespace {

using nelvo::brisko::ListBox;

// A manager of 800 × 600 with the fixture skin; the list at "t6/list" lies
// at (10, 20), 200 × 100, in 25-pixel rows after a 4-pixel inset.
struct ListScene {
    testing_support::ToolkitSkin skin;
    Vivra::WidgetManager root{nullptr};
    ListBox list{&root, "t6/list"};
    std::vector<std::string> calls;

    ListScene()
    {
        root.SetPointerMapping(Vivra::IntRect(0, 0, 800, 600), Vivra::IntRect(0, 0, 800, 600));
        list.set_on_select([this](int i) { calls.push_back("select " + std::to_string(i)); });
        list.set_on_double_click([this](int i) { calls.push_back("double " + std::to_string(i)); });
    }
    ~ListScene() { root.DetachAllChildren(false, true); }

    // A press on the row (the pointer moves there first, so that it hovers).
    void click_row(int row, int click_code)
    {
        const int x = 10 + 50;
        const int y = 20 + 4 + row * 25 + 10;
        root.HandlePointerMove(x, y);
        root.HandlePointerDown(x, y, click_code);
        root.HandlePointerUp(x, y, click_code);
    }
};

TEST(ListBox, ReadsItsSkin)
{
    ListScene s;
    EXPECT_EQ(s.list.GetBounds(), Vivra::IntRect(10, 20, 200, 100));
    EXPECT_EQ(s.list.parent, &s.root);
    EXPECT_EQ(s.list.font, &s.skin.font("t6/list/font"));
    // No background image: the skin's background and border colours.
    EXPECT_EQ(s.list.GetColourAt(0), Vivra::Color(1, 2, 3));
    EXPECT_EQ(s.list.GetColourAt(1), Vivra::Color(4, 5, 6));
    EXPECT_EQ(s.list.GetColourAt(2), Vivra::Color(200, 200, 200));
    EXPECT_EQ(s.list.GetColourAt(5), Vivra::Color(255, 255, 255));

    // With one, they stay transparent.
    ListBox framed(&s.root, "t6/free_list");
    EXPECT_EQ(framed.GetColourAt(0), Vivra::Color(0, 0, 0, 0));
    EXPECT_EQ(framed.GetColourAt(1), Vivra::Color(0, 0, 0, 0));
}

TEST(ListBox, ShortensWhatItShowsButKeepsTheWholeText)
{
    ListScene s;
    const std::u16string text = u"abcdefghijklmnopqrstuvwxyz0123";  // 30 characters, 300 pixels
    const int index = s.list.add_item(text);
    // 200 − 30 = 170 pixels: 14 characters and the dots.
    EXPECT_EQ(s.list.GetLine(index), u"abcdefghijklmn...");
    EXPECT_EQ(s.list.item_text(index), text);
    EXPECT_EQ(s.list.add_item(u"short"), 1);
    EXPECT_EQ(s.list.GetLine(1), u"short");
    EXPECT_EQ(s.list.item_text(7), u"");
}

TEST(ListBox, ClicksSelectAndDoubleClicksActivate)
{
    ListScene s;
    for (const char16_t* item : {u"a", u"b", u"c"})
        s.list.add_item(item);
    s.click_row(1, 1);
    EXPECT_EQ(s.list.selected(), 1);
    s.click_row(2, 2);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"select 1", "double 2"}));

    // Chosen by code: no callback.
    s.list.set_selected(0);
    EXPECT_EQ(s.list.selected(), 0);
    s.list.set_selected(5);
    EXPECT_EQ(s.list.selected(), -1);
    EXPECT_EQ(s.calls.size(), 2u);
}

TEST(ListBox, RemovingKeepsTheSelectionOnAnItem)
{
    ListScene s;
    for (const char16_t* item : {u"a", u"b", u"c"})
        s.list.add_item(item);
    EXPECT_EQ(s.list.count(), 3);
    s.list.set_selected(2);
    s.list.remove_item(2);
    EXPECT_EQ(s.list.count(), 2);
    EXPECT_EQ(s.list.selected(), 1);
    s.list.remove_item(-1);
    s.list.remove_item(2);
    EXPECT_EQ(s.list.count(), 2);
    s.list.remove_item(0);
    EXPECT_EQ(s.list.item_text(0), u"b");
    EXPECT_EQ(s.list.selected(), 0);
    s.list.remove_item(0);
    EXPECT_EQ(s.list.count(), 0);
    EXPECT_EQ(s.list.selected(), -1);
    EXPECT_TRUE(s.calls.empty());
}

TEST(ListBox, GrowsAScrollBarWhileTheItemsDoNotFit)
{
    ListScene s;
    // 3 rows: 83 pixels fit in 100; the fourth makes 108.
    for (int i = 0; i < 3; ++i)
        s.list.add_item(u"item");
    EXPECT_EQ(s.list.scroll_bar(), nullptr);
    s.list.add_item(u"item");
    nelvo::brisko::ScrollBar* bar = s.list.scroll_bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parent, &s.list);
    EXPECT_EQ(s.list.scrollbar, bar);
    // At the list's right edge, as high as the skin says.
    EXPECT_EQ(bar->GetBounds(), Vivra::IntRect(200 - 16, 0, 16, 80));
    EXPECT_EQ(bar->total, 4.0);

    s.list.remove_item(0);
    EXPECT_EQ(s.list.scroll_bar(), nullptr);
    EXPECT_EQ(s.list.scrollbar, nullptr);
    EXPECT_TRUE(s.list.children.empty());

    for (int i = 0; i < 6; ++i)
        s.list.add_item(u"item");
    ASSERT_NE(s.list.scroll_bar(), nullptr);
    s.list.clear();
    EXPECT_EQ(s.list.scroll_bar(), nullptr);
    EXPECT_EQ(s.list.scrollbar, nullptr);
    EXPECT_TRUE(s.list.children.empty());
    EXPECT_EQ(s.list.count(), 0);
}

TEST(ListBox, ASkinWithoutFontFailsAtConstruction)
{
    testing_support::ToolkitSkin skin;
    Vivra::WidgetManager root(nullptr);
    try {
        ListBox list(&root, "t6/nofont_list");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Font resource not found: t6/nofont_list/font");
    }
    EXPECT_TRUE(root.children.empty());
}

TEST(ListBox, TwoBoxesKeepTheirOwnEvents)
{
    ListScene s;
    s.list.add_item(u"a");
    {
        ListBox other(&s.root, "t6/free_list");
        other.add_item(u"x");
        EXPECT_NE(other.id, s.list.id);
    }
    s.click_row(0, 1);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"select 0"}));
}

} // namespace

} // namespace list_box_test
