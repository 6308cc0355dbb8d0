// The options dialog over the demo content: the boxes and sliders show the
// live options, each change is applied and stored at once, OK and Escape
// only report, and Credits opens over it.
#include "gui/shell/options_screen.h"

#include "gui/shell/credits_screen.h"
#include "gui/session_controller.h"
#include "nelvo/brisko/config.h"
#include "support/config_guard.h"
#include "support/game_app_fixture.h"
#include "support/recording_sound_manager.h"
#include "support/scenario_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace options_screen_test {

namespace {

namespace gui = nelvo::brannoc::gui;

// Fixture for the options dialog. show() pushes the screen the controller holds and collects the
// buttons it reports, while the tests compare three places a setting lives in: the widget, the
// screen's options() and the user configuration. Keys a test is going to change are handed to
// user_guard before the screen touches them.
class OptionsScreenTest : public testing_support::GameAppStart {
protected:
    // The callback is installed before the push, so a button reported from the first frame on
    // lands in reports. Ids are stored as integers, which lets a test compare the whole sequence
    // at once.
    gui::OptionsScreen* show()
    {
        gui::OptionsScreen* screen = controller().options_screen();
        screen->set_on_button([this](gui::OptionsScreen::ButtonId id) { reports.push_back(int(id)); });
        system()->push_modal_screen(screen);
        until_shown();
        return screen;
    }
    nelvo::brisko::Config& user() { return nelvo::brisko::user_config(); }

    testing_support::ConfigGuard user_guard{nelvo::brisko::user_config()};
    std::vector<int> reports;
};

TEST_F(OptionsScreenTest, WithoutAccelerationTheBoxIsUncheckedAndDisabled)
{
    // Set before the start, so the application comes up with the verdict already in place.
    app->acceleration_verdict = "No 3D device.";
    start_to_main_menu();
    user_guard.set("screen/@acceleration_3d", true);
    gui::OptionsScreen* screen = controller().options_screen();
    // The stored key and the live option both ask for acceleration here, so an unchecked box can
    // come only from the verdict.
    screen->options().set_acceleration(true);
    system()->push_modal_screen(screen);
    until_shown();
    EXPECT_FALSE(screen->acceleration_box().is_checked());
    EXPECT_FALSE(screen->acceleration_box().is_enabled());
}

TEST_F(OptionsScreenTest, OnAScreenTooSmallForAWindowFullScreenIsCheckedAndDisabled)
{
    start_to_main_menu();
    user_guard.set("screen/@full_screen", false);
    app->forceFullScreen = true;
    gui::OptionsScreen* screen = controller().options_screen();
    // Stored and live values both say windowed, so the checked box must come from forceFullScreen.
    screen->options().set_full_screen(false);
    system()->push_modal_screen(screen);
    until_shown();
    EXPECT_TRUE(screen->full_screen_box().is_checked());
    EXPECT_FALSE(screen->full_screen_box().is_enabled());
    // The checks above are EXPECTs, which do not leave the test, so this reset is reached even
    // when one of them fails.
    app->forceFullScreen = false;
}

TEST_F(OptionsScreenTest, EachBoxAndSliderIsAppliedAndStoredAtOnce)
{
    start_to_main_menu();
    for (const char* key : {"screen/@full_screen", "screen/@acceleration_3d", "screen/@custom_cursors",
                            "sound/@volume", "music/@volume"})
        user_guard.keep(key);
    gui::OptionsScreen* screen = show();
    EXPECT_EQ(screen->full_screen_box().is_checked(), screen->options().full_screen());
    EXPECT_EQ(screen->custom_cursors_box().is_checked(), screen->options().custom_cursors());

    // Each box is set to the opposite of its current value, so the call is a real change whatever
    // the configuration started with.
    const bool full = screen->options().full_screen();
    const int switches = app->display_mode_changes;
    screen->full_screen_box().set_checked(!full);
    EXPECT_EQ(app->display_mode_changes, switches + 1);
    // The old value is passed as the fallback: if the key had not been written, get() would answer
    // full and the check would fail.
    EXPECT_EQ(user().get("screen/@full_screen", full), !full);

    const bool cursors = screen->options().custom_cursors();
    screen->custom_cursors_box().set_checked(!cursors);
    // Still one switch in total: changing the cursors must not change the display mode again.
    EXPECT_EQ(app->display_mode_changes, switches + 1);
    EXPECT_EQ(user().get("screen/@custom_cursors", cursors), !cursors);

    // The handler takes a percentage. 20 becomes a live volume of 0.20, while the configuration
    // keeps the whole number 20.
    screen->on_music_volume(20);
    EXPECT_NEAR(app->GetMusicVolume(), 0.20, 1e-9);
    EXPECT_EQ(user().get("music/@volume", 0), 20);
    screen->on_sound_volume(40);
    EXPECT_NEAR(app->GetSoundVolume(), 0.40, 1e-9);
    EXPECT_EQ(user().get("sound/@volume", 0), 40);
}

TEST_F(OptionsScreenTest, OkAndEscapeOnlyReportAndCreditsOpensOverTheOptions)
{
    start_to_main_menu();
    user_guard.keep("music/@volume");
    gui::OptionsScreen* screen = show();
    screen->on_music_volume(35);
    key(0x1B);
    key(0x0D);   // Enter does nothing
    screen->on_button(gui::OptionsScreen::ButtonId::ok);
    // Escape reports 1, Enter adds nothing and OK reports 0, in the order they were given.
    EXPECT_EQ(reports, (std::vector<int>{1, 0}));
    frame();
    // A frame has run since the reports, yet the dialog is still on top: closing it is left to
    // whoever receives the report.
    EXPECT_EQ(system()->top_screen(), screen);
    // The volume set before Escape is still stored, so Escape does not roll changes back.
    EXPECT_EQ(user().get("music/@volume", 0), 35);

    screen->on_credits();
    frame();
    auto* credits = dynamic_cast<gui::CreditsScreen*>(system()->top_screen());
    ASSERT_NE(credits, nullptr);
    key(0x1B);
    frame();
    frame();
    EXPECT_EQ(system()->top_screen(), screen);
}

// The sound slider played through the event pump: the measuring sound is a
// sample of a level chosen, not of every step of a drag.
class OptionsScenario : public testing_support::ScenarioHarness {
protected:
    // Counts the measuring sounds since the previous call. The test depends on that: it expects 1
    // after the click and then 0 for the drag.
    std::size_t measured()
    {
        const std::vector<std::string> played = sounds->take_played();
        return std::size_t(std::count_if(played.begin(), played.end(), [](const std::string& name) {
            return name.find("measure") != std::string::npos;
        }));
    }

