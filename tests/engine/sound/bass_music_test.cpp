/*
 * Drives the BASS music back end against a fake library that logs calls as text; take() hands over
 * the log and empties it, so an expectation covers the calls since the last take. The fake numbers
 * modules from 0x100 and streams from 0x200, which tells tracks apart in the log. Loading and
 * fading in act on the library at once, while the volume steps of a fade wait for TickFades. The
 * fake has to exist before the back end and outlive it, since construction and destruction both
 * call the library.
 */
#include "engine/sound/BassMusicInterface.h"

#include "support/demo_support.h"
#include "support/fake_bass.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

namespace bass_music_test {

namespace {

using Calls = std::vector<std::string>;
using testing_support::ScopedFakeBass;

// An arbitrary non-null handle, which the log prints as "window".
platform::HWND const kWindow = reinterpret_cast<platform::HWND>(std::uintptr_t(0x1234));

// A folder with the files the tests load: the back end checks that a module
// opens before it hands it to the library.
class MusicFiles {
public:
    // One byte of content is enough, since these files only have to open. missing.it is not among
    // them, so loading it must fail.
    MusicFiles()
    {
        for (const char* name : {"theme.it", "Theme.OGG", "a.ogg", "b.ogg", "song.xm"})
            testing_support::write_bytes(m_dir / name, "x");
    }
    std::string operator/(const std::string& name) const { return m_dir / name; }

private:
    testing_support::TempDir m_dir;
};

TEST(BassMusic, ConstructionInitialisesTheNewerInterfaceAndKeepsTheWaveVolume)
{
    ScopedFakeBass bass;
    // Set before construction, so that the check below shows that starting the library leaves this
    // volume alone.
    bass.mixer().SetMasterVolume(0.75);
    {
        // The inner scope destroys the back end while the fake is still there, so the calls of its
        // destructor can be read afterwards.
        Vivra::BassMusicInterface music(kWindow);
        EXPECT_EQ(bass.take(), (Calls{"BASS_Init(1,44100,0,window,null)", "BASS_SetConfig(0,2000)", "BASS_Start"}));
        EXPECT_DOUBLE_EQ(bass.mixer().MasterVolume(), 0.75);
        music.SetMusicVolume(0.5);
        EXPECT_EQ(bass.take(), (Calls{"BASS_SetConfig(6,50)", "BASS_SetConfig(5,50)"}));
    }
    EXPECT_EQ(bass.take(), (Calls{"BASS_Stop", "BASS_Free"}));
}

TEST(BassMusic, TheOlderInterfaceTakesItsOwnSignaturesAndGlobalVolumes)
{
    MusicFiles files;
    ScopedFakeBass bass(false);
    Vivra::BassMusicInterface music(kWindow);
    EXPECT_EQ(bass.take(), (Calls{"BASS_Init(-1,44100,0,window)", "BASS_Start"}));
    ASSERT_TRUE(music.LoadTrack(1, files / "theme.it"));
    music.SetMusicVolume(0.5);
    // The same 0.5 goes out as 20 here, not as 50, and one call carries three volumes. The module
    // load has one argument fewer and the flags 0x4 instead of 0x204.
    EXPECT_EQ(bass.take(), (Calls{"BASS_MusicLoad(0," + (files / "theme.it") + ",0,0,0x4)",
                                  "BASS_SetGlobalVolumes(20,20,20)"}));
}

TEST(BassMusic, ALibraryWithOnlySetVolumeSetsNoMusicVolume)
{
    // The set names functions the fake lacks. Construction still succeeds, because one of the two
    // volume functions is enough.
    ScopedFakeBass bass(false, {"BASS_SetGlobalVolumes"});
    Vivra::BassMusicInterface music(kWindow);
    bass.take();
    music.SetMusicVolume(0.5);
    EXPECT_EQ(bass.take(), Calls{});
}

TEST(BassMusic, TracksAreStreamsOrModulesByTheirExtensionInAnyCase)
{
    MusicFiles files;
    ScopedFakeBass bass;
    Vivra::BassMusicInterface music(kWindow);
    bass.take();
    EXPECT_TRUE(music.LoadTrack(1, files / "Theme.OGG"));
    EXPECT_TRUE(music.LoadTrack(2, files / "theme.it"));
    EXPECT_EQ(bass.take(), (Calls{"BASS_StreamCreateFile(0," + (files / "Theme.OGG") + ",0,0,0)",
                                  "BASS_MusicLoad(0," + (files / "theme.it") + ",0,0,0x204,0)"}));
    // A module that does not open is never handed to the library.
    EXPECT_FALSE(music.LoadTrack(3, files / "missing.it"));
    EXPECT_EQ(bass.take(), Calls{});
}

TEST(BassMusic, AnIdInUseKeepsItsTrackAndTheNewHandleIsFreed)
{
    MusicFiles files;
    ScopedFakeBass bass;
    Vivra::BassMusicInterface music(kWindow);
    ASSERT_TRUE(music.LoadTrack(1, files / "a.ogg"));
    ASSERT_TRUE(music.LoadTrack(2, files / "theme.it"));
    bass.take();
    // LoadTrack opens the new file before it finds the id taken, then frees the new handle (0x201)
    // and still returns true. The old handle 0x200 stays with the id, as the stop below shows.
    EXPECT_TRUE(music.LoadTrack(1, files / "b.ogg"));
    EXPECT_TRUE(music.LoadTrack(2, files / "song.xm"));
    EXPECT_EQ(bass.take(), (Calls{"BASS_StreamCreateFile(0," + (files / "b.ogg") + ",0,0,0)", "BASS_StreamFree(0x201)",
                                  "BASS_MusicLoad(0," + (files / "song.xm") + ",0,0,0x204,0)",
                                  "BASS_MusicFree(0x101)"}));
    music.StopTrack(1);
    EXPECT_EQ(bass.take(), Calls{"BASS_ChannelStop(0x200)"});
    music.UnloadTrack(2);
    EXPECT_EQ(bass.take(), (Calls{"BASS_ChannelStop(0x100)", "BASS_MusicFree(0x100)"}));
    // Once unloaded, the id is unknown: unloading it again, fading it in or asking whether it
    // plays must not reach the library with a freed handle.
    music.UnloadTrack(2);
    music.FadeTrackIn(2, -1, 0.1, false);
    EXPECT_FALSE(music.IsTrackPlaying(2));
    EXPECT_EQ(bass.take(), Calls{});
}

TEST(BassMusic, FadingAModuleInPositionsItByOrder)
{
    MusicFiles files;
    ScopedFakeBass bass;
    Vivra::BassMusicInterface music(kWindow);
    ASSERT_TRUE(music.LoadTrack(1, files / "theme.it"));
    bass.take();
    // Order 3 is sent with bit 31 set, as 0x80000003, and sign-extended to 64 bits, hence the
    // leading FFFFFFFF. A module is positioned before it is played.
    music.FadeTrackIn(1, 3, 0.1, false);
    EXPECT_EQ(bass.take(), (Calls{"BASS_ChannelStop(0x100)", "BASS_ChannelSetAttributes(0x100,-1,0,-101)",
                                  "BASS_ChannelStop(0x100)", "BASS_ChannelSetPosition(0x100,0xFFFFFFFF80000003)",
                                  "BASS_ChannelSetFlags(0x100,0x204)", "BASS_ChannelPlay(0x100,0)"}));
    // With -1 the module gets neither a position nor flags; just the stop and the reset of the
    // volume come before play.
    music.FadeTrackIn(1, -1, 0.1, true);
    EXPECT_EQ(bass.take(), (Calls{"BASS_ChannelStop(0x100)", "BASS_ChannelSetAttributes(0x100,-1,0,-101)",
                                  "BASS_ChannelPlay(0x100,1)"}));
}

TEST(BassMusic, FadingAStreamInContinuesRestartsOrPositionsIt)
{
    MusicFiles files;
    ScopedFakeBass bass;
    Vivra::BassMusicInterface music(kWindow);
    ASSERT_TRUE(music.LoadTrack(1, files / "a.ogg"));
    bass.take();
    const std::string head = "BASS_ChannelStop(0x200)";
    const std::string attributes = "BASS_ChannelSetAttributes(0x200,-1,0,-101)";
    // A fade-in first stops the channel and sets its volume to 0, so it starts silent and the
    // ticks raise it. With -1 play gets 0 and the stream continues; with 0 it gets 1 and restarts.
    music.FadeTrackIn(1, -1, 0.1, false);
    EXPECT_EQ(bass.take(), (Calls{head, attributes, "BASS_ChannelSetFlags(0x200,0x4)", "BASS_ChannelPlay(0x200,0)"}));
    music.FadeTrackIn(1, 0, 0.1, true);
    EXPECT_EQ(bass.take(), (Calls{head, attributes, "BASS_ChannelSetFlags(0x200,0x0)", "BASS_ChannelPlay(0x200,1)"}));
    // 4000 is 0xFA0, set after play, unlike a module's order. The last argument picks the flags:
    // false gives 0x4, true gives 0x0.
    music.FadeTrackIn(1, 4000, 0.1, false);
    EXPECT_EQ(bass.take(), (Calls{head, attributes, "BASS_ChannelSetFlags(0x200,0x4)", "BASS_ChannelPlay(0x200,1)",
                                  "BASS_ChannelSetPosition(0x200,0xFA0)"}));
}

// The expected log line for a volume of 0 to 100 on the first stream; -1 and -101 leave its
// frequency and pan as they are.
std::string Volume(int level) { return "BASS_ChannelSetAttributes(0x200,-1," + std::to_string(level) + ",-101)"; }

TEST(BassMusic, FadesStepOncePerTick)
{
    MusicFiles files;
    ScopedFakeBass bass;
    Vivra::BassMusicInterface music(kWindow);
    ASSERT_TRUE(music.LoadTrack(1, files / "a.ogg"));
    music.FadeTrackIn(1, -1, 0.05, false);
    bass.take();
    Calls expected;
    // Each tick adds 0.05, so tick 1 sends 5 and tick 20 sends 100. Ticks 21 and 22 must add
    // nothing to the log.
    for (int tick = 1; tick <= 22; ++tick) {
        music.TickFades();
        if (tick <= 20)
            expected.push_back(Volume(tick * 5));
    }
    // 20 steps reach the cap, and the fade ends there.
    EXPECT_EQ(bass.take(), expected);

    // Fading out with stop: 1.0, 0.5, 0.0 and then below 0, where it stops.
    music.FadeTrackOut(1, true, 0.5);
    music.TickFades();
    music.TickFades();
    music.TickFades();
    // The third tick has already stopped the channel and then sent volume 0, so this fourth one
    // finds no fade and logs nothing.
    music.TickFades();
    EXPECT_EQ(bass.take(), (Calls{Volume(50), Volume(0), "BASS_ChannelStop(0x200)", Volume(0)}));
    // A silent track starts no fade, so nothing ever stops it.
    music.FadeTrackOut(1, true, 0.5);
    music.TickFades();
    EXPECT_EQ(bass.take(), Calls{});

    // Without stop the channel plays on silently.
    music.FadeTrackIn(1, -1, 1.0, false);
    // A step of 1.0 reaches full volume in this single tick. The fade-out then goes from 1.0 to
    // 0.4, and the next step would give -0.2, which is held at 0.
    music.TickFades();
    music.FadeTrackOut(1, false, 0.6);
    bass.take();
    music.TickFades();
    music.TickFades();
    EXPECT_EQ(bass.take(), (Calls{Volume(40), Volume(0)}));
    EXPECT_TRUE(music.IsTrackPlaying(1));
    // The back end asks the library whether a channel plays instead of keeping its own flag, so
    // changing the fake's answer changes the result.
    testing_support::FakeBass::active() = 0;
    EXPECT_FALSE(music.IsTrackPlaying(1));
}

TEST(BassMusic, StopAllTracksStopsEveryChannel)
{
    MusicFiles files;
    ScopedFakeBass bass;
    Vivra::BassMusicInterface music(kWindow);
    ASSERT_TRUE(music.LoadTrack(4, files / "a.ogg"));
    ASSERT_TRUE(music.LoadTrack(2, files / "theme.it"));
    bass.take();
    // The stops come in ascending order of id: track 2 (0x100) before track 4 (0x200), although 4
    // was loaded first.
    music.StopAllTracks();
    EXPECT_EQ(bass.take(), (Calls{"BASS_ChannelStop(0x100)", "BASS_ChannelStop(0x200)"}));
}

// One way for construction to fail, with the message box it must show. The third case needs both
// volume functions gone, as either one alone would do.
struct MissingCase {
    const char* what;
    bool present;  // the library is there at all
    std::set<std::string> without;
    bool newer;
    std::string text;
    platform::UINT type;
};

TEST(BassMusic, AMissingLibraryOrFunctionEndsTheProgramWithAFailure)
{
    const std::vector<MissingCase> cases = {
        {"no library", false, {}, true, "Can't find bass.dll.", platform::MB_OK | platform::MB_ICONSTOP},
        {"no BASS_ChannelPlay", true, {"BASS_ChannelPlay"}, true,
         "BASS_ChannelPlay function not found in bass.dll", platform::MB_OK},
        {"no global volumes", true, {"BASS_SetGlobalVolumes", "BASS_SetVolume"}, false,
         "Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass.dll", platform::MB_OK},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedFakeBass bass(c.newer, c.without);
        // Made after the fake, so that it hides the fake's bass.dll, and destroyed before it,
        // which brings the fake back into view.
        std::optional<platform::ScopedModule> absent;
        if (!c.present)
            absent.emplace("bass.dll", std::nullopt);
        // Turns the program's exit into an ExitCalled exception, so that the test outlives it and
        // can read the code.
        testing_support::ScopedExitHook hook;
        testing_support::BoxRecorder boxes;
        try {
            Vivra::BassMusicInterface music(kWindow);
            ADD_FAILURE() << "the back end was made";
        } catch (const testing_support::ExitCalled& exit) {
            EXPECT_EQ(exit.code, 1);
        }
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, c.text);
        EXPECT_EQ(boxes.boxes[0].caption, "Error");
        EXPECT_EQ(boxes.boxes[0].type, c.type);
        // The functions are looked up before the library is started, so a failed construction
        // leaves no call in the log.
        EXPECT_EQ(bass.take(), Calls{});
    }
}

} // namespace

} // namespace bass_music_test
