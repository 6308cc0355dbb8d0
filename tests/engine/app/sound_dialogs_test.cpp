// The application's sound front, dialog table, message boxes, screen-saver
// error log and browser launch.
#include "engine/util/Folders.h"
#include "engine/widgets/Dialog.h"
#include "platform/browser.h"
#include "platform/message_box.h"
#include "platform/time.h"
#include "platform/window.h"
#include "support/env_guard.h"
#include "support/files.h"
#include "support/font_folder.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace sound_dialogs_test {

using testing_support::FakeDialog;
using testing_support::TestApp;
using testing_support::Trace;
using Strings = std::vector<std::string>;

namespace {

// Logs the application's callbacks in call order. The button, modal and popup overrides only
// record, while the browser and window ones also run the base version, so its own handling still
// takes place.
class RecordingApp : public TestApp {
public:
    explicit RecordingApp(Trace& trace) : TestApp(trace), m_outer(trace) {}

    void OnButtonPressed(int32_t id) override { events.push_back("OnButtonPressed " + std::to_string(id)); }
    void OnButtonReleased(int32_t id) override { events.push_back("OnButtonReleased " + std::to_string(id)); }
    void OnModalDialogOpened() override { events.push_back("OnModalDialogOpened"); }
    void OnModalDialogClosed() override { events.push_back("OnModalDialogClosed"); }
    void EnterPopup() override { events.push_back("EnterPopup"); }
    void LeavePopup() override { events.push_back("LeavePopup"); }
    void OnBrowserLaunched(const std::string& url) override
    {
        // The tick count comes from the platform clock, so under a FakeClock the recorded time is
        // exact and can be compared as text.
        events.push_back("OnBrowserLaunched " + url + " at " + std::to_string(platform::GetTickCount()));
        VivraAppBase::OnBrowserLaunched(url);
    }
    void OnBrowserLaunchFailed(const std::string& url) override
    {
        events.push_back("OnBrowserLaunchFailed " + url + " at " + std::to_string(platform::GetTickCount()));
        VivraAppBase::OnBrowserLaunchFailed(url);
    }
    void CreateMainWindow() override
    {
        if (!display)
            display = fakeDisplay = new testing_support::FakeDisplay(this, m_outer);
        VivraAppBase::CreateMainWindow();
    }

    using VivraAppBase::DeleteDeferredWidgets;

    Strings TakeEvents()
    {
        Strings taken;
        taken.swap(events);
        return taken;
    }

    Strings events;

private:
    Trace& m_outer;
};

// Every message box recorded and answered; the normal boxes come back after.
class BoxSink {
public:
    BoxSink()
    {
        // The callback holds this, so the destructor must put the previous sink back before the
        // object goes away.
        m_previous = platform::SetMessageBoxSink([this](const platform::MessageBoxRequest& request) {
            boxes.push_back(request);
            return answer;
        });
    }
    ~BoxSink() { platform::SetMessageBoxSink(m_previous); }

    std::vector<platform::MessageBoxRequest> boxes;
    int answer = platform::IDYES;

private:
    platform::MessageBoxSink m_previous;
};

// The writable folder pointed at a fresh folder for one test.
class ScopedWritableFolder {
public:
    // m_dir is declared first and so exists before this body runs; the destructor puts the old
    // folder back before m_dir goes.
    ScopedWritableFolder() : m_previous(Vivra::WritableFolder()) { Vivra::SetWritableFolder(m_dir.path()); }
    ~ScopedWritableFolder() { Vivra::SetWritableFolder(m_previous); }
    std::string operator/(const std::string& name) const { return m_dir / name; }

private:
    testing_support::TempDir m_dir;
    std::string m_previous;
};

} // namespace

// "<text> HH:MM:SS <ticks>\n", one line.
bool IsErrorLogLine(const std::string& line, const std::string& text)
{
    // The prefix ends in a space and the line in a newline, so past this check the line has at
    // least text.size() + 2 characters and the subtraction below cannot wrap.
    if (line.rfind(text + " ", 0) != 0 || line.empty() || line.back() != '\n')
        return false;
    // Cuts off the text, its space and the newline: for "disk 12:34:56 789\n" and "disk" that is
    // 12 characters from index 5, "12:34:56 789".
    const std::string rest = line.substr(text.size() + 1, line.size() - text.size() - 2);
    // Ten is the least that fits: eight for the clock, a space and one tick digit. The size is
    // tested first, which keeps the indexes below in range.
    if (rest.size() < 10 || rest[2] != ':' || rest[5] != ':' || rest[8] != ' ')
        return false;
    for (size_t i : {0, 1, 3, 4, 6, 7})
        if (!std::isdigit(static_cast<unsigned char>(rest[i])))
            return false;
    return rest.find_first_not_of("0123456789", 9) == std::string::npos;
}

