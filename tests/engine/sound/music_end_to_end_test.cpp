// The back ends over the real stand-ins and a mixer of the test's own, playing
// the generated fixtures: what comes out of the mixer follows the fades.
#include "engine/sound/BassMusicInterface.h"
#include "engine/sound/FModMusicInterface.h"

#include "engine/sound/FModInstance.h"
#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace music_end_to_end_test {

namespace {

std::string Fixture(const char* name) { return std::string(BRANNOC_AUDIO_FIXTURES) + "/" + name; }

// The RMS of the next block the mixer renders (1/20 s).
double NextBlockRms(platform::audio::Mixer& mixer)
{
    std::vector<std::int16_t> block(2 * 2205);
    mixer.Render(block.data(), 2205);
    double sum = 0;
    for (std::int16_t s : block)
        sum += double(s) * s;
    return std::sqrt(sum / double(block.size()));
}

// Faded in at 0.1 a tick, each tick's block has an RMS in proportion to the
// volume: RMS(k) / RMS(10) = k / 10, within what the sound's own variation
// from block to block allows.
void ExpectFadeInFollowsTheVolume(Vivra::MusicInterface& music, platform::audio::Mixer& mixer, int id)
{
    music.FadeTrackIn(id, -1, 0.1, false);
    EXPECT_EQ(NextBlockRms(mixer), 0.0) << "before the first tick";
    std::vector<double> rms;
    for (int tick = 1; tick <= 10; ++tick) {
        music.TickFades();
        rms.push_back(NextBlockRms(mixer));
    }
    ASSERT_GT(rms.back(), 1000.0);
    for (int tick = 1; tick <= 10; ++tick)
        EXPECT_NEAR(rms[tick - 1] / rms.back(), tick / 10.0, 0.02) << "tick " << tick;
    EXPECT_TRUE(music.IsTrackPlaying(id));
}

TEST(MusicEndToEnd, BassPlaysAModuleAndAnOggStreamThroughTheMixer)
{
    platform::audio::Mixer mixer;
    platform::audio::ScopedMixer scope(mixer);
    Vivra::BassMusicInterface music(nullptr);
    music.SetMusicVolume(1.0);
    ASSERT_TRUE(music.LoadTrack(1, Fixture("tone.mod")));
    ASSERT_TRUE(music.LoadTrack(2, Fixture("tone.ogg")));
    EXPECT_FALSE(music.LoadTrack(3, Fixture("missing.ogg")));
    EXPECT_FALSE(music.IsTrackPlaying(1));
    {
        SCOPED_TRACE("module");
        ExpectFadeInFollowsTheVolume(music, mixer, 1);
    }
    music.StopAllTracks();
    EXPECT_EQ(NextBlockRms(mixer), 0.0);
    {
        SCOPED_TRACE("Ogg stream");
        ExpectFadeInFollowsTheVolume(music, mixer, 2);
    }
    // Both at once, then the music volume halves what comes out.
    music.FadeTrackIn(1, -1, 1.0, false);
    music.TickFades();
    const double both = NextBlockRms(mixer);
    music.SetMusicVolume(0.5);
    EXPECT_NEAR(NextBlockRms(mixer) / both, 0.5, 0.05);
    music.StopAllTracks();
    EXPECT_FALSE(music.IsTrackPlaying(1));
    EXPECT_FALSE(music.IsTrackPlaying(2));
    EXPECT_EQ(NextBlockRms(mixer), 0.0);
}

TEST(MusicEndToEnd, AStreamFadedOutWithStopEndsSilent)
{
    platform::audio::Mixer mixer;
    platform::audio::ScopedMixer scope(mixer);
    Vivra::BassMusicInterface music(nullptr);
    ASSERT_TRUE(music.LoadTrack(2, Fixture("tone.ogg")));
    music.FadeTrackIn(2, 0, 0.5, false);
    music.TickFades();
    music.TickFades();
    EXPECT_GT(NextBlockRms(mixer), 1000.0);
    music.FadeTrackOut(2, true, 0.5);
    for (int tick = 0; tick < 3; ++tick)
        music.TickFades();
    EXPECT_FALSE(music.IsTrackPlaying(2));
    EXPECT_EQ(NextBlockRms(mixer), 0.0);
    music.UnloadTrack(2);
    EXPECT_EQ(mixer.VoiceCount(), 0u);
}

TEST(MusicEndToEnd, FmodPlaysTheModuleThroughTheMixer)
{
    platform::audio::Mixer mixer;
    platform::audio::ScopedMixer scope(mixer);
    // The sound manager's part: it initialises the library and closes it.
    Vivra::FMOD_INSTANCE* fmod = Vivra::AcquireFmodInstance();
    fmod->FSOUND_Init(44100, 64, 2);
    {
        Vivra::FModMusicInterface music(nullptr);
        ASSERT_TRUE(music.LoadTrack(1, Fixture("tone.mod")));
        EXPECT_FALSE(music.LoadTrack(2, Fixture("missing.mod")));
        ExpectFadeInFollowsTheVolume(music, mixer, 1);
        music.StopAllTracks();
        EXPECT_FALSE(music.IsTrackPlaying(1));
        EXPECT_EQ(NextBlockRms(mixer), 0.0);
    }
    fmod->FSOUND_Close();
    Vivra::ReleaseFmodInstance();
    EXPECT_EQ(mixer.VoiceCount(), 0u);
}

} // namespace

} // namespace music_end_to_end_test
