// End to end: a click pushed into SDL's queue goes through the application's
// pump and dispatch to a widget in the application's widget manager.
#include "engine/widgets/WidgetManager.h"
#include "platform/window.h"
#include "support/recording_widget.h"
#include "support/test_app.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace widget_click_test {

namespace {

using testing_support::RecordingWidget;

class ClickApp : public testing_support::TestApp {
public:
    explicit ClickApp(testing_support::Trace& trace) : TestApp(trace), m_trace(trace) {}

    void CreateMainWindow() override
    {
        // A fake display is put in place first, so the base class, named outright to bypass any
        // override in TestApp, finds one already there.
        if (!display)
            display = new testing_support::FakeDisplay(this, m_trace);
        VivraAppBase::CreateMainWindow();
    }
    void Drain()
    {
        // The pump fills the application's queue from SDL's, then that queue is dispatched; in the
        // other order the clicks would still be waiting.
        PumpWindowMessages();
        ProcessQueuedMessages(false);
    }

private:
    testing_support::Trace& m_trace;
};

void Push(const ClickApp& app, Uint32 type, int x, int y)
{
    SDL_Event e{};
    e.type = type;
    e.button.windowID = platform::SdlWindowId(app.mainWindow);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    // In a helper function a failed ASSERT returns from Push alone; the test itself goes on.
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

TEST(WidgetClick, PushedSdlClickReachesTheWidgetAtLocalCoordinates)
{
    platform::ResetWindowsForTesting();
    {
        // The inner scope destroys the application before the windows are reset again.
        testing_support::Trace trace;
        ClickApp app(trace);
        app.Initialize();
        ASSERT_NE(app.mainWindow, nullptr);
        RecordingWidget::Log log;
        RecordingWidget target("w", log, Vivra::IntRect(5, 6, 30, 30));
        // The recording manager passes pointer input on to the real routing.
        app.widgetManager->WidgetManager::AttachChild(&target);
        Push(app, SDL_MOUSEBUTTONDOWN, 10, 20);
        Push(app, SDL_MOUSEBUTTONUP, 10, 20);
        app.Drain();
        // Enter and move lines are left out. The target sits at (5, 6), so the click at (10, 20)
        // arrives as 10 − 5 = 5 and 20 − 6 = 14.
        std::vector<std::string> presses;
        for (const std::string& line : log)
            if (line.find("Press") != std::string::npos || line.find("Release") != std::string::npos)
                presses.push_back(line);
        EXPECT_EQ(presses, (std::vector<std::string>{"w OnPointerPress 5,14,1", "w OnPointerRelease 5,14,1"}));
        // The target is destroyed before the application, so it must leave the manager first.
        app.widgetManager->WidgetManager::DetachChild(&target);
    }
    platform::ResetWindowsForTesting();
}

} // namespace

} // namespace widget_click_test
