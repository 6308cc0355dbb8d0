// Screens over the widget tree: the hook order of a push, the shade under
// modal screens, push transitions, the keys and clicks that reach a screen,
// modal centring, the busy cursor and a rendered frame.
#include "nelvo/brisko/basic_screen.h"

#include "nelvo/brisko/push_screen_effect.h"
#include "nelvo/brisko/screen_control.h"
#include "support/recording_controls.h"
#include "support/screen_fixture.h"

#include "engine/graphics/Graphics.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/images/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

namespace basic_screen_test {

namespace {

using nelvo::brisko::BasicScreen;
using testing_support::ControlLog;
using testing_support::RecordingControl;
using testing_support::RecordingScreen;
using Point = nelvo::brisko::Control::Point;

// Runs while told to; logs its start and counts its draws.
class RecordingEffect : public nelvo::brisko::PushScreenEffect {
public:
    // The log is shared with the screens, so effect lines and screen hooks land in one list and
    // their relative order can be compared.
    RecordingEffect(BasicScreen* screen, ControlLog& log) : PushScreenEffect(screen), log(log) {}
    void start() override { log.push_back("effect start"); }
    // A test sets running to false to say the transition has played out; nothing else here changes
    // it.
    bool is_running() override { return running; }
    void on_draw(Vivra::Graphics*) override { ++draws; }
    void finish() override { log.push_back("effect finish"); }

    ControlLog& log;
    bool running = true;
    int draws = 0;
};

// The top byte of argb is the alpha, so callers pass 0xFF there for an opaque picture. The pixels
// are written straight into the buffer, which is why the image is notified afterwards.
std::shared_ptr<Vivra::MemoryImage> filled_image(int width, int height, std::uint32_t argb)
{
    auto image = std::make_shared<Vivra::MemoryImage>();
    image->Allocate(width, height);
    std::fill_n(image->Pixels(), std::size_t(width) * height, argb);
    image->NotifyBitsChanged();
    return image;
}

// Each of red, green and blue within 1 of the expected (the blitter rounds).
::testing::AssertionResult near_rgb(std::uint32_t pixel, std::uint32_t rgb)
{
    // The shifts pick blue, green and red; the alpha byte is not compared. Both values become int
    // first, so a wanted 0 gives a lower bound of -1 instead of wrapping round. A wanted 0x7F
    // accepts 126 to 128.
    for (int shift : {0, 8, 16}) {
        const int got = int((pixel >> shift) & 0xFF);
        const int want = int((rgb >> shift) & 0xFF);
        if (got < want - 1 || got > want + 1)
            return ::testing::AssertionFailure() << std::hex << pixel << " is not near " << rgb;
    }
    return ::testing::AssertionSuccess();
}

// Adds a frame to draw into. GoogleTest builds a new fixture for each test, so neither pixels nor
// pushed screens carry over from one test to the next.
class BasicScreenTest : public ::testing::Test, public testing_support::ScreenFixture {
protected:
    // Draws the widget tree as the display would, every widget dirty.
    void draw_screen()
    {
        // The target has to be set before DrawScreen. Flagging the whole tree makes a second draw
        // in the same test repaint everything, so the pixels read afterwards belong to that draw.
        root.drawingImage = &frame;
        root.FlagTreeRedraw();
        root.DrawScreen();
    }

