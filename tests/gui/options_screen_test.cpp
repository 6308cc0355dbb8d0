// The options dialog over the demo content: the boxes and sliders show the
// live options, each change is applied and stored at once, OK and Escape
// only report, and Credits opens over it.
#include "gui/options_screen.h"

#include "gui/credits_screen.h"
#include "gui/session_controller.h"
#include "nelvo/brisko/config.h"
#include "support/config_guard.h"
#include "support/game_app_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace gui = nelvo::brannoc::gui;

// The tests share one pattern: start to the main menu, name to user_guard the keys about to
// change, then open the dialog and drive it. The guard comes before the change because the dialog
// writes to the user configuration at once.
class OptionsScreenTest : public testing_support::GameAppStart {
protected:
    // Registers the reporter before the push, so that no button report is missed. Call it after
    // start_to_main_menu().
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
    // Set before the start, so the verdict is already in place while the application comes up.
    app->acceleration_verdict = "No 3D device.";
    start_to_main_menu();
    user_guard.set("screen/@acceleration_3d", true);
    gui::OptionsScreen* screen = controller().options_screen();
    // Both the stored and the live option now ask for acceleration, so an unchecked box can only
    // come from the verdict. This must precede the push, which is why show() is not used here.
    screen->options().set_acceleration(true);
    system()->push_modal_screen(screen);
    until_shown();
    EXPECT_FALSE(screen->acceleration_box().is_checked());
    EXPECT_FALSE(screen->acceleration_box().is_enabled());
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

    const bool full = screen->options().full_screen();
    const int switches = app->display_mode_changes;
    screen->full_screen_box().set_checked(!full);
    EXPECT_EQ(app->display_mode_changes, switches + 1);
    // The old value is the fallback, so a key that was never stored fails the check.
    EXPECT_EQ(user().get("screen/@full_screen", full), !full);

    const bool cursors = screen->options().custom_cursors();
    screen->custom_cursors_box().set_checked(!cursors);
    // Still one switch in all: the cursor box must not touch the display mode.
    EXPECT_EQ(app->display_mode_changes, switches + 1);
    EXPECT_EQ(user().get("screen/@custom_cursors", cursors), !cursors);

    // The dialog counts in percent and stores 20 as it is, while the application gets 20 / 100 =
    // 0.20.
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
    // Escape reported 1 and OK 0. A report from Enter would make a third entry between them.
    EXPECT_EQ(reports, (std::vector<int>{1, 0}));
    frame();
    EXPECT_EQ(system()->top_screen(), screen);
    // The 35 outlives Escape, so leaving that way rolls nothing back.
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

} // namespace
