// The playback dialogs on screen: the marker list and the jump-to-time edit as
// modal engine dialogs, answered by scripted input while the loop runs.
#include "engine/app/DemoDialogs.h"
#include "engine/widgets/Dialog.h"
#include "engine/widgets/DialogButton.h"
#include "engine/widgets/EditWidget.h"
#include "engine/widgets/ListWidget.h"
#include "support/env_guard.h"
#include "support/font_folder.h"
#include "support/scripted_loop_app.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace demo_dialog_widgets_test {

namespace {

using testing_support::EnvGuard;
using testing_support::ScriptedLoopApp;
using testing_support::TempDir;
using testing_support::Trace;
using Vivra::WidgetDemoDialogs;

// Installs the on-screen presenter for one application.
class OnScreenDialogs {
public:
    explicit OnScreenDialogs(Vivra::VivraAppBase* app)
        : m_presenter(app), m_previous(Vivra::SetDemoDialogPresenter(&m_presenter))
    {
    }
    ~OnScreenDialogs() { Vivra::SetDemoDialogPresenter(m_previous); }

private:
    WidgetDemoDialogs m_presenter;
    Vivra::DemoDialogPresenter* m_previous;
};

// A played demo of 100000 updates (10 ms each), with developer keys on.
struct Playback {
    testing_support::ScopedDejaVuFonts fonts;   // the fallback fonts
    TempDir config;
    EnvGuard env;
    Trace trace;
    ScriptedLoopApp app{trace};
    OnScreenDialogs dialogs{&app};

    explicit Playback(int32_t totalUpdates = 100000)
    {
        env.set("XDG_CONFIG_HOME", config.path());
        app.registryKey = "VivraTests\\" + app.productName;
        app.playingDemo = true;
        app.developerKeysOn = true;
        app.demoTotalUpdates = totalUpdates;
    }

    Vivra::Dialog* Shown()
    {
        Vivra::Dialog* dialog = app.FindDialog(WidgetDemoDialogs::kDialogId);
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_TRUE(app.demoDialogOpen);
            EXPECT_EQ(app.widgetManager->baseModal, dialog);
        }
        return dialog;
    }
    template <typename Content> Content* ContentOf(Vivra::Dialog* dialog)
    {
        if (!dialog || dialog->children.empty())
            return nullptr;
        return dynamic_cast<Content*>(dialog->children.front());
    }
    // Ends with the dialog gone and the run free again.
    void ExpectClosed()
    {
        app.DeleteDeferredWidgets();
        EXPECT_EQ(app.FindDialog(WidgetDemoDialogs::kDialogId), nullptr);
        EXPECT_FALSE(app.demoDialogOpen);
        EXPECT_TRUE(app.widgetManager->children.empty());
        EXPECT_EQ(app.widgetManager->baseModal, nullptr);
    }
};

TEST(DemoDialogWidgets, MarkerListChoosesTheDoubleClickedMarker)
{
    Playback play(400000);
    play.app.demoMarkers = {{"start", 10}, {"cave", 1000}, {"boss", 36000}};
    play.app.updateCount = 500;
    std::vector<std::u16string> shown;
    play.app.script.push_back([&] {
        Vivra::Dialog* dialog = play.Shown();
        auto* list = play.ContentOf<Vivra::ListWidget>(dialog);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(dialog->header, u"Marker List");
        shown = list->lines;
        ASSERT_GT(list->RowHeight(), 0);
        // The middle of the second line, a double click.
        const Vivra::WidgetPoint origin = list->GetScreenOrigin();
        const int32_t x = origin.x + 20;
        const int32_t y = origin.y + 4 + list->RowHeight() * 3 / 2;
        play.app.ClickAt(x, y, 1);
        play.app.ClickAt(x, y, 2);
    });
    play.app.OnPlaybackChar('L');
    // (400000 − 1000) × 10 ms = 3990 s; (400000 − 36000) × 10 ms = 3640 s.
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"cave (01:06:30)", u"boss (01:00:40)"}));
    EXPECT_EQ(play.app.fastForwardTarget, 36000);
    // The second press answers: its release is never needed.
    EXPECT_EQ(play.app.steps, 6);
    play.app.script.clear();
    play.ExpectClosed();

    // Closed with its button, nothing is chosen.
    play.app.fastForwardTarget = 0;
    play.app.script.push_back([&] { play.app.Click(play.Shown()->firstButton); });
    play.app.OnPlaybackChar('l');
    EXPECT_EQ(play.app.fastForwardTarget, 0);
    play.ExpectClosed();
}