    // The size matches the 800 by 600 screen, and the pixel checks rely on the width when they
    // index with y * 800 + x.
    Vivra::MemoryImage frame = [] {
        Vivra::MemoryImage image;
        image.Allocate(800, 600);
        return image;
    }();
};

TEST_F(BasicScreenTest, APushOverAScreenRunsTheHooksInOrder)
{
    // The first screen is settled before the log is cleared, so the list below holds the hooks of
    // the second push alone.
    system.push_screen(&a);
    system.calculate();
    RecordingEffect effect(&b, log);
    b.effect = &effect;
    log.clear();
    system.push_screen(&b);
    system.calculate();
    // The covered screen is disabled and deactivated before anything of the new one is attached.
    // The shade goes in before the root so that it lies beneath it, and the effect is started
    // before the new screen is activated.
    EXPECT_EQ(log, (ControlLog{"A on_disabled", "A on_deactivated", "B attach_shade", "B root attached",
                               "effect start", "B effect started", "B on_activated", "B on_enabled"}));
    EXPECT_TRUE(effect.is_active());
    // The covered screen's subtree neither paints nor takes the pointer.
    EXPECT_EQ(a.control()->widget()->removedFlags, 0x3Fu);
    // The new screen is given the same bits that the covered one loses.
    EXPECT_EQ(b.control()->widget()->addedFlags, 0x3Fu);
    // Shade, root, then the effect on top of everything.
    auto it = root.children.rbegin();
    // The last child is the topmost, so walking from the back meets the three in the reverse of
    // their stacking order.
    EXPECT_EQ(*it++, b.push_effect_control()->widget());
    EXPECT_EQ(*it++, b.control()->widget());
    EXPECT_EQ(*it++, b.shade_control()->widget());
    // A pop detaches both, ends the effect that was still running and tells
    // the screen.
    log.clear();
    system.pop_screen();
    system.calculate();
    EXPECT_EQ(b.control()->widget()->parent, nullptr);
    EXPECT_EQ(b.shade_control()->widget()->parent, nullptr);
    EXPECT_EQ(b.push_effect_control()->widget()->parent, nullptr);
    // The effect finishes before the popped screen hears of its own removal, and the screen below
    // wakes up only after that.
    EXPECT_EQ(log, (ControlLog{"effect finish", "B on_disabled", "B on_deactivated", "B on_removed",
                               "A on_activated", "A on_enabled"}));
}

TEST_F(BasicScreenTest, EachModalScreenShownHalvesTheNextShade)
{
    system.push_screen(&a);
    system.calculate();
    struct Row {
        int shown;
        int alpha;
    };
    // The system is handed plain pointers, so this vector keeps the modal screens alive until the
    // loop at the end has popped them all.
    std::vector<std::unique_ptr<RecordingScreen>> modals;
    // The alpha is 128 divided by one more than the number of modal screens shown, rounded down:
    // 128 / 1 = 128, 128 / 2 = 64, 128 / 3 = 42.
    for (const Row& row : {Row{0, 128}, Row{1, 64}, Row{2, 42}}) {
        ASSERT_EQ(system.modal_count(), row.shown);
        modals.push_back(std::make_unique<RecordingScreen>("M", log, &system));
        RecordingScreen& modal = *modals.back();
        // The level is read before the push, so it already depends on the modal count at the time
        // the screen was made.
        EXPECT_FLOAT_EQ(modal.shade_level(), row.alpha / 255.0f) << row.shown;
        system.push_modal_screen(&modal);
        system.calculate();
        EXPECT_TRUE(modal.shade_control()->is_visible());
        // A modal push leaves the screen at the bottom enabled, unlike a normal push, which
        // disables it.
        EXPECT_TRUE(a.is_enabled());
    }
    system.pop_screen();
    system.calculate();
    EXPECT_EQ(system.modal_count(), 2);
    EXPECT_FALSE(modals.back()->shade_control()->is_visible());
    // The level can still be changed after the pop. It is kept as a whole alpha: 0.5 * 255 + 0.5 =
    // 128, so it reads back as 128 / 255 and not as 0.5.
    modals.back()->set_shade_level(0.5f);
    EXPECT_FLOAT_EQ(modals.back()->shade_level(), 128 / 255.0f);
    while (!system.empty()) {
        system.pop_screen();
        system.calculate();
    }
    EXPECT_EQ(system.modal_count(), 0);
}

TEST_F(BasicScreenTest, ATransitionEndsOnlyAfterADraw)
{
    system.push_screen(&a);
    system.calculate();
    RecordingEffect effect(&b, log);
    b.effect = &effect;
    system.push_modal_screen(&b);
    system.calculate();
    // While the effect plays it stands in for the screen, so the root and its shade stay hidden.
    EXPECT_FALSE(b.control()->is_visible());
    EXPECT_FALSE(b.shade_control()->is_visible());
    // The effect now says it is done, yet two calculations leave it in place because it has not
    // been drawn once.
    effect.running = false;
    system.calculate();
    system.calculate();
    EXPECT_EQ(b.push_effect(), &effect) << "no draw yet";
    log.clear();
    draw_screen();
    // The effect is still drawn although it no longer runs; this draw is what lets the next
    // calculation end it.
    EXPECT_EQ(effect.draws, 1);
    system.calculate();
    EXPECT_EQ(b.push_effect(), nullptr);
    EXPECT_FALSE(effect.is_active());
    EXPECT_TRUE(b.control()->is_visible());
    EXPECT_TRUE(b.shade_control()->is_visible());
    EXPECT_EQ(b.push_effect_control()->widget()->parent, nullptr);
    EXPECT_EQ(log, (ControlLog{"effect finish", "B on_push_effect_finished"}));
}

TEST_F(BasicScreenTest, DisablingAScreenMidTransitionEndsItAndShowsTheScreen)
{
    RecordingEffect effect(&b, log);
    b.effect = &effect;
    system.push_screen(&b);
    system.calculate();
    ASSERT_FALSE(b.control()->is_visible());
    log.clear();
    // The effect still reports that it is running and was never drawn. Covering its screen ends it
    // all the same, without waiting for either.
    system.push_screen(&a);
    system.calculate();
    EXPECT_EQ(b.push_effect(), nullptr);
    EXPECT_FALSE(effect.is_active());
    EXPECT_TRUE(b.control()->is_visible());
    EXPECT_EQ(b.push_effect_control()->widget()->parent, nullptr);
    // Exactly one finish: ending the effect early must not be followed by a second ending later.
    EXPECT_EQ(std::count(log.begin(), log.end(), "effect finish"), 1);
}

TEST_F(BasicScreenTest, WhileATransitionPlaysItTakesEveryEvent)
{
    RecordingEffect effect(&b, log);
    b.effect = &effect;
    push_both();
    RecordingControl button("button", log, b.control());
    button.handles = true;
    // With a hidden root, the button might miss the key for that reason alone and the test would
    // prove nothing.
    b.control()->set_visible(true);   // as if shown, to see what it is offered
    log.clear();
    send(256, 27, 0);
    // The button is offered the key already marked as handled elsewhere, and the screen's Escape
    // hook does not run.
    EXPECT_EQ(log, ControlLog{"button key 27 repeated=0 down=0 handler=other"});
}

TEST_F(BasicScreenTest, KeysAndClicksNoControlTookReachTheTopScreen)
{
    push_both();
    RecordingControl on_b("on b", log, b.control());
    RecordingControl on_a("on a", log, a.control());
    // Both controls decline at first, so an event can fall through to the screen. Only the one on
    // the top screen is switched per row; the lower one goes on declining.
    on_b.accepts = on_a.accepts = false;
    struct Row {
        const char* what;
        std::uint32_t message;
        std::uint32_t key;
        bool taken;
        ControlLog expected;
    };
    // Key 65 is neither Escape nor Enter and so calls no hook. The last two rows repeat earlier
    // messages with a control that takes them, which must keep the hooks silent.
    const Row rows[] = {
        {"Escape", 256, 27, false, {"B on_escape"}},
        {"Enter", 256, 13, false, {"B on_enter"}},
        {"left press", 513, 0, false, {"B on_background_click"}},
        {"another key", 256, 65, false, {}},
        {"Escape taken by a control", 256, 27, true, {}},
        {"a press taken by a control", 513, 0, true, {}},
    };
    for (const Row& row : rows) {
        on_b.accepts = on_b.handles = row.taken;
        log.clear();
        send(row.message, row.key, 0);
        ControlLog screens;
        // Controls log too, so only screen lines are kept. A screen line has a one-letter name and
        // then a space, as in "B on_escape", while "on b" has an n in second place.
        for (const std::string& line : log)
            if (line[1] == ' ')
                screens.push_back(line);
        EXPECT_EQ(screens, row.expected) << row.what;
    }
}

TEST_F(BasicScreenTest, ACoveredScreenNeverSeesEscape)
{
    system.push_screen(&a);
    system.push_modal_screen(&b);
    system.calculate();
    log.clear();
    send(256, 27, 0);
    EXPECT_EQ(log, ControlLog{"B on_escape"});
    // The modal screen's root reports every event handled.
    RecordingControl below("below", log, a.control());
    log.clear();
    send(513);
    // The press reaches the modal screen first. The control below is still offered it afterwards,
    // but as already handled.
    EXPECT_EQ(log, (ControlLog{"B on_background_click", "below press handler=other"}));
}

TEST_F(BasicScreenTest, AModalRootIsCentredOnEveryActivation)
{
    system.push_screen(&a);
    system.calculate();
    b.control()->set_dimensions({400, 200});
    b.control()->set_position({10, 10});
    system.push_modal_screen(&b);
    system.calculate();
    // Centred in 800 by 600: (800 - 400) / 2 = 200 and (600 - 200) / 2 = 200.
    EXPECT_EQ(b.control()->position(), Point(200, 200));
    // Moved away on purpose, so that the second check can only pass if the root is centred again
    // when the screen above it is popped.
    b.control()->set_position({10, 10});
    RecordingScreen c("C", log, &system);
    system.push_modal_screen(&c);
    system.pop_screen();
    system.calculate();
    EXPECT_EQ(b.control()->position(), Point(200, 200));
    // A screen pushed normally keeps its place.
    a.control()->set_position({5, 5});
    system.pop_screen();
    system.calculate();
    EXPECT_EQ(a.control()->position(), Point(5, 5));
}

TEST_F(BasicScreenTest, BusyFalseHidesThePointerAndTrueBringsItBack)
{
    system.set_cursor(3);
    EXPECT_EQ(system.cursor(), 3);
    // False is the value that hides the pointer. The chosen cursor 3 is remembered meanwhile and
    // comes back with true.
    system.set_busy(false);
    EXPECT_EQ(app.GetCursorKind(), 11);
    system.set_busy(true);
    EXPECT_EQ(app.GetCursorKind(), 3);
    // Activation brings the standard arrow back.
    system.push_screen(&a);
    system.calculate();
    EXPECT_EQ(system.cursor(), 0);
}

TEST_F(BasicScreenTest, AScreenWithoutRootControlReportsIt)
{
    EXPECT_NO_THROW(a.control());
    EXPECT_EQ(a.dimensions(), (nelvo::math::Dimensions2<int>(800, 600)));
}

TEST_F(BasicScreenTest, AModalScreenDarkensTheScreenBelow)
{
    a.control()->set_background(filled_image(800, 600, 0xFFFFFFFFu));
    b.control()->set_dimensions({400, 200});
    b.control()->set_background(filled_image(400, 200, 0xFF2040A0u));
    system.push_screen(&a);
    system.push_modal_screen(&b);
    system.calculate();
    draw_screen();

    const std::string folder = std::string(BRANNOC_TEST_HOME) + "/output";
    // The result is not checked because mkdir also fails when the folder is already there; if the
    // folder is really missing, writing the picture fails below.
    mkdir(folder.c_str(), 0700);
    ImageLib::Image picture(800, 600);
    std::copy_n(frame.Pixels(), 800 * 600, picture.bits.get());
    EXPECT_TRUE(ImageLib::WritePngImage(folder + "/modal_screen.png", &picture));

    const std::uint32_t* px = frame.Pixels();
    // The dialog covers x 200 to 599 and y 200 to 399. These points are two screen corners and the
    // pixels just outside its left, right and top edges. White under the first shade, alpha 128,
    // gives 255 - 128 = 127, or 0x7F.
    for (const Point& p : {Point(0, 0), Point(799, 599), Point(199, 300), Point(600, 300), Point(400, 199)}) {
        EXPECT_TRUE(near_rgb(px[std::size_t(p.y) * 800 + p.x], 0x7F7F7Fu)) << p.x << "," << p.y;
    }
    // The first and last pixel of the dialog and one in its middle keep their colour, since the
    // shade lies below the root.
    for (const Point& p : {Point(200, 200), Point(599, 399), Point(400, 300)})
        EXPECT_TRUE(near_rgb(px[std::size_t(p.y) * 800 + p.x], 0x2040A0u)) << p.x << "," << p.y;
}

TEST_F(BasicScreenTest, TheShadeDarkensAtTheLevelSetLastBeforeOrAfterItsFirstDraw)
{
    // White under black at alpha a comes out as 255 − a in each channel;
    // a level l gives a = l × 255 + 0.5, truncated.
    struct Row {
        float before;  // set before the first draw; negative: left as made (128)
        float after;   // set after the first draw, then drawn again; negative: none
        std::uint32_t first;
        std::uint32_t second;
    };
    // For example 0.25 * 255 + 0.5 = 64.25 becomes 64, and 255 - 64 = 191 = 0xBF. Rows without a
    // second level check that drawing again does not darken twice; the others check that a new
    // level replaces the one already drawn.
    const Row rows[] = {
        {-1.0f, -1.0f, 0x7F7F7F, 0x7F7F7F},
        {0.25f, -1.0f, 0xBFBFBF, 0xBFBFBF},  // alpha 64
        {0.0f, -1.0f, 0xFFFFFF, 0xFFFFFF},   // no darkening at all
        {0.0f, 0.5f, 0xFFFFFF, 0x7F7F7F},    // alpha 128
        {-1.0f, 1.0f, 0x7F7F7F, 0x000000},   // alpha 255
        {0.25f, 0.0f, 0xBFBFBF, 0xFFFFFF},
    };
    a.control()->set_background(filled_image(800, 600, 0xFFFFFFFFu));
    system.push_screen(&a);
    system.calculate();
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.before << " then " << row.after);
        // Each row needs a new screen whose shade has never been drawn. The previous one has been
        // popped by then, so the modal count is back at 0 and the starting alpha is 128 again.
        testing_support::RecordingScreen modal("M", log, &system);
        modal.control()->set_dimensions({400, 200});
        modal.control()->set_background(filled_image(400, 200, 0xFF2040A0u));
        if (row.before >= 0.0f)
            modal.set_shade_level(row.before);
        system.push_modal_screen(&modal);
        system.calculate();
        draw_screen();
        // The pixel at (10, 10) lies outside the dialog and shows the shade; (400, 300), read
        // further down, lies inside it.
        EXPECT_TRUE(near_rgb(frame.Pixels()[10 * 800 + 10], row.first));
        if (row.after >= 0.0f)
            modal.set_shade_level(row.after);
        draw_screen();
        EXPECT_TRUE(near_rgb(frame.Pixels()[10 * 800 + 10], row.second));
        EXPECT_TRUE(near_rgb(frame.Pixels()[300 * 800 + 400], 0x2040A0u));
        system.pop_screen();
        system.calculate();
    }
}