    testing_support::ConfigGuard user_guard{nelvo::brisko::user_config()};
    std::unique_ptr<testing_support::RecordingSoundManager> sounds;
};

TEST_F(OptionsScenario, AClickOnTheTrackMeasuresOnceAndADragNotWhileHeld)
{
    start_game();
    user_guard.keep("sound/@volume");
    gui::OptionsScreen* screen = open(controller().options_screen());
    // Created once the dialog is open, so sounds of the start and of opening the screen are not in
    // its record.
    sounds = std::make_unique<testing_support::RecordingSoundManager>();
    nelvo::brisko::Slidebar& slider = screen->sound_slider();
    const Vivra::WidgetPoint origin = slider.GetScreenOrigin();
    const int y = origin.y + slider.height / 2;
    ASSERT_GT(slider.width, slider.ThumbLength() + 20);

    // A click on the track beside the thumb.
    const int before = screen->options().sound_volume();
    // Aims at the middle of the free track on the side with more room. With a width of 200 and a
    // thumb of 10 starting at 150, that is 75; with the thumb starting at 20 it is (20 + 10 + 200)
    // / 2 = 115.
    const int beside = slider.ThumbStart() > slider.width / 2 ? slider.ThumbStart() / 2
                                                              : (slider.ThumbStart() + slider.ThumbLength() + slider.width) / 2;
    click_at(origin.x + beside, y);
    EXPECT_EQ(measured(), 1u);
    EXPECT_NE(screen->options().sound_volume(), before);

    // The thumb taken and dragged: the volume follows, no sample sounds.
    const int volume = screen->options().sound_volume();
    // The thumb's place is read again because the click has moved it.
    int x = origin.x + slider.ThumbStart() + slider.ThumbLength() / 2;
    // The drag heads away from the end the click was nearer to: a click at 75 of 200 gives steps
    // of +10, so the thumb has track left to move along.
    const int step = beside < slider.width / 2 ? 10 : -10;
    move_to(x, y);
    press_at(x, y);
    // Four separate moves instead of one jump, so a sample played at each step would show in the
    // count.
    for (int i = 0; i < 4; ++i) {
        x += step;
        move_to(x, y);
    }
    EXPECT_TRUE(slider.dragging);
    EXPECT_NE(screen->options().sound_volume(), volume);
    // Counted before the release, so the zero covers only the time the thumb is held.
    EXPECT_EQ(measured(), 0u);
    release_at(x, y);
    EXPECT_FALSE(slider.dragging);
}

} // namespace

} // namespace options_screen_test
