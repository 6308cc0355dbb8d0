// Window messages through the screen system's dispatch to the controls of the
// stacked screens, and the tooltip shown on pointer rest.
#include "nelvo/brisko/screen_system.h"

#include "nelvo/brisko/control.h"
#include "nelvo/brisko/screen_control.h"
#include "support/recording_controls.h"
#include "support/screen_fixture.h"

#include "engine/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace screen_dispatch_test {

namespace {

using testing_support::ControlLog;
using testing_support::pack_point;
using testing_support::RecordingControl;
using testing_support::RecordingScreen;

// The ScreenFixture base is built before top and destroyed after it, so the log and screen b that
// top refers to exist for all of top's life.
class ScreenDispatchTest : public ::testing::Test, public testing_support::ScreenFixture {
protected:
    ScreenDispatchTest()
    {
        push_both();
        top.set_dimensions({100, 100});
        top.set_position({10, 10});
    }

    // A child of B's root, accepting every event.
    RecordingControl top{"top", log, b.control()};
};

// Only the lines of the recording controls (the screens' hooks left out).
ControlLog control_lines(const ControlLog& log, const std::string& label)
{
    // The label is compared together with the space after it, so "top" does not pick up a line of
    // a control called "topmost". A line shorter than that simply compares unequal.
    ControlLog lines;
    for (const std::string& line : log)
        if (line.compare(0, label.size() + 1, label + " ") == 0)
            lines.push_back(line);
    return lines;
}

// The controls' lines, without the screens' hooks ("B on_background_click").
ControlLog controls_only(const ControlLog& log)
{
    // A screen's hook line is recognised by the blank at its second character, so control labels
    // in these tests have to be longer than one letter to be kept.
    ControlLog lines;
    for (const std::string& line : log)
        if (line.size() < 2 || line[1] != ' ')
            lines.push_back(line);
    return lines;
}

TEST_F(ScreenDispatchTest, MessagesBecomeTheirEvents)
{
    struct Row {
        const char* what;
        std::vector<std::uint32_t> messages;
        ControlLog expected;
    };
    // Messages 515 and 518 each give two events, a press followed by an open, so the four messages
    // of the first row leave five lines. The last row expects no line at all for top.
    const Row rows[] = {
        {"a double click", {513, 514, 515, 514}, {"top press", "top release", "top press", "top open", "top release"}},
        {"the right button", {516, 517, 518}, {"top context-press", "top context-release", "top context-press",
                                               "top context-open"}},
        {"the middle button", {519, 520}, {"top middle-press", "top middle-release"}},
        {"other messages", {521, 259, 0, 1024}, {}},
    };
    for (const Row& row : rows) {
        log.clear();
        for (std::uint32_t message : row.messages)
            send(message);
        EXPECT_EQ(control_lines(log, "top"), row.expected) << row.what;
    }
    log.clear();
    // The wheel amount travels in the upper 16 bits: -120 becomes 65416 before the shift, and the
    // expected line shows that the dispatch restores the sign.
    send(522, std::uint32_t(std::uint16_t(-120)) << 16);
    // Bit 30 of the last argument marks a repeat, hence repeated=1; the 120 in the line is the
    // code of 'x'.
    send(258, 'x', 1 << 30);
    EXPECT_EQ(control_lines(log, "top"), (ControlLog{"top wheel -120", "top char 120 repeated=1"}));
}

TEST_F(ScreenDispatchTest, MovesGiveTheirOffsetAndTheAbsolutePosition)
{
    move(10, 10);
    log.clear();
    move(13, 8);
    EXPECT_EQ(control_lines(log, "top"), ControlLog{"top move 3,-2 at 13,8"});
    EXPECT_EQ(system.input()->position(), (nelvo::math::Point2<int>(13, 8)));
    // Negative coordinates (a captured pointer left of the window) stay signed.
    log.clear();
    // The offset runs from the previous pointer position, not from top's corner: -5 - 13 = -18,
    // where top's left edge at 10 would give -15.
    move(-5, 8);
    EXPECT_EQ(control_lines(log, "top"), ControlLog{"top move -18,0 at -5,8"});
}

TEST_F(ScreenDispatchTest, ADisabledOrHiddenParentHidesItsSubtree)
{
    // Both are attached after top, so they are offered events before it, and the child comes
    // before its parent.
    RecordingControl parent("parent", log, b.control());
    RecordingControl child("child", log, &parent);
    log.clear();
    parent.disable();
    send(513);
    EXPECT_TRUE(control_lines(log, "child").empty());
    EXPECT_TRUE(control_lines(log, "parent").empty());
    // Enabled again before it is hidden, so that the second press depends on visibility alone.
    parent.set_enabled(true);
    parent.hide();
    send(513);
    EXPECT_TRUE(control_lines(log, "child").empty());
    parent.set_visible(true);
    // The final check compares the lines of every control, so whatever the two earlier presses
    // logged has to go first.
    log.clear();
    send(513);
    // Children before their parent.
    EXPECT_EQ(controls_only(log), (ControlLog{"child press", "parent press", "top press"}));
}

TEST_F(ScreenDispatchTest, EveryAcceptingControlGetsTheEventAndTheFirstHandledNamesTheHandler)
{
    RecordingControl second("second", log, b.control());   // above top: offered first
    second.handles = true;
    top.handles = true;
    RecordingControl refusing("refusing", log, b.control());
    refusing.accepts = false;
    log.clear();
    nelvo::brisko::Control* handler = nullptr;
    // The handler is read while top is being offered the event. By then second has claimed it, and
    // top answering handled as well does not replace that name.
    top.on_handle = [&](nelvo::brisko::events::Event* e) { handler = e->handler(); };
    send(513);
    EXPECT_EQ(controls_only(log), (ControlLog{"second press", "top press handler=second"}));
    EXPECT_EQ(handler, &second);
    // A candidate answering not handled leaves the handler to the next one.
    second.handles = false;
    log.clear();
    // With second no longer claiming the press, top's line has no handler= part: nobody before it
    // had taken the event.
    send(513);
    EXPECT_EQ(controls_only(log), (ControlLog{"second press", "top press"}));
}

TEST_F(ScreenDispatchTest, TheCoveredScreensControlsAreOfferedAfterTheTopScreens)
{
    // Screen a lies under b. Its control still receives the press, but only after b's controls,
    // and with a handler already named.
    RecordingControl lower("lower", log, a.control());
    log.clear();
    send(513);
    // B's root control, the top screen's, took it before the lower screen.
    EXPECT_EQ(controls_only(log), (ControlLog{"top press", "lower press handler=other"}));
}

TEST_F(ScreenDispatchTest, APushRequestedByAHandlerDropsTheRestOfTheMessages)
{
    // Fixes the start point for the offset checked at the end. 25 - 10 and 35 - 10 give 15,25; had
    // the dropped move to (20, 30) been recorded, the offset would be 5,5.
    move(10, 10);
    RecordingScreen c("C", log, &system);
    // The cast limits the push to presses. The hook stays installed, so without it the last move
    // of the test would queue another push.
    top.on_handle = [&](nelvo::brisko::events::Event* e) {
        if (dynamic_cast<nelvo::brisko::SelectPressEvent*>(e))
            system.push_screen(&c);
    };
    log.clear();
    // One step's queued messages: the press, then a move, a key and a release.
    send(513);
    move(20, 30);
    send(256, 65, 0);
    send(514);
    EXPECT_EQ(control_lines(log, "top"), ControlLog{"top press"});
    EXPECT_FALSE(system.input()->key_down(65));
    // Pushes and pops are only queued when requested and take effect in calculate(), so each needs
    // its own call before input reaches top again.
    system.calculate();
    system.pop_screen();
    system.calculate();
    log.clear();
    move(25, 35);
    EXPECT_EQ(control_lines(log, "top"), ControlLog{"top move 15,25 at 25,35"});
}

TEST_F(ScreenDispatchTest, TheKeyTableChangesAfterTheKeyEvents)
{
    // The down= part is the key table as seen during the event. A first press still sees 0, the
    // repeat sees 1, and the key-up sees 1 because the entry is cleared only afterwards.
    send(256, 65, 0);
    send(256, 65, 1 << 30);
    send(257, 65, 0);
    send(260, 18, 0);
    send(261, 18, 0);
    EXPECT_EQ(control_lines(log, "top"),
              (ControlLog{"top key 65 repeated=0 down=0", "top key 65 repeated=1 down=1",
                          "top key-up 65 repeated=0 down=1", "top key 18 repeated=0 down=0",
                          "top key-up 18 repeated=0 down=1"}));
    EXPECT_FALSE(system.input()->key_down(65));
}

TEST_F(ScreenDispatchTest, AKeyPastTheTableIsDispatchedWithoutATableWrite)
{
    send(256, 300, 0);
    // The code reaches the control as -1, so a check against the upper end of the table alone
    // would not be enough. The loop below confirms that neither key ended up in a valid slot.
    send(256, 0xFFFFFFFFu, 0);
    EXPECT_EQ(control_lines(log, "top"),
              (ControlLog{"top key 300 repeated=0 down=0", "top key -1 repeated=0 down=0"}));
    for (int key = 0; key < nelvo::brisko::Input::key_count; ++key)
        EXPECT_FALSE(system.input()->key_down(key)) << key;
}

TEST_F(ScreenDispatchTest, AControlDestroyedByAHandlerIsSkipped)
{
    // Held by pointer so that the handler can destroy it in the middle of the dispatch. The press
    // must then go on to top without touching the dead control.
    auto doomed = std::make_unique<RecordingControl>("doomed", log, b.control());
    // Above doomed, so offered first; it destroys the next candidate.
    RecordingControl killer("killer", log, b.control());
    killer.on_handle = [&](nelvo::brisko::events::Event*) { doomed.reset(); };
    log.clear();
    send(513);
    EXPECT_EQ(controls_only(log), (ControlLog{"killer press", "top press"}));
}

TEST_F(ScreenDispatchTest, InputIsDroppedWhileScreenActionsAreQueued)
{
    // The pop is only queued here. Until calculate() runs, the move, the key and the press are
    // dropped, and the pointer position keeps its initial (0, 0).
    system.pop_screen();
    move(50, 50);
    send(256, 65, 0);
    send(513);
    EXPECT_TRUE(control_lines(log, "top").empty());
    EXPECT_EQ(system.input()->position(), (nelvo::math::Point2<int>(0, 0)));
    // The key-up is lost too: a key pressed before stays down.
    system.calculate();
    system.push_screen(&b);
    system.calculate();
    // The queue is empty at this point, so the key-down is recorded. The pop that follows makes
    // the key-up fall into the dropped stretch.
    send(256, 66, 0);
    system.pop_screen();
    send(257, 66, 0);
    EXPECT_TRUE(system.input()->key_down(66));
}

// Tooltips ---------------------------------------------------------------------

class TooltipTest : public ScreenDispatchTest {
protected:
    TooltipTest()
    {
        // The owner covers x 300 to 499 and y 200 to 399, well apart from top, so a rest there
        // concerns the owner and its children.
        owner.set_dimensions({200, 200});
        owner.set_position({300, 200});
        tip->set_dimensions({100, 40});
        owner.set_tooltip(tip);
    }
    void hover(int x, int y) { send(673, 0, pack_point(x, y)); }

