/*
 * Drives the FMOD music back end against a fake library that logs its calls as text, with take()
 * returning and emptying the log. A fade-in sets volume 0 and starts the song, and TickFades then
 * moves the volume step by step. Loading hands the name straight to the library, so these tests
 * need no module files on disk.
 */
#include "engine/sound/FModMusicInterface.h"

#include "support/demo_support.h"
#include "support/fake_fmod.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

namespace fmod_music_test {

namespace {

using Calls = std::vector<std::string>;
using testing_support::ScopedFakeFmod;

// The expected log line for a volume of 0 to 100 on song1, the first song the fake hands out.
std::string FmodVolume(int level) { return "FMUSIC_SetMasterVolume(song1," + std::to_string(level) + ")"; }

TEST(FModMusic, FadingInSetsTheVolumeLoopingAndPlaysOnce)
{
    ScopedFakeFmod fmod;
    Vivra::FModMusicInterface music(nullptr);
    ASSERT_TRUE(music.LoadTrack(1, "theme.it"));
    fmod.take();
    music.FadeTrackIn(1, 3, 0.1, true);
    // The last argument true becomes looping 1, and false becomes 2 below. The order is set after
    // the song has started.
    EXPECT_EQ(fmod.take(), (Calls{FmodVolume(0), "FMUSIC_SetLooping(song1,1)", "FMUSIC_IsPlaying(song1)",
                                  "FMUSIC_PlaySong(song1)", "FMUSIC_SetOrder(song1,3)"}));
    // Already playing: not started again; -1 sets no order.
    music.FadeTrackIn(1, -1, 0.1, false);
    EXPECT_EQ(fmod.take(), (Calls{FmodVolume(0), "FMUSIC_SetLooping(song1,2)", "FMUSIC_IsPlaying(song1)"}));
    EXPECT_TRUE(music.IsTrackPlaying(1));
    EXPECT_FALSE(music.IsTrackPlaying(2));
}

TEST(FModMusic, AFadeInStepsByTenthsToFull)
{
    ScopedFakeFmod fmod;
    Vivra::FModMusicInterface music(nullptr);
    ASSERT_TRUE(music.LoadTrack(1, "theme.it"));
    music.FadeTrackIn(1, -1, 0.1, false);
    fmod.take();
    Calls expected;
    // Tick 10 must already log 100 although the sum is still just below 1.0, so the level may not
    // be cut down to 99. Tick 12 logs nothing.
    for (int tick = 1; tick <= 12; ++tick) {
        music.TickFades();
        if (tick <= 10)
            expected.push_back(FmodVolume(tick * 10));
    }
    // Ten steps of 0.1 add up to a hair under 1.0: the eleventh reaches the
    // cap, and the fade ends there.
    expected.push_back(FmodVolume(100));
    EXPECT_EQ(fmod.take(), expected);
    // Music volume 0.5 with the track at 1.0: master volume 50.
    music.SetMusicVolume(0.5);
    EXPECT_EQ(fmod.take(), Calls{FmodVolume(50)});
}

TEST(FModMusic, FadingOutASilentTrackWithStopStopsItOnTheNextTick)
{
    ScopedFakeFmod fmod;
    Vivra::FModMusicInterface music(nullptr);
    ASSERT_TRUE(music.LoadTrack(1, "theme.it"));
    // The track was never faded in, so its volume is 0. The fade starts all the same, unlike in
    // the BASS back end, where a silent track is left alone.
    music.FadeTrackOut(1, true, 0.1);
    music.TickFades();
    EXPECT_EQ(fmod.take(), (Calls{"FMUSIC_LoadSong(theme.it)", "FMUSIC_StopSong(song1)", FmodVolume(0)}));
    music.TickFades();
    EXPECT_EQ(fmod.take(), Calls{});
}

TEST(FModMusic, UnloadLeavesTheTrackAndAnIdInUseKeepsItsModule)
{
    ScopedFakeFmod fmod;
    Vivra::FModMusicInterface music(nullptr);
    ASSERT_TRUE(music.LoadTrack(1, "theme.it"));
    music.FadeTrackIn(1, -1, 0.1, false);
    // Unloading neither stops the song nor forgets the id. The second load therefore finds id 1
    // taken and returns true, yet the stop below still goes to song1.
    music.UnloadTrack(1);
    EXPECT_TRUE(music.IsTrackPlaying(1));
    EXPECT_TRUE(music.LoadTrack(1, "other.it"));
    fmod.take();
    music.StopAllTracks();
    EXPECT_EQ(fmod.take(), Calls{"FMUSIC_StopSong(song1)"});
    EXPECT_FALSE(music.LoadTrack(2, "bad.it"));
}

TEST(FModMusic, AMissingLibraryOrFunctionEndsTheProgramWithAFailure)
{
    struct Case {
        bool present;
        std::string missing;
        std::string text;
        platform::UINT type;
    };
    for (const Case& c : {Case{false, "", "Can't find fmod.dll.", platform::MB_OK | platform::MB_ICONSTOP},
                          Case{true, "_FMUSIC_SetOrder@8", "\"_FMUSIC_SetOrder@8\" function not found in fmod.dll",
                               platform::MB_OK}}) {
        SCOPED_TRACE(c.text);
        ScopedFakeFmod fmod({c.missing});
        // Filled only for the first case, where it hides the fake's fmod.dll; the second case
        // finds the library but lacks one function.
        std::optional<platform::ScopedModule> absent;
        if (!c.present)
            absent.emplace("fmod.dll", std::nullopt);
        testing_support::ScopedExitHook hook;
        testing_support::BoxRecorder boxes;
        try {
            Vivra::FModMusicInterface music(nullptr);
            // Reached only if the constructor returns; the expected path leaves it through the
            // exception of the exit hook.
            ADD_FAILURE() << "the back end was made";
        } catch (const testing_support::ExitCalled& exit) {
            EXPECT_EQ(exit.code, 1);
        }
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, c.text);
        EXPECT_EQ(boxes.boxes[0].caption, "Error");
        EXPECT_EQ(boxes.boxes[0].type, c.type);
    }
}

} // namespace

} // namespace fmod_music_test
