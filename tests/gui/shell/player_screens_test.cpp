// The player screens over the demo content, with the profile "Ann" present.
#include "gui/shell/player_screens.h"

#include "Core/profiles.h"
#include "Core/session.h"
#include "gui/session_controller.h"
#include "nelvo/brisko/config.h"
#include "nelvo/codepage.h"
#include "support/config_guard.h"
#include "support/game_app_fixture.h"
#include "support/scenario_harness.h"

#include "engine/font/Font.h"
#include "engine/util/Folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace player_screens_test {

namespace {

namespace gui = nelvo::brannoc::gui;
namespace core = nelvo::brannoc::core;

// Fixture that drives the player screens mostly through their handlers. The tests change the
// session's profile list, open a screen from the controller with show(), and read the outcome from
// the screen, the session and the screen stack. Ann is in the list from SetUp() on; a test that
// needs a particular current player sets it before opening the list. Pushes and pops take effect
// over frames, so frame() or until_shown() stands between an action and the check of what is on
// top.
class PlayerScreens : public testing_support::GameAppStart {
protected:
    void SetUp() override
    {
        start_to_main_menu();
        // Kept because choosing a player changes the remembered name in the user configuration.
        user_guard.keep("profiles/@last_logged");
        session().profiles().add_profile(std::make_shared<core::Profile>("Ann"));
    }
    // The result of the cast is dereferenced at once, so this works only while the controller runs
    // a SingleSession.
    core::SingleSession& session() { return *dynamic_cast<core::SingleSession*>(controller().session()); }
    // Being a template, it hands back the concrete screen type, so a test can fetch, push and keep
    // the screen in one expression.
    template <class Screen>
    Screen* show(Screen* screen)
    {
        system()->push_modal_screen(screen);
        until_shown();
        return screen;
    }
    std::vector<std::string> rows(gui::SelectPlayerScreen& screen)
    {
        std::vector<std::string> out;
        for (int i = 0; i < screen.list().count(); ++i)
            out.push_back(nelvo::narrow(screen.list().item_text(i)));
        return out;
    }