// Mutes are counted: after two mutes and one unmute the count is 1 and the application is still
// muted. Volumes set meanwhile are stored, and the unmute that reaches 0 sends them on, music
// first.
TEST(AppSound, CountedMuteAndVolumesReachTheBackEnds)
{
    Trace trace;
    {
        TestApp app(trace);
        auto* sound = app.AddSoundManager();
        app.musicInterface = app.music = new testing_support::FakeMusic(trace);

        app.Mute(true);
        app.Mute(true);
        app.Unmute(true);
        EXPECT_TRUE(app.IsMuted());
        app.SetMusicVolume(0.5);
        app.SetSoundVolume(0.25);
        EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.5);
        trace.clear();
        app.Unmute(true);
        EXPECT_FALSE(app.IsMuted());
        EXPECT_EQ(trace.events(), (Strings{"SetMusicVolume 0.50", "SetEffectsVolume 0.25"}));

        // At a count of 0 nothing drops below it.
        app.Unmute(true);
        EXPECT_EQ(app.muteCount, 0);
        EXPECT_EQ(app.automaticMuteCount, 0);

        // A manual mute is not an automatic one.
        app.Mute(false);
        EXPECT_EQ(app.automaticMuteCount, 0);
        app.Unmute(false);

        trace.clear();
        // The ids the fake can give an instance for. Asking for 8 still reaches SpawnInstance, but
        // no Start follows.
        sound->loaded = {7};
        app.PlaySound(7);
        app.PlaySoundPanned(7, -300);
        app.PlaySound(8);   // not loaded: nothing plays
        EXPECT_EQ(trace.events(), (Strings{"SpawnInstance 7", "sound 7 Start loop=0 release=1", "SpawnInstance 7",
                                           "sound 7 SetBaseBalance -300", "sound 7 Start loop=0 release=1",
                                           "SpawnInstance 8"}));

        trace.clear();
        EXPECT_DOUBLE_EQ(app.GetSystemVolume(), 0.5);
        // Replaces the sound volume of 0.25 as well, yet reaches the back end as a mixer call and
        // not as SetEffectsVolume.
        app.SetSystemVolume(0.4);
        EXPECT_DOUBLE_EQ(app.GetSoundVolume(), 0.4);
        EXPECT_EQ(trace.events(), Strings{"SetMixerVolume 0.40"});
    }

    // Without a sound manager or a music back end the sound calls do nothing
    // and the music volume is only stored.
    TestApp bare(trace);
    bare.PlaySound(1);
    bare.PlaySoundPanned(1, 5);
    bare.SetMusicVolume(0.3);
    EXPECT_DOUBLE_EQ(bare.GetMusicVolume(), 0.3);
}