    RecordingControl owner{"owner", log, b.control()};
    std::shared_ptr<RecordingControl> tip = std::make_shared<RecordingControl>("tip", log);
};

TEST_F(TooltipTest, ARestShowsTheTooltipAboveThePointer)
{
    hover(400, 300);
    EXPECT_EQ(root.popup, tip->widget());
    // The tooltip is centred on the pointer and overlaps its row by two pixels: 400 - 100 / 2 =
    // 350 and 300 - 40 + 2 = 262. It therefore covers rows 262 to 301, which is why the move to
    // 302 closes it.
    EXPECT_EQ(tip->position(), (nelvo::math::Point2<int>(350, 262)));
    // Inside the tooltip it stays; two pixels below its pointer row it goes.
    move(400, 262);
    EXPECT_EQ(root.popup, tip->widget());
    move(400, 301);
    EXPECT_EQ(root.popup, tip->widget());
    move(400, 302);
    EXPECT_EQ(root.popup, nullptr);
    EXPECT_EQ(tip->widget()->parent, nullptr);
}

TEST_F(TooltipTest, TheTooltipStaysInsideTheApplication)
{
    owner.set_position({600, 0});
    hover(790, 10);
    // Unclamped, the place would be (740, -28). The right edge allows at most 800 - 100 = 700, and
    // the top edge 0. The second rest needs no clamping: 610 - 50 = 560 and 100 - 38 = 62.
    EXPECT_EQ(tip->position(), (nelvo::math::Point2<int>(700, 0)));
    hover(610, 100);
    EXPECT_EQ(tip->position(), (nelvo::math::Point2<int>(560, 62)));
}

TEST_F(TooltipTest, TheDeepestControlsTooltipWinsAndARestElsewhereClosesIt)
{
    RecordingControl inner("inner", log, &owner);
    inner.set_dimensions({20, 20});
    inner.set_position({50, 50});    // (350, 250) on the screen
    auto inner_tip = std::make_shared<RecordingControl>("inner tip", log);
    inner_tip->set_dimensions({10, 10});
    inner.set_tooltip(inner_tip);
    hover(355, 255);
    EXPECT_EQ(root.popup, inner_tip->widget());
    // Still inside the owner but outside inner, which ends at (370, 270), so the search falls back
    // to the owner's tooltip. The last rest is outside both.
    hover(450, 350);
    EXPECT_EQ(root.popup, tip->widget());
    hover(700, 550);
    EXPECT_EQ(root.popup, nullptr);
}

TEST_F(TooltipTest, ACoveredScreensControlsAreNeverSearched)
{
    RecordingControl lower("lower", log, a.control());
    lower.set_dimensions({800, 600});
    auto lower_tip = std::make_shared<RecordingControl>("lower tip", log);
    lower.set_tooltip(lower_tip);
    // This point misses both top and owner, so the lower screen's control is the only one there
    // with a tooltip to offer.
    hover(50, 500);
    EXPECT_EQ(root.popup, nullptr);
}

TEST_F(TooltipTest, ATooltipTheManagerDroppedIsForgotten)
{
    hover(400, 300);
    root.DismissPopup();
    // A rest inside the old rectangle searches again.
    owner.set_tooltip(nullptr);
    hover(400, 290);
    EXPECT_EQ(root.popup, nullptr);
}

} // namespace

} // namespace screen_dispatch_test