    testing_support::ConfigGuard user_guard{nelvo::brisko::user_config()};
};

TEST_F(PlayerScreens, OkIsEnabledOnlyForANewNameAndEnterReportsWhatWasTyped)
{
    gui::NewPlayerScreen* screen = show(controller().new_player_screen(true));
    std::vector<std::string> reported;
    screen->set_on_result([&reported](const std::string& name) { reported.push_back(name); });
    // The comparison with existing names minds the case: "Ann" is taken, while "ann" counts as a
    // new name.
    const struct {
        std::u16string name;
        bool enabled;
    } cases[] = {{u"", false}, {u"Ann", false}, {u"ann", true}, {u"Bob", true}};
    for (const auto& c : cases) {
        screen->name_box().set_text(c.name);
        // The text is set from code, so the test itself calls the handler that brings the OK
        // button up to date.
        screen->on_name_changed();
        EXPECT_EQ(screen->ok_button().is_enabled(), c.enabled) << nelvo::narrow(c.name);
    }
    // Enter reports even the names for which OK is disabled, the empty one and the taken "Ann".
    // Deciding what to do with them is left to the receiver.
    for (const char16_t* name : {u"", u"Ann"}) {
        screen->name_box().set_text(name);
        screen->on_enter();
    }
    screen->on_escape();
    // The last empty string comes from on_escape(): with Cancel available, leaving is reported as
    // an empty name.
    EXPECT_EQ(reported, (std::vector<std::string>{"", "Ann", ""}));
}

// Blanks around a name are not part of it: blanks alone are no name, and a
// name that differs from a player's only by them is that player's.
TEST_F(PlayerScreens, BlanksAroundANameAreNotPartOfIt)
{
    gui::NewPlayerScreen* screen = show(controller().new_player_screen(true));
    std::vector<std::string> reported;
    screen->set_on_result([&reported](const std::string& name) { reported.push_back(name); });
    // Tabs are trimmed like spaces, and only at the ends: the blank inside "Ann Lee" stays.
    const struct {
        std::u16string name;
        bool enabled;
        std::string reported;
    } cases[] = {{u"   ", false, ""},       {u" Ann", false, "Ann"},         {u"Ann\t ", false, "Ann"},
                 {u"  Bob ", true, "Bob"}, {u" Ann Lee ", true, "Ann Lee"}};
    for (const auto& c : cases) {
        screen->name_box().set_text(c.name);
        screen->on_name_changed();
        EXPECT_EQ(screen->ok_button().is_enabled(), c.enabled) << nelvo::narrow(c.name);
        // Emptied in each round, so the comparison also proves that one Enter gives exactly one
        // report. Blanks alone still give a report, an empty one.
        reported.clear();
        screen->on_enter();
        EXPECT_EQ(reported, std::vector<std::string>{c.reported}) << nelvo::narrow(c.name);
    }
}

TEST_F(PlayerScreens, WithoutCancelOneCentredOkAndEscapeReportsNothing)
{
    gui::NewPlayerScreen* screen = controller().new_player_screen(false);
    std::vector<std::string> reported;
    screen->set_on_result([&reported](const std::string& name) { reported.push_back(name); });
    const int width = screen->dimensions().width;
    // Checked before the screen is pushed, so the layout must be ready when the controller returns
    // it. In a screen 400 wide, a button 100 wide belongs at x = 150.
    EXPECT_EQ(screen->ok_button().position().x, (width - screen->ok_button().dimensions().width) / 2);
    EXPECT_FALSE(screen->cancel_button().is_visible());
    show(screen);
    key(0x1B);
    // Unlike the form with Cancel, where Escape reports an empty name, nothing at all arrives
    // here.
    EXPECT_TRUE(reported.empty());
}

TEST_F(PlayerScreens, TheListSelectsTheLastPlayerAndAClickMakesThatPlayerCurrent)
{
    session().profiles().add_profile(std::make_shared<core::Profile>("Bob"));
    // Bob is made current before the screen is opened, because the selection checked below is
    // taken from the session.
    session().set_current_profile(session().profiles().profile_by_name("Bob"));
    gui::SelectPlayerScreen* screen = show(controller().select_player_screen());
    EXPECT_EQ(rows(*screen), (std::vector<std::string>{"Ann", "Bob"}));
    EXPECT_EQ(screen->list().selected(), 1);
    EXPECT_TRUE(session().current_profile() == session().profiles().profile_by_name("Bob"));
    // The button states are read only after another frame has run.
    frame();
    EXPECT_TRUE(screen->ok_button().is_enabled());
    EXPECT_TRUE(screen->remove_button().is_enabled());

    // Choosing a row does the whole job without OK: the screen leaves the top, the player becomes
    // current and the name is remembered as the last one logged in.
    screen->on_select(0);
    frame();
    EXPECT_NE(system()->top_screen(), screen);
    EXPECT_EQ(session().current_profile()->name(), "Ann");
    EXPECT_EQ(session().last_logged_profile(), "Ann");

    // Escape changes nothing.
    screen = show(controller().select_player_screen());
    key(0x1B);
    frame();
    EXPECT_NE(system()->top_screen(), screen);
    EXPECT_EQ(session().current_profile()->name(), "Ann");
}

TEST_F(PlayerScreens, WithMorePlayersThanRowsTheLastPlayersRowIsInView)
{
    // Together with Ann this makes 41 rows, more than the list can show.
    for (int i = 0; i < 40; ++i)
        session().profiles().add_profile(std::make_shared<core::Profile>("P" + std::to_string(i)));
    // Two different players are tried in turn, so the view has to follow the current player each
    // time the screen opens.
    for (const char* last : {"P38", "P3"}) {
        SCOPED_TRACE(last);
        session().set_current_profile(session().profiles().profile_by_name(last));
        gui::SelectPlayerScreen* screen = show(controller().select_player_screen());
        nelvo::brisko::ListBox& list = screen->list();
        // page is the number of rows in view and may be fractional. The two bounds make sure there
        // is a real page and that scrolling is needed.
        ASSERT_GT(list.page, 2.0);
        ASSERT_LT(list.page, 30.0) << "the fixture's list must not show every row";
        // The row is taken from the selection and confirmed by its text, so the test does not
        // depend on how the list orders the names.
        const int row = list.selected();
        ASSERT_EQ(nelvo::narrow(list.item_text(row)), last);
        EXPECT_LE(list.scrollPosition, row);
        // With the line above, this demands that the whole row is visible. For row 38 and a page
        // of 10.5 the scroll position must lie between 28.5 and 38; the small term absorbs
        // rounding.
        EXPECT_LE(row + 1, list.scrollPosition + list.page + 1e-9);
        // The screen is taken down so that the next round, and the wheel test below, open it
        // afresh.
        system()->pop_screen();
        frame();
    }

    // The wheel goes to the widget with the keyboard focus: the list.
    gui::SelectPlayerScreen* screen = show(controller().select_player_screen());
    nelvo::brisko::ListBox& list = screen->list();
    // P3 is still the current player and its row needs no scrolling, which gives the wheel a known
    // start at the top.
    ASSERT_EQ(list.scrollPosition, 0.0);
    ASSERT_NE(list.manager, nullptr);
    // One wheel step of -120 moves the view 5 rows down, and +120 moves it back to 0.
    list.manager->HandleWheel(-120);
    EXPECT_EQ(list.scrollPosition, 5.0);
    list.manager->HandleWheel(120);
    EXPECT_EQ(list.scrollPosition, 0.0);

    // Not while the removal question covers it.
    screen->on_remove();
    until_shown();
    // The event is sent to the list's own manager, yet the position must stay at 0 while the
    // question is on top.
    list.manager->HandleWheel(-120);
    EXPECT_EQ(list.scrollPosition, 0.0);
    // Escape dismisses the question without removing anybody. Once the list is on top again the
    // same wheel step works as before.
    key(0x1B);
    frame();
    frame();
    ASSERT_EQ(system()->top_screen(), screen);
    list.manager->HandleWheel(-120);
    EXPECT_EQ(list.scrollPosition, 5.0);
}

// Writes an autosave of level 1 for the current player; answers its path.
std::string make_autosave(core::SingleSession& session)
{
    // The path belongs to the current player, so the caller must choose the player first.
    const std::string path = session.autosave_path(1);
    // The folders are made first because an output stream does not create missing ones.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary and is closed at the end of the statement, so the file is complete
    // when the path is returned.
    std::ofstream(path) << "save";
    return path;
}

TEST_F(PlayerScreens, RemovingTheCurrentPlayerLeavesNoneAndTheListIsRebuilt)
{
    session().profiles().add_profile(std::make_shared<core::Profile>("Bob"));
    session().set_current_profile(session().profiles().profile_by_name("Bob"));
    // Made while Bob is current, so that there is a second player's save which the removal must
    // leave alone.
    const std::string bobs = make_autosave(session());
    session().set_current_profile(session().profiles().profile_by_name("Ann"));
    const std::string anns = make_autosave(session());
    gui::SelectPlayerScreen* screen = show(controller().select_player_screen());
    // on_remove() is meant to act on the selected row, so the test first makes sure that this is
    // Ann.
    ASSERT_EQ(screen->list().selected(), 0);
    screen->on_remove();
    until_shown();
    key(0x0D);   // the confirmation's OK: popped, then removed
    frame();
    frame();
    EXPECT_EQ(system()->top_screen(), screen);
    EXPECT_EQ(rows(*screen), std::vector<std::string>{"Bob"});
    // Bob is still in the list but is not moved up in her place: the session is left with no
    // current player.
    EXPECT_FALSE(session().has_current_profile());
    // The removed player's level in progress goes with the player.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(anns).parent_path()));
    EXPECT_TRUE(std::filesystem::exists(bobs));
    // Removes the folder make_autosave() created for Bob, which the game had no reason to delete.
    std::filesystem::remove_all(std::filesystem::path(bobs).parent_path());
}

TEST_F(PlayerScreens, ANewPlayerFromTheListClosesBothScreensAndIsCurrent)
{
    gui::SelectPlayerScreen* list = show(controller().select_player_screen());
    list->on_new_player();
    until_shown();
    // The cast checks that the question for a name is what came on top; without it the rest of the
    // test would have nothing to act on.
    auto* ask = dynamic_cast<gui::NewPlayerScreen*>(system()->top_screen());
    ASSERT_NE(ask, nullptr);
    ask->name_box().set_text(u"Bob");
    ask->on_enter();
    frame();
    frame();
    // One Enter has to take down both the question and the list under it.
    EXPECT_EQ(system()->top_screen(), controller().main_menu_slot());
    EXPECT_EQ(session().current_profile()->name(), "Bob");
    // The list is read after it has left the stack: its rows already include Bob.
    EXPECT_EQ(rows(*list), (std::vector<std::string>{"Ann", "Bob"}));
}

// The same screens played through the event pump.
class PlayerScenario : public testing_support::ScenarioHarness {
protected:
    core::SingleSession& session() { return *dynamic_cast<core::SingleSession*>(controller().session()); }
};

TEST_F(PlayerScenario, ANewPlayerTypedIntoAnEmptyListIsSavedAndRemembered)
{
    start_game(false);
    // A first start asks for a player over the menu: that question goes,
    // and the list is opened with no player in it.
    ASSERT_NE(dynamic_cast<gui::NewPlayerScreen*>(system()->top_screen()), nullptr);
    system()->pop_screen();
    settle();
    ASSERT_EQ(session().profiles().size(), 0u);
    // The path is taken while the game is running and used after shut_down().
    const std::string profiles_file = Vivra::AppDataFolder() + "saves/profiles.dat";
    gui::SelectPlayerScreen* list = open(controller().select_player_screen());

    click(list->new_player_button());
    settle();
    ASSERT_NE(dynamic_cast<gui::NewPlayerScreen*>(system()->top_screen()), nullptr);
    type("Ann");
    press_key(platform::VK_RETURN);
    frames(3);
    // Looks through the whole stack, so a list left lying under the menu would be noticed too.
    EXPECT_FALSE(system()->has_screen(list));
    EXPECT_EQ(system()->top_screen(), controller().main_menu_slot());

    shut_down();
    // The file is read into a new list after the shutdown, so the checks see what was written and
    // not what the session held in memory.
    core::ProfilesList saved;
    saved.open(profiles_file);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.profile(0)->name(), "Ann");
    EXPECT_EQ(std::string(user_file.get("profiles/@last_logged", "")), "Ann");
}

