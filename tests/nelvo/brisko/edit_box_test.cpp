// The edit box over the fixture skin, with typing sent through the widget
// manager as the window's character and key messages are.
#include "nelvo/brisko/edit_box.h"

#include "engine/widgets/WidgetManager.h"
#include "platform/win32.h"
#include "support/font_folder.h"
#include "support/toolkit_skin.h"

#include <gtest/gtest.h>

#include <memory>

namespace edit_box_test {

namespace {

using nelvo::brisko::EditBox;

struct EditScene {
    testing_support::ToolkitSkin skin;
    Vivra::WidgetManager root{nullptr};
    EditBox box{&root, "t6/edit"};
    int changes = 0;

    EditScene()
    {
        root.SetPointerMapping(Vivra::IntRect(0, 0, 800, 600), Vivra::IntRect(0, 0, 800, 600));
        box.set_on_change([this] { ++changes; });
        box.set_focus();
    }
    ~EditScene() { root.DetachAllChildren(false, true); }

    void key(unsigned code)
    {
        root.HandleKeyDown(int(code));
        root.HandleKeyUp(int(code));
    }
};

TEST(EditBox, ReadsItsSkin)
{
    EditScene s;
    EXPECT_EQ(s.box.GetBounds(), Vivra::IntRect(30, 40, 150, 25));
    EXPECT_EQ(s.box.parent, &s.root);
    ASSERT_NE(s.box.font, nullptr);
    EXPECT_NE(s.box.font, &s.skin.font("t6/edit/font"));  // a copy of its own
    EXPECT_EQ(s.box.font->MeasureText(u"ab"), 20);
    // A background image: the skin's background and border colours stay unused.
    EXPECT_EQ(s.box.GetColourAt(0), Vivra::Color(0, 0, 0, 0));
    EXPECT_EQ(s.box.GetColourAt(1), Vivra::Color(0, 0, 0, 0));
    EXPECT_EQ(s.box.GetColourAt(2), Vivra::Color(1, 1, 1));
    EXPECT_EQ(s.box.GetColourAt(3), Vivra::Color(2, 2, 2));
    EXPECT_EQ(s.box.GetColourAt(4), Vivra::Color(3, 3, 3));

    EditBox plain(&s.root, "t6/plain_edit");
    EXPECT_EQ(plain.GetColourAt(0), Vivra::Color(10, 20, 30));
    EXPECT_EQ(plain.GetColourAt(1), Vivra::Color(40, 50, 60));
    EXPECT_EQ(plain.font, nullptr);  // the edit widget's default comes when needed
}

TEST(EditBox, TypedCharactersCallTheCallbackAndKeysDoNot)
{
    EditScene s;
    EXPECT_TRUE(s.box.hasFocus);
    for (char16_t c : {u'a', u'b', u'c'})
        s.root.HandleChar(c);
    EXPECT_EQ(s.box.text(), u"abc");
    EXPECT_EQ(s.changes, 3);
    // Refused by the edit widget, still reported.
    s.root.HandleChar(char16_t(1));
    EXPECT_EQ(s.box.text(), u"abc");
    EXPECT_EQ(s.changes, 4);

    // Home, End, one to the left, and Delete takes the "c".
    for (unsigned code : {platform::VK_HOME, platform::VK_END, platform::VK_LEFT, platform::VK_DELETE})
        s.key(code);
    EXPECT_EQ(s.box.text(), u"ab");
    EXPECT_EQ(s.changes, 4);

    s.key(platform::VK_RETURN);
    s.root.HandleChar(u'\r');
    EXPECT_EQ(s.box.text(), u"ab");
}

TEST(EditBox, SetTextSelectsItAllAndTheWidthLimitHolds)
{
    EditScene s;
    s.box.set_text(u"name");
    EXPECT_EQ(s.box.text(), u"name");
    EXPECT_TRUE(s.box.HasSelection());
    EXPECT_EQ(s.changes, 0);
    s.box.set_max_width(50);
    s.key(platform::VK_END);
    for (char16_t c : {u'x', u'y'})
        s.root.HandleChar(c);
    EXPECT_EQ(s.box.text(), u"namex");  // 50 pixels at most
}

TEST(EditBox, EachBoxHasItsOwnIdAndEvents)
{
    // The plain box's default font comes from the test's fonts, not the
    // machine's (whose fontconfig set-up would stay loaded).
    testing_support::ScopedDejaVuFonts fonts;
    EditScene s;
    auto first = std::make_unique<EditBox>(&s.root, "t6/plain_edit");
    EditBox second(&s.root, "t6/plain_edit");
    EXPECT_EQ(second.id, first->id + 1);
    int second_changes = 0;
    second.set_on_change([&] { ++second_changes; });
    first.reset();
    second.set_focus();
    s.root.HandleChar(u'q');
    EXPECT_EQ(second.text(), u"q");
    EXPECT_EQ(second_changes, 1);
    // Keys still pass its filter (through the listener, by its id).
    s.key(platform::VK_HOME);
    s.key(platform::VK_DELETE);
    EXPECT_EQ(second.text(), u"");
}

} // namespace

} // namespace edit_box_test