TEST(DemoDialogWidgets, JumpToTimeEditsTheStoredText)
{
    Playback play;
    auto showsAllSelected = [&](const std::u16string& text) {
        Vivra::Dialog* dialog = play.Shown();
        auto* edit = play.ContentOf<Vivra::EditWidget>(dialog);
        if (!edit) {
            ADD_FAILURE() << "no edit";
            return;
        }
        EXPECT_EQ(dialog->header, u"Jump To Time");
        EXPECT_EQ(edit->text, text);
        EXPECT_EQ(edit->anchor, 0);
        EXPECT_EQ(edit->cursor, int32_t(text.size()));
        EXPECT_EQ(play.app.widgetManager->focus, edit);
    };

    // Typed into the empty edit and taken with Enter.
    play.app.script.push_back([&] {
        showsAllSelected(u"");
        for (char16_t c : std::u16string(u"1:30"))
            play.app.widgetManager->HandleChar(c);
        play.app.widgetManager->HandleKeyDown(13);
        play.app.widgetManager->HandleKeyUp(13);
    });
    play.app.OnPlaybackChar('J');
    // 90 s left: 100000 − 91 × 1000 / 10.
    EXPECT_EQ(play.app.fastForwardTarget, 100000 - 9100);
    play.ExpectClosed();

    // The stored text comes back selected; typing replaces it; OK takes it.
    play.app.script.push_back([&] {
        showsAllSelected(u"1:30");
        for (char16_t c : std::u16string(u"2:00"))
            play.app.widgetManager->HandleChar(c);
        play.app.Click(play.Shown()->firstButton);
    });
    play.app.OnPlaybackChar('j');
    EXPECT_EQ(play.app.fastForwardTarget, 100000 - 12100);
    play.ExpectClosed();

    // CANCEL leaves the target and the stored text alone.
    play.app.fastForwardTarget = 0;
    play.app.script.push_back([&] {
        showsAllSelected(u"2:00");
        play.app.widgetManager->HandleChar(u'9');
        play.app.Click(play.Shown()->secondButton);
    });
    play.app.OnPlaybackChar('J');
    EXPECT_EQ(play.app.fastForwardTarget, 0);
    play.ExpectClosed();
    play.app.script.push_back([&] { showsAllSelected(u"2:00"); });
    play.app.OnPlaybackChar('J');   // the loop ends: cancelled
    play.ExpectClosed();
}

TEST(DemoDialogWidgets, TheRunHoldsStillWhileADialogWaits)
{
    Trace trace;
    testing_support::TestApp app(trace);
    app.playingDemo = true;
    platform::MSG key{};
    key.message = platform::WM_KEYDOWN;
    key.wParam = 0x41;
    // Live input is dropped during playback...
    app.inputQueue.push_back(key);
    app.ProcessQueuedMessages(false);
    EXPECT_TRUE(app.manager->calls.empty());
    // ...and reaches the widgets while a playback dialog waits.
    app.demoDialogOpen = true;
    app.inputQueue.push_back(key);
    app.ProcessQueuedMessages(false);
    EXPECT_EQ(app.manager->calls, std::vector<std::string>{"HandleKeyDown 0x41"});

    // The pacing draws and runs no update.
    const int32_t before = app.updateCount;
    app.manager->letters.clear();
    app.PaceFrame(true);
    EXPECT_EQ(app.updateCount, before);
    EXPECT_EQ(app.manager->letters, "D");
}

} // namespace

} // namespace demo_dialog_widgets_test
