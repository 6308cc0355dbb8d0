#pragma once
// Scenarios played as a user plays them: the game started over a copy of the
// demo content under the dummy video driver (GameAppStart), a chosen screen
// pushed, and the input sent as SDL events through the platform's event pump,
// so that it goes the whole way: the pump's translation, the application's
// message queue, the widget tree and the screen stack. Points are in design
// coordinates (the skin's); each input step runs one frame of the fake
// clock afterwards.
//
//     class NewPlayerScenario : public testing_support::ScenarioHarness {};
//     TEST_F(NewPlayerScenario, TypingANameMakesAPlayer)
//     {
//         start_game(false);
//         auto* ask = open(controller().new_player_screen(true));
//         type("Ann");
//         press_key(platform::VK_RETURN);
//         ...
//         shut_down();
//     }
#include "support/game_app_fixture.h"

#include "nelvo/brisko/basic_screen.h"
#include "nelvo/brisko/control.h"
#include "nelvo/brisko/config.h"
#include "platform/event_injection.h"

#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace testing_support {

class ScenarioHarness : public GameAppStart {
protected:
    // The display runs without 3D, as on a machine that has none: the
    // screens' push transitions then end at once, and a scenario spends its
    // frames on the user's input rather than on waves.
    ScenarioHarness() { app->acceleration_verdict = "No 3D device in the scenarios."; }

    // Initialises the game and runs it, the logos skipped, until the main
    // menu is on the stack and nothing is moving; with_player makes "Ann"
    // current first, so that the menu asks for no player.
    void start_game(bool with_player = true)
    {
        start_game([this, with_player] {
            if (with_player)
                add_player();
        });
    }
    // The same, with before run once the game is initialised and before the
    // menu's first activation (to add players, say).
    void start_game(const std::function<void()>& before)
    {
        app->Initialize();
        before();
        app_config.set("debug/@skip_logo", true, nelvo::brannoc::gui::g_skip_logo);
        for (int i = 0; i < 60; ++i) {
            frame();
            const auto& slot = controller().main_menu_slot();
            if (slot && system()->has_screen(slot) && system()->actions_empty())
                break;
        }
        ASSERT_TRUE(controller().main_menu_slot() && system()->has_screen(controller().main_menu_slot()))
            << "the main menu never came";
        settle();
    }

    // Pushes the screen (modally unless asked otherwise) and runs until its
    // transition has ended.
    template <class Screen>
    Screen* open(Screen* screen, bool modal = true)
    {
        if (modal)
            system()->push_modal_screen(screen);
        else
            system()->push_screen(screen);
        settle();
        return screen;
    }

    // A few frames, then drawn ones until the top screen stands still.
    void settle()
    {
        frames(2);
        until_shown();
    }
    // Frames without drawing (a transition moves on only once drawn: settle
    // draws).
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }
    nelvo::brisko::BasicScreen* top() const { return dynamic_cast<nelvo::brisko::BasicScreen*>(system()->top_screen()); }

    // The control below the screen whose skin name ends with suffix (for
    // screens that keep their buttons to themselves), or null.
    static nelvo::brisko::Control* find_control(nelvo::brisko::BasicScreen& screen, const std::string& suffix)
    {
        return find_below(screen.control()->widget(), suffix);
    }

    // Pointer input: a move onto the point, then a press and a release there.
    void click_at(int x, int y)
    {
        move_to(x, y);
        press_at(x, y);
        release_at(x, y);
    }
    void click(Vivra::Widget& widget)
    {
        const Vivra::WidgetPoint origin = widget.GetScreenOrigin();
        click_at(origin.x + widget.width / 2, origin.y + widget.height / 2);
    }
    void click(const nelvo::brisko::Control& control) { click(*control.widget()); }
    void move_to(int x, int y) { pointer(x, y, [&](int cx, int cy) { return platform::InjectPointerMove(window(), cx, cy); }); }
    void press_at(int x, int y)
    {
        pointer(x, y, [&](int cx, int cy) { return platform::InjectPointerButton(window(), 1, true, cx, cy); });
    }
    void release_at(int x, int y)
    {
        pointer(x, y, [&](int cx, int cy) { return platform::InjectPointerButton(window(), 1, false, cx, cy); });
    }

    // Keyboard input: a key pressed and released; text as the input method
    // delivers it (UTF-8).
    void press_key(platform::UINT virtual_key)
    {
        ASSERT_TRUE(platform::InjectKey(window(), virtual_key, true)) << virtual_key;
        ASSERT_TRUE(platform::InjectKey(window(), virtual_key, false)) << virtual_key;
        frames(1);
    }
    void type(const std::string& utf8)
    {
        ASSERT_TRUE(platform::InjectText(window(), utf8)) << utf8;
        frames(1);
    }

    // Ends the game as the program's end does (the application and its
    // session go, the user configuration is written), and reads what it
    // left: the user configuration's file into user_file.
    void shut_down()
    {
        const std::string user_path = app->user_config_path();
        nelvo::brisko::stop_all_sounds();
        app.reset();
        ASSERT_TRUE(user_file.load(user_path)) << user_path;
    }

    nelvo::brisko::Config user_file;

private:
    static nelvo::brisko::Control* find_below(Vivra::Widget* widget, const std::string& suffix)
    {
        for (Vivra::Widget* child : widget->children) {
            nelvo::brisko::Control* control = nelvo::brisko::Control::from_widget(child);
            if (control) {
                const std::string& name = control->name();
                if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                    return control;
            }
            if (nelvo::brisko::Control* found = find_below(child, suffix))
                return found;
        }
        return nullptr;
    }
    platform::HWND window() const { return app->mainWindow; }

    // Sends the pointer event at the window point that the widget manager
    // maps onto the design point.
    template <class Send>
    void pointer(int x, int y, Send send)
    {
        int cx = 0;
        int cy = 0;
        ASSERT_TRUE(window_point(x, y, &cx, &cy)) << "no window point maps to (" << x << ", " << y << ")";
        ASSERT_TRUE(send(cx, cy));
        frames(1);
    }
    bool window_point(int x, int y, int* cx, int* cy) const
    {
        Vivra::WidgetManager& manager = *app->widgetManager;
        const Vivra::IntRect& logical = manager.logicalRect;
        const Vivra::IntRect& source = manager.sourceRect;
        if (logical.width <= 0 || logical.height <= 0)
            return false;
        // The inverse of the manager's scaling, then the neighbours its
        // rounding may need.
        const int gx = source.x + (x - logical.x) * source.width / logical.width;
        const int gy = source.y + (y - logical.y) * source.height / logical.height;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                int mx = gx + dx;
                int my = gy + dy;
                manager.MapPointerToLogical(mx, my);
                if (mx == x && my == y) {
                    *cx = gx + dx;
                    *cy = gy + dy;
                    return true;
                }
            }
        return false;
    }
};

} // namespace testing_support