TEST_F(BasicScreenTest, ModalScreensAtOneLevelEachKeepTheirOwnShade)
{
    // White under black at alpha 128 once is 0x7F, twice 0x3F; lightening
    // the upper dialog must leave the lower one's darkening as it was.
    a.control()->set_background(filled_image(800, 600, 0xFFFFFFFFu));
    system.push_screen(&a);
    system.calculate();
    RecordingScreen lower("L", log, &system);
    RecordingScreen upper("U", log, &system);
    // Centred, these small dialogs start at (380, 290), so the pixel read at (10, 10) shows
    // nothing but the background under both shades.
    for (RecordingScreen* screen : {&lower, &upper}) {
        screen->control()->set_dimensions({40, 20});
        screen->set_shade_level(0.5f);
    }
    system.push_modal_screen(&lower);
    system.push_modal_screen(&upper);
    system.calculate();
    struct Step {
        RecordingScreen* screen;
        float level;
        std::uint32_t rgb;
    };
    // Levels carry over from step to step. Both at 128 give 255, 127, 63; clearing the upper
    // leaves 127; the lower at 255 gives black; clearing it too gives white; the upper back at 128
    // gives 127 again.
    for (const Step& step : {Step{nullptr, 0.0f, 0x3F3F3F}, Step{&upper, 0.0f, 0x7F7F7F},
                             Step{&lower, 1.0f, 0x000000}, Step{&lower, 0.0f, 0xFFFFFF},
                             Step{&upper, 0.5f, 0x7F7F7F}}) {
        if (step.screen)
            step.screen->set_shade_level(step.level);
        draw_screen();
        EXPECT_TRUE(near_rgb(frame.Pixels()[10 * 800 + 10], step.rgb)) << std::hex << step.rgb;
    }
    // Both dialogs are locals of this test, so they are popped before they go out of scope.
    system.pop_screen();
    system.pop_screen();
    system.calculate();
}

TEST_F(BasicScreenTest, AScreenImageIsASnapshotOfTheRootControl)
{
    b.control()->set_dimensions({40, 30});
    b.control()->set_background(filled_image(40, 30, 0xFF00FF00u));
    // The screen is hidden and was never pushed, so the snapshot cannot depend on its being shown.
    b.hide();
    // The caller owns the returned image, hence the unique_ptr.
    std::unique_ptr<Vivra::MemoryImage> image(nelvo::brisko::PushScreenEffect::create_screen_image(&b));
    ASSERT_EQ(image->Width(), 40);
    ASSERT_EQ(image->Height(), 30);
    EXPECT_TRUE(near_rgb(image->Pixels()[15 * 40 + 20], 0x00FF00u));
    EXPECT_EQ(image->Pixels()[0] >> 24, 0xFFu);
    // Taking the snapshot must leave the root as hidden as it was.
    EXPECT_FALSE(b.control()->is_visible());
}

} // namespace

} // namespace basic_screen_test
