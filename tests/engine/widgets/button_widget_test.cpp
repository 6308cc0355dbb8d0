// The push buttons driven through the widget manager with scripted pointer
// events and ticks, and their looks painted on surfaces of the headless
// display.
#include "engine/font/SysFont.h"
#include "engine/graphics/Graphics.h"
#include "engine/widgets/ButtonWidget.h"
#include "engine/widgets/DialogButton.h"
#include "engine/widgets/ScrollbuttonWidget.h"
#include "engine/widgets/WidgetManager.h"
#include "support/font_folder.h"
#include "support/recording_listeners.h"
#include "support/test_paths.h"
#include "widget_paint_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace button_widget_test {

namespace {

using testing_support::CallLog;
using testing_support::calls_of;
using Vivra::IntRect;

// A button of 80 × 24 at (10, 10), id 7, alone in a manager.
struct ButtonScene {
    // Members are built in declaration order and destroyed in reverse. The log therefore comes
    // first and the button last: the listener keeps writing to the log, and the button is given
    // the listener's address.
    CallLog log;
    testing_support::RecordingButtonListener listener{log};
    // The manager gets no application, so everything a scene does has to work without one.
    Vivra::WidgetManager root{nullptr};
    Vivra::ButtonWidget button{7, &listener};

    ButtonScene()
    {
        // Source and target rectangles are equal, so scripted positions are manager coordinates.
        // The button covers x 10 to 89 and y 10 to 33: (20, 20) and (30, 30) hit it, (200, 200)
        // misses.
        root.SetPointerMapping(IntRect(0, 0, 800, 600), IntRect(0, 0, 800, 600));
        button.SetBounds(10, 10, 80, 24);
        root.AttachChild(&button);
    }
    // The button is a member and is destroyed before the manager. Detaching it in the destructor's
    // body, while both still exist, keeps the manager from holding a pointer to a dead child.
    ~ButtonScene() { root.DetachAllChildren(false, true); }
};

TEST(ButtonWidget, OnlyAReleaseOverTheButtonWhileActiveIsAClick)
{
    struct Row {
        const char* what;
        std::function<void(ButtonScene&)> script;
        size_t clicks;
    };
    const Row rows[] = {
        {"press and release inside",
         [](ButtonScene& s) {
             s.root.HandlePointerDown(20, 20, 1);
             s.root.HandlePointerUp(20, 20, 1);
         },
         1},
        {"release outside",
         [](ButtonScene& s) {
             // The press lands on the button and the pointer is moved off before the release, so
             // the button has lost its hover by the time the pointer goes up.
             s.root.HandlePointerDown(20, 20, 1);
             s.root.HandlePointerMove(200, 200);
             s.root.HandlePointerUp(200, 200, 1);
         },
         0},
        {"out and back in before the release",
         [](ButtonScene& s) {
             s.root.HandlePointerDown(20, 20, 1);
             s.root.HandlePointerMove(200, 200);
             s.root.HandlePointerMove(30, 30);
             s.root.HandlePointerUp(30, 30, 1);
         },
         1},
        {"release inside while the application is inactive",
         [](ButtonScene& s) {
             s.root.HandlePointerDown(20, 20, 1);
             // Focus goes between press and release while the pointer stays on the button, so the
             // missing click can come only from the inactive state, not from the position.
             s.root.OnAppFocusLost();
             s.root.HandlePointerUp(20, 20, 1);
         },
         0},
        {"a right click",
         [](ButtonScene& s) {
             // A negative code stands for the right button. It clicks just as the left one does.
             s.root.HandlePointerDown(20, 20, -1);
             s.root.HandlePointerUp(20, 20, -1);
         },
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets a fresh scene, so neither logged calls nor a held state carry over from
        // the row before.
        ButtonScene s;
        row.script(s);
        // The expected log is built by count: 0 clicks gives an empty log, 1 gives a single entry.
        // A doubled release call would fail as well as a missing one.
        EXPECT_EQ(calls_of(s.log, "OnButtonReleased"), CallLog(row.clicks, "OnButtonReleased 7"));
        // The held state has to end with the release even when no click was reported, as in the
        // rows that release outside or while inactive.
        EXPECT_FALSE(s.button.pressed);
    }
}

TEST(ButtonWidget, EveryButtonPressReportsItsClickCount)
{
    // The sign of the code does not reach the listener: 2 and -2 both report 2 clicks. The count
    // is not simply the magnitude either, since code 3 reports 1.
    const struct {
        int32_t code;
        const char* counted;
    } rows[] = {{1, "OnButtonPressedCount 7,1"}, {2, "OnButtonPressedCount 7,2"}, {-1, "OnButtonPressedCount 7,1"},
                {-2, "OnButtonPressedCount 7,2"}, {3, "OnButtonPressedCount 7,1"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        ButtonScene s;
        s.root.HandlePointerDown(20, 20, row.code);
        // The listener's base forwards the counted press to the plain one.
        EXPECT_EQ(calls_of(s.log, "OnButtonPressed"), CallLog{"OnButtonPressed 7"});
        // The two expectations hold together only because calls are picked by their whole name;
        // "OnButtonPressed" must not also pick up the counted calls.
        EXPECT_EQ(calls_of(s.log, "OnButtonPressedCount"), CallLog{row.counted});
    }
}

TEST(ButtonWidget, HeldTicksAndTheSunkenLookFollowThePointer)
{
    ButtonScene s;
    EXPECT_FALSE(s.button.IsPressedNow());
    s.root.HandlePointerMove(20, 20);
    // If hovering alone produced a held tick, the count after the three ticks below would be 4
    // instead of 3.
    s.root.TickFrame();   // hovered but not held
    s.root.HandlePointerDown(20, 20, 1);
    EXPECT_TRUE(s.button.IsPressedNow());
    s.root.TickFrame();
    s.root.TickFrame();
    s.root.TickFrame();
    EXPECT_EQ(calls_of(s.log, "OnButtonHeldTick").size(), 3u);

    s.root.HandlePointerMove(200, 200);
    // Leaving does not cancel the press. The button stays held but stops looking sunken and gets
    // no held ticks, so the count remains 3 over the next two frames.
    EXPECT_TRUE(s.button.pressed);
    EXPECT_FALSE(s.button.IsPressedNow());
    s.root.TickFrame();
    s.root.TickFrame();
    EXPECT_EQ(calls_of(s.log, "OnButtonHeldTick").size(), 3u);

    // Coming back needs no second press: the sunken look returns at once and the next frame brings
    // the fourth held tick.
    s.root.HandlePointerMove(21, 22);
    EXPECT_TRUE(s.button.IsPressedNow());
    s.root.TickFrame();
    EXPECT_EQ(calls_of(s.log, "OnButtonHeldTick").size(), 4u);

    s.root.HandlePointerUp(21, 22, 1);
    EXPECT_FALSE(s.button.IsPressedNow());
    s.root.TickFrame();
    EXPECT_EQ(calls_of(s.log, "OnButtonHeldTick").size(), 4u);

    // A disabled button never looks pressed.
    s.button.pressed = s.button.hovered = true;
    // The other two flags are already set, so disabling is the one thing that can turn the answer
    // to false.
    s.button.disabled = true;
    EXPECT_FALSE(s.button.IsPressedNow());
    // These flags were written directly, past the manager, so they are put back before the scene
    // is taken down.
    s.button.pressed = s.button.hovered = s.button.disabled = false;
}

TEST(ButtonWidget, HoverCallsCarryLocalPositions)
{
    ButtonScene s;
    s.root.HandlePointerMove(20, 25);
    s.root.HandlePointerMove(21, 25);
    s.root.HandlePointerMove(200, 25);
    // Positions are relative to the button's corner: (20, 25) less (10, 10) gives 10,15. Entering
    // reports a start and also a move, leaving reports just the end. The whole log is compared, so
    // an extra call of another kind fails too.
    EXPECT_EQ(s.log, (CallLog{"OnButtonHoverStart 7", "OnButtonHoverMove 7,10,15", "OnButtonHoverMove 7,11,15",
                              "OnButtonHoverEnd 7"}));
}

TEST(ButtonWidget, EnteringRepaintsOnlyWhenTheLookChanges)
{
    const struct {
        const char* what;
        bool hoveredLabelDiffers;
        bool held;
        bool repainted;
    } rows[] = {
        {"same label colours, not held", false, false, false},
        {"a hovered label colour of its own", true, false, true},
        {"held while coming back", false, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ButtonScene s;
        // Both label colours start out black, so without this step hovering changes nothing in the
        // picture.
        if (row.hoveredLabelDiffers)
            s.button.SetColourAt(Vivra::ButtonWidget::COLOUR_LABEL_HOVERED, Vivra::Color(0, 0, 255));
        if (row.held) {
            // Pressing and then leaving makes the button held but raised. Returning turns it
            // sunken again, which needs a repaint even with equal label colours.
            s.root.HandlePointerDown(20, 20, 1);
            s.root.HandlePointerMove(200, 200);
        }
        // Drawing clears whatever the setup left dirty. The assertion below makes sure of it, so a
        // dirty flag seen afterwards stems from the pointer entering.
        s.root.DrawScreen();
        ASSERT_FALSE(s.button.dirty);
        s.root.HandlePointerMove(20, 20);
        EXPECT_EQ(s.button.dirty, row.repainted);
    }
}

TEST(ButtonWidget, AButtonWithoutALabelMakesNoFont)
{
    ButtonScene s;
    s.root.DrawScreen();
    EXPECT_EQ(s.button.labelFont, nullptr);
}

TEST(ButtonWidget, ColourTablesOfTheTwoButtons)
{
    CallLog log;
    testing_support::RecordingButtonListener listener{log};
    Vivra::ButtonWidget plain(1, &listener);
    Vivra::DialogButton dialog(2, &listener);
    // The two tables differ in their first two entries, the label colours: black here, white for
    // the dialog button. Comparing whole vectors also fixes the table's length at six.
    const std::vector<Vivra::Color> plainColours{{0, 0, 0},       {0, 0, 0},       {0, 0, 0},
                                                 {255, 255, 255}, {132, 132, 132}, {212, 212, 212}};
    const std::vector<Vivra::Color> dialogColours{{255, 255, 255}, {255, 255, 255}, {0, 0, 0},
                                                  {255, 255, 255}, {132, 132, 132}, {212, 212, 212}};
    EXPECT_EQ(plain.colours, plainColours);
    EXPECT_EQ(dialog.colours, dialogColours);
    EXPECT_TRUE(plain.translucent);
    EXPECT_FALSE(plain.showsPointingCursor);
    EXPECT_TRUE(dialog.showsPointingCursor);
}

// Looks, on surfaces of the headless display. Legend: W white, K black,
// F face grey (212), G shadow grey (132).
using widget_paint_test::WidgetPaintTest;

class ButtonLookTest : public WidgetPaintTest {};

TEST_F(ButtonLookTest, ReleasedAndPressedBevels)
{
    // The grid is 8 × 6 pixels. The black right and bottom edges take the shared corners, which
    // leaves the white edges 7 and 5 pixels long.
    const char* released = "W W W W W W W K\n"
                            "W F F F F F G K\n"
                            "W F F F F F G K\n"
                            "W F F F F F G K\n"
                            "W G G G G G G K\n"
                            "K K K K K K K K\n";
    // Sunken, the light comes from the other side: black runs along the top and left, white along
    // the right and bottom, and the inner grey line moves to the top and left as well.
    const char* pressed = "K K K K K K K W\n"
                          "K G G G G G F W\n"
                          "K G F F F F F W\n"
                          "K G F F F F F W\n"
                          "K F F F F F F W\n"
                          "W W W W W W W W\n";
    // The expected grid is made for the same layout as the surface, so colours are compared as
    // that pixel format stores them.
    for (const dd_image_test::Layout& layout : {dd_image_test::k888, dd_image_test::k565}) {
        SCOPED_TRACE(layout.name);
        Start(layout);
        CallLog log;
        testing_support::RecordingButtonListener listener{log};
        Vivra::ButtonWidget button(7, &listener);
        button.SetBounds(0, 0, 8, 6);
        EXPECT_EQ(Paint(button, nullptr), Grid(released, layout));
        EXPECT_EQ(Paint(button, [](Vivra::WidgetManager& m) { m.HandlePointerDown(2, 2, 1); }),
                  Grid(pressed, layout));
    }
}

TEST_F(ButtonLookTest, ALabelSitsOnTheBaselineOfItsFont)
{
    testing_support::ScopedDejaVuFonts fonts;
    Start(dd_image_test::k888);
    CallLog log;
    testing_support::RecordingButtonListener listener{log};
    // The twin without a label supplies the bare bevel, both for the comparison by hand and for
    // finding which pixels the label changed.
    Vivra::DialogButton plain(1000, &listener);
    plain.SetBounds(0, 0, 80, 24);
    Vivra::DialogButton labelled(1000, &listener);
    labelled.label = u"OK";
    labelled.SetBounds(0, 0, 80, 24);

    const std::vector<uint32_t> bevel = Paint(plain, nullptr);
    const std::vector<uint32_t> painted = Paint(labelled, nullptr);
    ASSERT_NE(labelled.labelFont, nullptr);
    Vivra::Font* font = labelled.labelFont;
    EXPECT_EQ(font->Ascent(), 13);   // DejaVu Sans of 10 points
    // (24 − 13 / 6 + 13 − 1) / 2 = 17; centred across the width.
    const int32_t width = font->MeasureText(u"OK");
    // The top is the baseline less the ascent, 17 − 13 = 4. In the baseline sum above, 13 / 6 is
    // an integer division giving 2, so it reads 34 / 2.
    const Vivra::IntRect box((80 - width) / 2, 17 - 13, width, font->Height());
    // The same text is drawn by hand over the bare button. Equal pictures prove font, baseline,
    // centring and colour at once.
    const std::vector<uint32_t> byHand = Paint(plain, nullptr, [&](Vivra::DDImage& canvas) {
        Vivra::Graphics g(&canvas);
        font->PaintText(&g, box.x, 17, u"OK", Vivra::Color(255, 255, 255), g.clipRect);
    });
    EXPECT_EQ(painted, byHand);

    size_t changed = 0;
    for (int32_t y = 0; y < 24; ++y) {
        for (int32_t x = 0; x < 80; ++x) {
            const size_t i = size_t(y) * 80 + size_t(x);
            if (painted[i] == bevel[i])
                continue;
            ++changed;
            EXPECT_TRUE(x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height)
                << "(" << x << ", " << y << ") lies outside the label";
        }
    }
    // Had the font drawn nothing, both pictures would still be equal and no pixel would lie
    // outside the box. This lower bound rules that out.
    EXPECT_GT(changed, 20u);
    SaveForReview(painted, 80, 24, "dialog_button_ok_888.png");

    // The font is made once and kept.
    Paint(labelled, nullptr);
    EXPECT_EQ(labelled.labelFont, font);
}

TEST_F(ButtonLookTest, ScrollButtonArrows)
{
    // The arrow is 7 wide and 4 high, from its tip in column 3 to a base over columns 0 to 6. It
    // is painted over the bevel, so the base covers the light lines at the left.
    const char* up = "F F F F F F F F K\n"
                     "F W W W W W W G K\n"
                     "F W F K F F F G K\n"
                     "F W K K K F F G K\n"
                     "F K K K K K F G K\n"
                     "K K K K K K K G K\n"
                     "F G G G G G G G K\n"
                     "K K K K K K K K K\n";
    const char* down = "F F F F F F F F K\n"
                       "F W W W W W W G K\n"
                       "K K K K K K K G K\n"
                       "F K K K K K F G K\n"
                       "F W K K K F F G K\n"
                       "F W F K F F F G K\n"
                       "F G G G G G G G K\n"
                       "K K K K K K K K K\n";
    const char* greyDown = "F F F F F F F F K\n"
                           "F W W W W W W G K\n"
                           "G G G G G G G G K\n"
                           "F G G G G G F G K\n"
                           "F W G G G F F G K\n"
                           "F W F G F F F G K\n"
                           "F G G G G G G G K\n"
                           "K K K K K K K K K\n";
    // Pressed, the bevel gives way to a plain grey outline. The tip moves from column 3, row 2 to
    // column 4, row 3, and the base now fits between the side lines.
    const char* pressedUp = "G G G G G G G G G\n"
                            "G F F F F F F F G\n"
                            "G F F F F F F F G\n"
                            "G F F F K F F F G\n"
                            "G F F K K K F F G\n"
                            "G F K K K K K F G\n"
                            "G K K K K K K K G\n"
                            "G G G G G G G G G\n";
    using Setup = std::function<void(Vivra::WidgetManager&)>;
    const Setup press = [](Vivra::WidgetManager& m) { m.HandlePointerDown(2, 2, 1); };
    // The setup is handed the manager rather than the button, and relies on the button being the
    // manager's first child.
    const Setup disable = [](Vivra::WidgetManager& m) { m.children.front()->SetInactive(true); };
    // In these rows the arrow points up when the id is 0 or the direction is 1, and down
    // otherwise. Id 0 wins even over direction 2. A null setup paints the button untouched.
    const struct {
        const char* what;
        int32_t id;
        int32_t direction;
        Setup setup;
        const char* grid;
    } rows[] = {
        {"id 0 points up", 0, 0, nullptr, up},
        {"id 1 with direction 0 points down", 1, 0, nullptr, down},
        {"direction 1 points up whatever the id", 1, 1, nullptr, up},
        {"id 0 points up even with direction 2", 0, 2, nullptr, up},
        {"direction 2 points down", 4, 2, nullptr, down},
        {"pressed: outlined, the arrow one pixel down and right", 0, 0, press, pressedUp},
        {"disabled: a grey arrow", 1, 0, disable, greyDown},
    };
    Start(dd_image_test::k888);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CallLog log;
        testing_support::RecordingButtonListener listener{log};
        // Id and direction are constructor arguments, so each row builds its own button, which
        // also keeps a press or a disabled state out of the next row.
        Vivra::ScrollbuttonWidget button(row.id, &listener, row.direction);
        button.SetBounds(0, 0, 9, 8);
        EXPECT_EQ(Paint(button, row.setup), Grid(row.grid, dd_image_test::k888));
    }
}

} // namespace

} // namespace button_widget_test
