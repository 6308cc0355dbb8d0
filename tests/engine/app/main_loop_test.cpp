// The main loop with the fake clock: pacing, the strike rule, loading-time
// draws, deferred deletion, the idle pause, developer keys, overlays and
// screenshots.
#include "engine/devtools/Stopwatch.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/images/MemoryImage.h"
#include "engine/util/Folders.h"
#include "engine/widgets/Widget.h"
#include "platform/idle.h"
#include "platform/time.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace main_loop_test {

using testing_support::TestApp;
using testing_support::Trace;

namespace {

// The fake clock, with every sleep written as 'S' among the widget
// manager's letters.
class LetterClock : public platform::FakeClock {
public:
    explicit LetterClock(std::uint64_t start) : FakeClock(start) {}
    void Sleep(std::uint32_t milliseconds) override
    {
        if (letters)
            *letters += 'S';
        FakeClock::Sleep(milliseconds);
    }
    std::string* letters = nullptr;
};

constexpr std::uint64_t kWrap = std::uint64_t(1) << 32;

// Steps the loop until it sleeps (an 'S' among the letters), at most limit steps.
void StepUntilSleep(TestApp& app, int limit = 1000)
{
    const size_t sleeps = std::count(app.manager->letters.begin(), app.manager->letters.end(), 'S');
    for (int i = 0; i < limit; ++i) {
        bool updated = false;
        ASSERT_TRUE(app.LoopStep(&updated));
        if (size_t(std::count(app.manager->letters.begin(), app.manager->letters.end(), 'S')) > sleeps)
            return;
    }
    FAIL() << "the loop never slept";
}

} // namespace