TEST(AppDialogs, LayoutTableAndButtonIds)
{
    Trace trace;
    RecordingApp app(trace);
    app.width = 800;
    app.height = 600;

    auto* dialog = new FakeDialog(trace, 7, true);
    app.RegisterDialog(dialog);
    // The dialog came without a size, so it gets half the application's width, 800 / 2 = 400, and
    // is centred across it: (800 - 400) / 2 = 200.
    EXPECT_EQ(dialog->x, 200);
    EXPECT_EQ(dialog->y, 120);
    EXPECT_EQ(dialog->width, 400);
    EXPECT_EQ(dialog->height, 100);
    EXPECT_EQ(app.FindDialog(7), dialog);
    EXPECT_EQ(app.DialogCount(), 1);
    EXPECT_EQ(app.manager->calls, (Strings{"AttachChild dialog 7", "AddBaseModal dialog 7"}));
    EXPECT_EQ(app.TakeEvents(), Strings{"OnModalDialogOpened"});

    // A dialog with a size keeps it.
    auto* sized = new FakeDialog(trace, 8, false);
    sized->SetBounds(1, 2, 30, 40);
    app.RegisterDialog(sized);
    EXPECT_EQ(sized->x, 1);
    EXPECT_EQ(sized->width, 30);

    // Buttons 1000 and 1001 are reported as 2000 and 3000 plus the dialog id, so 1001 on dialog 7
    // gives 3007, while 1002 reports nothing. No dialog 5 is registered: the id passed in is
    // enough.
    app.OnDialogButtonPressed(7, 1001);
    app.OnDialogButtonPressed(7, 1000);
    app.OnDialogButtonReleased(5, 1000);
    app.OnDialogButtonReleased(5, 1001);
    app.OnDialogButtonPressed(7, 1002);
    EXPECT_EQ(app.TakeEvents(), (Strings{"OnButtonPressed 3007", "OnButtonPressed 2007", "OnButtonReleased 2005",
                                         "OnButtonReleased 3005"}));

    app.manager->calls.clear();
    EXPECT_FALSE(app.CloseDialog(99));
    // Closing takes the dialog out of the table and the widget manager but only queues its
    // deletion. The pointer stays valid until DeleteDeferredWidgets, which is why the result can
    // still be read.
    EXPECT_TRUE(app.CloseDialog(dialog));
    // Unanswered, it keeps its "no answer" result.
    EXPECT_EQ(dialog->Result(), Vivra::Dialog::kNoAnswer);
    EXPECT_EQ(app.FindDialog(7), nullptr);
    EXPECT_EQ(app.manager->calls, (Strings{"DetachChild dialog 7", "RemoveBaseModal dialog 7"}));
    EXPECT_EQ(app.TakeEvents(), Strings{"OnModalDialogClosed"});
    EXPECT_EQ(app.DeferredDeletionCount(), 1u);
    app.DeleteDeferredWidgets();
    EXPECT_EQ(trace.events().back(), "~Dialog 7");

    // Closed without removal or deletion: only out of the table.
    app.manager->calls.clear();
    // The two false arguments skip the manager and the deletion queue, so the caller keeps
    // ownership and has to delete the dialog itself.
    EXPECT_TRUE(app.CloseDialog(8, false, false));
    EXPECT_TRUE(app.manager->calls.empty());
    EXPECT_EQ(app.DeferredDeletionCount(), 0u);
    delete sized;
}

TEST(AppDialogs, ReRegisteringClosesTheOldDialogButNeverTheSameOne)
{
    Trace trace;
    {
        RecordingApp app(trace);
        auto* first = new FakeDialog(trace, 5, false);
        auto* second = new FakeDialog(trace, 5, false);
        app.RegisterDialog(first);
        // The id is taken, so the first dialog is closed without an answer and queued for
        // deletion; the table holds one entry per id.
        app.RegisterDialog(second);
        EXPECT_EQ(app.FindDialog(5), second);
        EXPECT_EQ(app.DialogCount(), 1);
        EXPECT_EQ(first->Result(), Vivra::Dialog::kNoAnswer);
        app.DeleteDeferredWidgets();
        EXPECT_EQ(trace.events().back(), "~Dialog 5");

        // The same object under its own id again: alive and registered, once.
        trace.clear();
        // Closing the old entry here would queue the very dialog being registered; the next
        // deletion pass would free it while the table still pointed at it.
        app.RegisterDialog(5, second);
        EXPECT_EQ(app.DeferredDeletionCount(), 0u);
        app.DeleteDeferredWidgets();
        EXPECT_TRUE(trace.events().empty());
        EXPECT_EQ(app.FindDialog(5), second);
        EXPECT_EQ(app.dialogList.size(), 1u);
        second->SetResult(1);   // still usable
    }
    // The application deleted the one dialog it still held, exactly once.
    const Strings events = trace.events();
    // The first dialog's deletion was wiped by trace.clear(), so the one left belongs to second.
    EXPECT_EQ(std::count(events.begin(), events.end(), "~Dialog 5"), 1);
}

TEST(AppDialogs, OpenDialogMakesAnEngineDialogWithTheApplicationAsListener)
{
    testing_support::ScopedDejaVuFonts fonts;   // the dialog's fallback fonts
    Trace trace;
    RecordingApp app(trace);
    app.width = 640;
    app.height = 480;
    Vivra::Dialog* dialog = app.OpenDialog(3, false, u"Head", u"Body", u"Foot", 1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->listener, &app);
    EXPECT_EQ(dialog->body, u"Body");
    EXPECT_EQ(dialog->buttonMode, 1);
    EXPECT_EQ(dialog->width, 320);
    // The first dialog is still waiting in the deletion queue, so its memory cannot have been
    // reused and unequal pointers do mean a new object.
    Vivra::Dialog* again = app.OpenDialog(3, false, u"H", u"B", u"F", 0);
    EXPECT_NE(again, dialog);
    EXPECT_EQ(app.DialogCount(), 1);
    EXPECT_EQ(app.DeferredDeletionCount(), 1u);
}