TEST_F(PlayerScenario, TypingStopsAtTheRenderedWidthOfTheName)
{
    // Set before the game starts, so the limit is in place when the screen is made.
    app_config.set("new_player_screen/@name_max_width", 100);
    start_game();
    // Wide and narrow letters: far more of the narrow fit in 100 pixels.
    std::vector<std::size_t> kept;
    for (const char* letter : {"W", "i"}) {
        SCOPED_TRACE(letter);
        gui::NewPlayerScreen* ask = open(controller().new_player_screen(true));
        Vivra::Font* font = ask->name_box().font;
        ASSERT_NE(font, nullptr);
        std::string typed;
        // Sixty letters have to be more than fit; otherwise the check that one more letter is too
        // wide would fail.
        for (int i = 0; i < 60; ++i)
            typed += letter;
        type(typed);
        const std::u16string& text = ask->name_box().text();
        EXPECT_LE(font->MeasureText(text), 100);
        // The two measurements pin the limit exactly: the text kept fits and one more letter would
        // not. With letters 12 pixels wide, 8 stay at 96 pixels and a ninth would make 108.
        EXPECT_GT(font->MeasureText(text + nelvo::widen(letter)), 100);
        EXPECT_EQ(text, std::u16string(text.size(), char16_t(letter[0])));
        // Kept for the last check: with a limit in pixels, fewer wide letters than narrow ones
        // must remain.
        kept.push_back(text.size());
        system()->pop_screen();
        settle();
    }
    EXPECT_LT(kept[0], kept[1]);
}