TEST(AppMainLoop, StallGivesAtMostTwentyQuickUpdates)
{
    struct Case {
        const char* name;
        std::uint64_t start;
        bool loaded;
        std::string expected;
    };
    // Carried time is capped at 200 ms: 20 updates of 10 ms. Once loading is
    // done, the tenth decision in a row without a draw draws instead.
    const Case cases[] = {
        {"loaded", 1000000, true, "UUUUUUUUUDUUUUUUUUUDUUDS"},
        {"loading", 1000000, false, "UUUUUUUUUUUUUUUUUUUUDS"},
        {"loaded, across the wrap", kWrap - 5, true, "UUUUUUUUUDUUUUUUUUUDUUDS"},
        {"loading, across the wrap", kWrap - 5, false, "UUUUUUUUUUUUUUUUUUUUDS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The steady state is reached before the stall, so the stall is what
        // crosses the wrap.
        LetterClock clock(c.start - 50);
        platform::ScopedClock scoped(clock);
        Trace trace;
        TestApp app(trace);
        clock.letters = &app.manager->letters;
        app.loadingCompletionHandled = c.loaded;
        for (int i = 0; i < 5; ++i)
            StepUntilSleep(app);
        clock.Set(c.start);
        app.manager->letters.clear();
        clock.Advance(1000);
        StepUntilSleep(app);
        EXPECT_EQ(app.manager->letters, c.expected);
    }
}

TEST(AppMainLoop, MultiplierZeroStillTakesMessagesOnePerStep)
{
    LetterClock clock(1000000);
    platform::ScopedClock scoped(clock);
    Trace trace;
    TestApp app(trace);
    clock.letters = &app.manager->letters;
    app.updateMultiplier = 0.0;
    for (int i = 0; i < 3; ++i)
        app.inputQueue.push_back(platform::MSG{nullptr, platform::WM_TIMER, 0, 0, 0, {0, 0}});
    bool updated = false;
    for (size_t left : {2u, 1u, 0u}) {
        ASSERT_TRUE(app.LoopStep(&updated));
        EXPECT_EQ(app.inputQueue.size(), left);
    }
    for (int i = 0; i < 50; ++i) {
        clock.Advance(100);
        ASSERT_TRUE(app.LoopStep(&updated));
        EXPECT_FALSE(updated);
    }
    EXPECT_EQ(app.manager->letters, "");
    EXPECT_EQ(app.updateCount, 0);
    EXPECT_EQ(app.drawCount, 0);
}

TEST(AppMainLoop, SmoothModeAddsAnUpdateOnTwoFramesOfThree)
{
    for (std::uint64_t start : {std::uint64_t(1000000), kWrap - 5}) {
        SCOPED_TRACE(start);
        LetterClock clock(start);
        platform::ScopedClock scoped(clock);
        Trace trace;
        TestApp app(trace);
        clock.letters = &app.manager->letters;
        app.smoothUpdating = true;
        app.refreshRate = 60;
        // Sleeps are shorter than a millisecond at times here: the loop's own
        // work takes a millisecond a step.
        for (int i = 0; i < 400; ++i) {
            bool updated = false;
            ASSERT_TRUE(app.LoopStep(&updated));
            clock.Advance(1);
        }
        // Updates per frame: each frame ends with one partial tick.
        std::vector<int> perFrame;
        int updates = 0;
        for (char letter : app.manager->letters) {
            if (letter == 'U')
                ++updates;
            if (letter == 'P') {
                perFrame.push_back(updates);
                updates = 0;
            }
        }
        ASSERT_GE(perFrame.size(), 9u);
        for (size_t i = 0; i < 9; ++i)
            EXPECT_EQ(perFrame[i], i % 3 == 0 ? 1 : 2) << "frame " << i;
        // Each partial tick gets fraction 1000 / 600.
        EXPECT_FLOAT_EQ(app.manager->partials.front(), float(1000.0 / 600.0));
    }
}

TEST(AppMainLoop, WaitsForTheNextUpdateAsleep)
{
    // Smooth updating at 60 Hz: an update is due every 16.67 ms of a clock
    // that counts whole milliseconds, so after a sleep of the whole
    // milliseconds left a fraction of one is still to go. The loop sleeps
    // that too, rather than going round until the clock moves on: here the
    // clock moves only while the loop sleeps.
    LetterClock clock(1000000);
    platform::ScopedClock scoped(clock);
    Trace trace;
    TestApp app(trace);
    clock.letters = &app.manager->letters;
    app.smoothUpdating = true;
    app.refreshRate = 60;
    int steps = 0;
    while (app.updateCount < 60 && steps < 5000) {
        bool updated = false;
        ASSERT_TRUE(app.LoopStep(&updated));
        ++steps;
    }
    ASSERT_EQ(app.updateCount, 60);
    // An update, its partial tick, a draw and a sleep or two per frame, each
    // step after the message pump's.
    EXPECT_LE(steps, 60 * 6);
    EXPECT_LE(clock.Milliseconds() - 1000000, 36u * 17 + 17);
}

TEST(AppMainLoop, StrikeRule)
{
    struct Case {
        const char* name;
        std::uint64_t start;
        std::vector<std::uint32_t> gaps;  // ms between checks of 100 updates
        bool guessed;
        int strikes;
    };
    const Case cases[] = {
        {"three fast checks", 1000000, {1000, 700, 800, 700}, true, 3},
        {"a slow check in between", 1000000, {1000, 700, 700, 801, 700, 700}, false, 2},
        {"two fast checks", 1000000, {1000, 700, 700}, false, 2},
        {"three fast checks across the wrap", kWrap - 1500, {1000, 700, 800, 700}, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::FakeClock clock(c.start);
        platform::ScopedClock scoped(clock);
        Trace trace;
        TestApp app(trace);
        std::uint64_t now = c.start;
        for (std::uint32_t gap : c.gaps) {
            now += gap;
            // 99 updates before the check, the 100th makes it.
            for (int i = 0; i < 99; ++i)
                app.ApplyStrikeRule(std::uint32_t(now - gap + 1));
            EXPECT_EQ(app.strikeUpdateCount, 99);
            app.ApplyStrikeRule(std::uint32_t(now));
            EXPECT_EQ(app.strikeUpdateCount, 0);
        }
        EXPECT_EQ(app.refreshRateGuessed, c.guessed);
        EXPECT_EQ(app.strikes, c.strikes);
    }
}

TEST(AppMainLoop, DrawsWhileLoadingAreSpacedByTheirDurationPlus35)
{
    struct Case {
        std::uint64_t start;
        std::uint32_t drawDuration;
        std::vector<std::uint32_t> expectedOffsets;
    };
    const Case cases[] = {
        {1000000, 0, {0, 50, 100, 150, 200}},  // 15 ms at least, + 35
        {1000000, 20, {0, 55, 110, 165}},
        {kWrap - 5, 0, {0, 50, 100, 150, 200}},
        {kWrap - 5, 20, {0, 55, 110, 165}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawDuration);
        platform::FakeClock clock(c.start);
        platform::ScopedClock scoped(clock);
        Trace trace;
        TestApp app(trace);
        app.CreateMainWindow();
        app.fakeDisplay->onRedraw = [&] { clock.Advance(c.drawDuration); };
        app.loadingThreadRunning = true;
        std::vector<std::uint32_t> drawn;
        while (clock.Milliseconds() <= c.start + 200) {
            const std::uint32_t at = platform::GetTickCount();
            if (app.DrawFrame())
                drawn.push_back(at - std::uint32_t(c.start));
            clock.Advance(1);
        }
        EXPECT_EQ(drawn, c.expectedOffsets);
        app.loadingThreadRunning = false;
    }
}

TEST(AppMainLoop, NothingNewIsPresentedOncePerSecond)
{
    platform::FakeClock clock(1000000);
    platform::ScopedClock scoped(clock);
    Trace trace;
    TestApp app(trace);
    app.CreateMainWindow();
    app.manager->drawResult = false;
    clock.Advance(10);
    EXPECT_FALSE(app.DrawFrame());
    EXPECT_TRUE(app.lastDrawSkipped);
    clock.Advance(1000);
    EXPECT_TRUE(app.DrawFrame());
    EXPECT_EQ(app.fakeDisplay->presents, 1);
    EXPECT_FALSE(app.DrawFrame());
    app.forcePresent = true;
    EXPECT_TRUE(app.DrawFrame());
    EXPECT_EQ(app.fakeDisplay->presents, 2);
}

namespace {

class CountedWidget : public Vivra::Widget {
public:
    explicit CountedWidget(std::vector<std::string>& deleted, std::string name)
        : m_deleted(deleted), m_name(std::move(name))
    {
    }
    ~CountedWidget() override { m_deleted.push_back(m_name); }

private:
    std::vector<std::string>& m_deleted;
    std::string m_name;
};

} // namespace

TEST(AppMainLoop, DeferredDeletionWaitsForItsDepth)
{
    platform::FakeClock clock(1000000);
    platform::ScopedClock scoped(clock);
    Trace trace;
    TestApp app(trace);
    std::vector<std::string> deleted;
    int ticks = 0;
    std::vector<std::string> afterNestedLoop;
    app.manager->onTick = [&] {
        ++ticks;
        if (ticks == 1) {
            // The outer loop's widget, then a modal wait (a nested loop).
            app.QueueWidgetDeletion(new CountedWidget(deleted, "outer"));
            EXPECT_EQ(app.loopDepth, 1);
            app.LoopIteration();
            afterNestedLoop = deleted;
        } else if (ticks == 2) {
            EXPECT_EQ(app.loopDepth, 2);
            app.QueueWidgetDeletion(new CountedWidget(deleted, "inner"));
        }
    };
    app.LoopIteration();
    // The nested loop deleted its own widget and left the outer one.
    EXPECT_EQ(afterNestedLoop, std::vector<std::string>{"inner"});
    EXPECT_EQ(deleted, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_EQ(app.DeferredDeletionCount(), 0u);
}

TEST(AppMainLoop, IdlePauseFollowsTheScreenSaverSettings)
{
    platform::FakeClock clock(1000000);
    platform::ScopedClock scoped(clock);
    std::uint32_t lastInput = 1000000;
    bool saverRunning = false;
    platform::SetIdleQueriesForTesting(
        [&] { return platform::ScreenSaverState{true, 60, saverRunning}; },
        [&](std::uint32_t* tick) {
            *tick = lastInput;
            return true;
        });
    Trace trace;
    TestApp app(trace);
    EXPECT_TRUE(app.DrawFrame());
    EXPECT_FALSE(app.idlePaused);

    // The limit is (60 - 2) s.
    clock.Advance(58000);
    app.DrawFrame();
    EXPECT_FALSE(app.idlePaused);
    clock.Advance(1001);
    EXPECT_FALSE(app.DrawFrame());
    EXPECT_TRUE(app.idlePaused);
    EXPECT_FALSE(app.TryUpdate());

    // While the system's saver runs, the pause stays whatever the input.
    saverRunning = true;
    lastInput = platform::GetTickCount();
    clock.Advance(1001);
    EXPECT_FALSE(app.DrawFrame());
    EXPECT_TRUE(app.idlePaused);

    saverRunning = false;
    clock.Advance(1001);
    app.DrawFrame();
    EXPECT_FALSE(app.idlePaused);
    EXPECT_EQ(trace.events().back(), "FlagTreeRedraw");
    EXPECT_TRUE(app.TryUpdate());
    platform::SetIdleQueriesForTesting(nullptr, nullptr);
}

TEST(AppMainLoop, NoIdlePauseWithTheSystemAnswers)
{
    platform::FakeClock clock(1000000);
    platform::ScopedClock scoped(clock);
    Trace trace;
    TestApp app(trace);
    app.DrawFrame();
    clock.Advance(24 * 3600 * 1000);
    EXPECT_TRUE(app.DrawFrame());
    EXPECT_FALSE(app.idlePaused);
}

TEST(AppDeveloperKeys, EffectsAndConsumedAnswers)
{
    platform::FakeClock clock(1000000);
    platform::ScopedClock scoped(clock);
    Trace trace;
    TestApp app(trace);
    app.SetDeveloperToolsAllowed(true);
    uint8_t* keys = app.manager->keyStates;

    EXPECT_TRUE(app.OnDebugKey(platform::VK_F10));
    EXPECT_EQ(app.stepMode, 1);
    keys[platform::VK_SHIFT] = 1;
    app.carriedTime = 50;
    EXPECT_TRUE(app.OnDebugKey(platform::VK_F10));
    EXPECT_EQ(app.stepMode, 0);
    EXPECT_EQ(app.carriedTime, 0.0);
    keys[platform::VK_SHIFT] = 0;
    keys[platform::VK_CONTROL] = 1;
    EXPECT_TRUE(app.OnDebugKey(platform::VK_F10));
    EXPECT_EQ(app.updateMultiplier, 0.25);
    EXPECT_TRUE(app.OnDebugKey(platform::VK_F10));
    EXPECT_EQ(app.updateMultiplier, 1.0);
    keys[platform::VK_CONTROL] = 0;

    EXPECT_FALSE(app.OnDebugKey(platform::VK_F3));
    EXPECT_TRUE(app.overlayOn);
    EXPECT_EQ(trace.events().back(), "FlagTreeRedraw");
    EXPECT_FALSE(app.OnDebugKey(platform::VK_F3));
    EXPECT_FALSE(app.overlayOn);
    keys[platform::VK_SHIFT] = 1;
    EXPECT_FALSE(app.OnDebugKey(platform::VK_F3));
    EXPECT_TRUE(app.overlayOn);
    EXPECT_EQ(app.overlayKind, 1);
    EXPECT_FALSE(app.OnDebugKey(platform::VK_F3));
    EXPECT_EQ(app.overlayKind, 0);
    keys[platform::VK_SHIFT] = 0;

    EXPECT_TRUE(app.OnDebugKey(platform::VK_F8));
    EXPECT_TRUE(app.OnDebugKey(platform::VK_F11));  // no display: no picture, still consumed
    EXPECT_FALSE(app.OnDebugKey(platform::VK_F2));
    EXPECT_TRUE(app.perfTimerRunning);
    EXPECT_FALSE(app.OnDebugKey(platform::VK_F2));
    EXPECT_FALSE(app.perfTimerRunning);

    // Alt+R with nothing reloaded clears the key states (in a build that
    // can reload; elsewhere the key does nothing).
    keys[platform::VK_MENU] = 1;
    keys[platform::VK_A] = 1;
    EXPECT_FALSE(app.OnDebugKey(platform::VK_R));
#ifdef VIVRA_DEVELOPER_TOOLS
    EXPECT_EQ(keys[platform::VK_A], 0);
    EXPECT_EQ(keys[platform::VK_MENU], 0);
#else
    EXPECT_EQ(keys[platform::VK_A], 1);
    keys[platform::VK_A] = keys[platform::VK_MENU] = 0;
#endif
    EXPECT_FALSE(app.OnDebugKey(platform::VK_Q));
}

TEST(AppDeveloperKeys, OverlayTexts)
{
    platform::FakeClock clock(1000000);
    platform::ScopedClock scoped(clock);
    // The overlay times itself with the process's stopwatch: put it back.
    struct RestoreStopwatch {
        Vivra::Stopwatch saved = Vivra::GlobalStopwatch();
        ~RestoreStopwatch() { Vivra::GlobalStopwatch() = saved; }
    } restore;
    Trace trace;
    TestApp app(trace);
    app.OnDebugKey(platform::VK_F3);
    app.DrawFrame();  // refreshed at once after the toggle
    EXPECT_EQ(app.FpsOverlayText(), "FPS: 0");
    ASSERT_NE(app.FpsOverlayImage(), nullptr);
    EXPECT_EQ(app.FpsOverlayImage()->Width(), 50);
    EXPECT_EQ(app.FpsOverlayImage()->Height(), TestApp::kOverlayFontHeight + 4);
    EXPECT_EQ(app.FpsOverlayImage()->Pixels()[0], 0xFF000000u);
    // 50 frames over one second of the performance clock.
    for (int i = 0; i < 50; ++i) {
        clock.Advance(20);
        app.DrawFrame();
    }
    EXPECT_EQ(app.FpsOverlayText(), "FPS: 50");

    app.manager->keyStates[platform::VK_SHIFT] = 1;
    app.OnDebugKey(platform::VK_F3);
    app.manager->HandlePointerMove(-3, 417);
    app.DrawFrame();
    EXPECT_EQ(app.PointerOverlayText(), "-3,417");

    app.playingDemo = true;
    app.demoTotalUpdates = 372500;  // 3725 s of 10 ms updates: 1 h 2 min 5 s
    app.DrawFrame();
    EXPECT_EQ(app.DemoClockOverlayText(), "01:02:05");
    app.playingDemo = false;
}

TEST(AppDeveloperKeys, ScreenshotTakesTheNextNumber)
{
    testing_support::TempDir dir;
    Vivra::SetWritableFolder(dir.path());
    ASSERT_EQ(mkdir((dir / "_screenshots").c_str(), 0700), 0);
    testing_support::write_bytes(dir / "_screenshots/7.png", "not a picture");
    testing_support::write_bytes(dir / "_screenshots/x.png", "");
    testing_support::write_bytes(dir / "_screenshots/12.jpg", "");

    Trace trace;
    TestApp app(trace);
    app.CreateMainWindow();
    app.fakeDisplay->frameWidth = 4;
    app.fakeDisplay->frameHeight = 2;
    app.fakeDisplay->frame = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                              0x80FFFFFF, 0x00000000, 0xFF123456, 0x7F654321};
    app.carriedTime = 30;
    EXPECT_TRUE(app.OnDebugKey(platform::VK_F11));
    EXPECT_EQ(app.carriedTime, 0.0);

    const std::string written = dir / "_screenshots/8.png";
    ASSERT_TRUE(testing_support::path_exists(written));
    std::unique_ptr<ImageLib::Image> back(ImageLib::DecodeImageFile(written, false));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->width, 4);
    ASSERT_EQ(back->height, 2);
    EXPECT_EQ(std::vector<uint32_t>(back->bits.get(), back->bits.get() + 8), app.fakeDisplay->frame);

    EXPECT_EQ(app.TakeScreenshot(), dir / "_screenshots/9.png");
    Vivra::SetWritableFolder("");
}

} // namespace main_loop_test