TEST(AppMessages, BoxesGoThroughThePlatformOwnedByTheMainWindow)
{
    platform::ResetWindowsForTesting();
    Trace trace;
    BoxSink sink;
    RecordingApp app(trace);
    app.CreateMainWindow();
    ASSERT_NE(app.mainWindow, nullptr);

    EXPECT_EQ(app.ShowMessageA("Text", "Caption", platform::MB_YESNO), platform::IDYES);
    EXPECT_EQ(app.ShowMessageW(u"\u0416", u"Wide", platform::MB_OK), platform::IDYES);
    app.ShowFatalA("Broken");
    app.ShowFatalW(u"Broken wide");
    ASSERT_EQ(sink.boxes.size(), 4u);
    EXPECT_EQ(sink.boxes[0].caption, "Caption");
    EXPECT_EQ(sink.boxes[0].text, "Text");
    EXPECT_EQ(sink.boxes[0].type, platform::MB_YESNO);
    EXPECT_EQ(sink.boxes[0].owner, app.mainWindow);
    // U+0416 crosses from UTF-16 to UTF-8 on its way to the box: 0xD0 carries the upper five bits
    // and 0x96 the lower six.
    EXPECT_EQ(sink.boxes[1].text, "\xD0\x96");
    for (size_t i = 2; i < 4; ++i) {
        EXPECT_EQ(sink.boxes[i].caption, "FATAL ERROR");
        EXPECT_EQ(sink.boxes[i].type, platform::MB_ICONERROR);
    }
    EXPECT_EQ(sink.boxes[2].text, "Broken");
    EXPECT_EQ(app.TakeEvents(), (Strings{"EnterPopup", "LeavePopup", "EnterPopup", "LeavePopup", "EnterPopup",
                                         "LeavePopup", "EnterPopup", "LeavePopup"}));

    // Shut down: the popup is still entered and left, but no box appears.
    app.Terminate();
    app.ShowFatalA("Late");
    EXPECT_EQ(sink.boxes.size(), 4u);
    EXPECT_EQ(app.TakeEvents(), (Strings{"EnterPopup", "LeavePopup"}));
}