TEST_F(PlayerScenario, OkFollowsTheNameWhenDeleteChangesIt)
{
    start_game([this] { session().profiles().add_profile(std::make_shared<core::Profile>("Ann")); });
    gui::NewPlayerScreen* ask = open(controller().new_player_screen(true));
    type("Annx");
    EXPECT_TRUE(ask->ok_button().is_enabled());
    // Delete reaches the box as a key, not as a typed character.
    press_key(platform::VK_LEFT);
    press_key(platform::VK_DELETE);
    // The text is asserted before the button, so a failure tells an edit that went wrong from a
    // button that did not follow it.
    ASSERT_EQ(ask->name_box().text(), u"Ann");
    EXPECT_FALSE(ask->ok_button().is_enabled()) << "a name another player has";
    // From the start of the box, three Deletes remove the three letters of "Ann".
    press_key(platform::VK_HOME);
    for (int i = 0; i < 3; ++i)
        press_key(platform::VK_DELETE);
    ASSERT_EQ(ask->name_box().text(), u"");
    EXPECT_FALSE(ask->ok_button().is_enabled()) << "no name";
}

TEST_F(PlayerScenario, AClickOnARowMakesThatPlayerCurrentAndSavesTheProfiles)
{
    // Ann has never played: choosing her makes her progress, which is
    // written at once.
    start_game([this] {
        // Ann is added as a bare profile, which is what lets the last check show that her progress
        // was made by the click.
        session().profiles().add_profile(std::make_shared<core::Profile>("Ann"));
        add_player("Bob");
    });
    const std::string profiles_file = Vivra::AppDataFolder() + "saves/profiles.dat";
    testing_support::ConfigGuard user_guard{nelvo::brisko::user_config()};
    user_guard.keep("profiles/@last_logged");
    gui::SelectPlayerScreen* screen = open(controller().select_player_screen());
    // With the file gone, anything read from it below must have been written after this point, by
    // the choice of the player.
    std::filesystem::remove(profiles_file);

    // The middle of the first row.
    nelvo::brisko::ListBox& list = screen->list();
    const Vivra::WidgetPoint origin = list.GetScreenOrigin();
    const int row = list.RowHeight();
    ASSERT_GT(row, 0);
    move_to(origin.x + list.width / 2, origin.y + row / 2 + 4);
    // Confirms through the hover that the point really lies on the first row before the click
    // relies on it.
    ASSERT_EQ(list.hoveredLine, 0);
    click_at(origin.x + list.width / 2, origin.y + row / 2 + 4);
    settle();
    EXPECT_FALSE(system()->has_screen(screen));
    EXPECT_EQ(session().current_profile()->name(), "Ann");
    EXPECT_EQ(session().last_logged_profile(), "Ann");
    core::ProfilesList saved;
    saved.open(profiles_file);
    ASSERT_EQ(saved.size(), 2u);
    // Read back from the file, so Ann's new progress is shown to be saved and not merely present
    // in the session.
    EXPECT_NE(saved.profile_by_name("Ann")->campaign_player(), nullptr);
}

} // namespace

} // namespace player_screens_test