TEST(AppMessages, ScreenSaverModeWritesTheErrorLogInsteadOfBoxes)
{
    Trace trace;
    BoxSink sink;
    ScopedWritableFolder folder;
    {
        RecordingApp app(trace);
        app.screenSaverMode = true;
        // No box is shown, so nobody can answer: the result is IDOK even for a yes/no question,
        // though the sink would have said IDYES.
        EXPECT_EQ(app.ShowMessageA("first problem", "Caption", platform::MB_YESNO), platform::IDOK);
        const std::string once = testing_support::read_bytes(folder / "ScrError.txt");
        EXPECT_TRUE(IsErrorLogLine(once, "first problem")) << once;
        EXPECT_EQ(once.rfind("first problem ", 0), 0u);
        struct stat info {};
        ASSERT_EQ(stat((folder / "ScrError.txt").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        app.ShowFatalW(u"second");
        EXPECT_EQ(app.ShowMessageW(u"third", u"c", platform::MB_OK), platform::IDOK);
        const std::string all = testing_support::read_bytes(folder / "ScrError.txt");
        EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 3);
        EXPECT_TRUE(sink.boxes.empty());
        EXPECT_TRUE(app.TakeEvents().empty());
    }
    // The next run starts the file afresh.
    RecordingApp next(trace);
    // A new application object empties the file on its first write: one line is left, not four.
    // Writing directly needs no screen-saver mode.
    next.AppendErrorLog("again");
    const std::string fresh = testing_support::read_bytes(folder / "ScrError.txt");
    EXPECT_EQ(std::count(fresh.begin(), fresh.end(), '\n'), 1);
    EXPECT_EQ(fresh.rfind("again ", 0), 0u);
}

namespace {

// Launches go to a script named xdg-open at the front of PATH, which notes its arguments in a
// file. Calls() waits for the launched processes and then reads that file, so the tests see what
// was passed without opening a real browser.
class AppBrowserTest : public testing::Test {
protected:
    AppBrowserTest()
    {
        // Each argument goes on its own line between angle brackets, so an address split in two
        // would show. Appending keeps earlier calls, so a second launch would show too. The path
        // stands in single quotes and must not contain one.
        const std::string script = "#!/bin/sh\nprintf '<%s>\\n' \"$@\" >> '" + (m_bin / "calls.txt") + "'\n";
        testing_support::write_bytes(m_bin / "xdg-open", script);
        chmod((m_bin / "xdg-open").c_str(), 0755);
        const char* path = std::getenv("PATH");
        // The folder goes first so that it hides an installed xdg-open. The fallback matters
        // because getenv returns null when PATH is unset, and a string cannot be built from null.
        m_env.set("PATH", m_bin.path() + ":" + (path ? path : "/usr/bin:/bin"));
        platform::ResetWindowsForTesting();
    }
    ~AppBrowserTest() override
    {
        // Must come before the members are destroyed: a script still running writes into m_bin.
        WaitForOpeners();
        platform::ResetWindowsForTesting();
    }

    // Waits until every opener has ended and was reaped. The bound is only a
    // guard against a hang: a loaded machine under the sanitizers can take
    // seconds to start a shell, and the calls are read only once it ended.
    static void WaitForOpeners()
    {
        for (int i = 0; i < 12000 && platform::PendingBrowserLaunches() > 0; ++i) {
            platform::ReapBrowserLaunches();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string Calls()
    {
        WaitForOpeners();
        return testing_support::path_exists(m_bin / "calls.txt") ? testing_support::read_bytes(m_bin / "calls.txt")
                                                                 : std::string();
    }

    testing_support::TempDir m_bin;
    testing_support::EnvGuard m_env;
    Trace m_trace;
};

} // namespace

TEST_F(AppBrowserTest, OnlyWebAddressesLaunch)
{
    RecordingApp app(m_trace);
    EXPECT_TRUE(app.OpenInBrowser("https://example.org", false));
    EXPECT_TRUE(app.browserLaunchPending);
    // The same address again while pending: nothing new starts.
    EXPECT_TRUE(app.OpenInBrowser("https://example.org", true));
    // The repeated call asked to close afterwards, but its flag is not taken over while the launch
    // is pending.
    EXPECT_FALSE(app.closeAfterBrowser);
    EXPECT_EQ(Calls(), "<https://example.org>\n");

    // A refused address also ends the pending launch and reports a failure. The check below
    // compares only the start of the event, as the tick count varies from run to run.
    EXPECT_FALSE(app.OpenInBrowser("file:///x", false));
    EXPECT_FALSE(app.browserLaunchPending);
    const Strings events = app.TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].rfind("OnBrowserLaunchFailed file:///x", 0), 0u);
    EXPECT_EQ(Calls(), "<https://example.org>\n");
}

TEST_F(AppBrowserTest, PendingLaunchIsJudgedOnTheTimerTicks)
{
    struct Case {
        bool active;
        std::string expected;
    };
    // Launch at 0; a 1 s stall at 3 s starts activity at 4 s. Inactive: the
    // browser is taken to have opened at the first tick past both 8 s after
    // the launch and 5 s after activity start (9.1 s); active: the launch
    // failed once 12 s have passed (12.1 s).
    const Case cases[] = {
        {false, "OnBrowserLaunched https://example.org at 109100"},
        {true, "OnBrowserLaunchFailed https://example.org at 112100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.active);
        platform::ResetWindowsForTesting();
        platform::FakeClock clock(100000);
        // In place before the application is built, so the times it reads from then on are fake.
        platform::ScopedClock scoped(clock);
        RecordingApp app(m_trace);
        app.Initialize();
        app.running = true;
        app.timerTime = platform::timeGetTime();
        app.active = c.active;
        ASSERT_TRUE(app.OpenInBrowser("https://example.org", false));
        const auto tick = [&](uint32_t step) {
            clock.Advance(step);
            app.PumpWindowMessages();
            app.ProcessQueuedMessages(false);
        };
        // Thirty ticks of 100 ms reach 103000; the single 1000 ms step is then the stall, and
        // activityStart becomes 104000.
        while (clock.Milliseconds() < 103000)
            tick(100);
        tick(1000);
        EXPECT_EQ(app.activityStart, 104000u);
        // The bound lies past the latest expected event, 112100, so a launch that is never judged
        // ends the loop and fails the check instead of hanging.
        while (clock.Milliseconds() < 115000 && app.events.empty())
            tick(100);
        // Inactive: 104000 + 5000 = 109000 is the later limit, and it must be exceeded, so the
        // next 100 ms tick reports at 109100. Active: 100000 + 12000 = 112000 gives 112100 in the
        // same way.
        EXPECT_EQ(app.TakeEvents(), Strings{c.expected});
        EXPECT_FALSE(app.browserLaunchPending);
        // Five more seconds of ticks show that the outcome is reported only once.
        for (int i = 0; i < 50; ++i)
            tick(100);
        EXPECT_TRUE(app.TakeEvents().empty());
        app.Terminate();
    }
}

} // namespace sound_dialogs_test
