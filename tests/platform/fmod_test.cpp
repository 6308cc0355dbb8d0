#include "platform/fmod.h"

#include "platform/audio/mixer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace fmod_test {

namespace {

using namespace platform::fmod;

class FmodStandIn : public testing::Test {
protected:
    FmodStandIn() : m_scope(mixer), m_module(platform::LoadModule("fmod.dll"))
    {
        // The window and buffer size are set before Init, the order in which FMOD expects its
        // setup calls.
        get<SetHWND>("_FSOUND_SetHWND@4")(nullptr);
        get<SetBufferSize>("_FSOUND_SetBufferSize@4")(200);
        get<Init>("_FSOUND_Init@12")(44100, 64, 2);
    }
    ~FmodStandIn() override
    {
        get<Close>("_FSOUND_Close@0")();
        platform::FreeModule(m_module);
    }

    // F must match the function's real signature, as the cast checks nothing. The number after @
    // is the stdcall argument size in bytes: Sample_Lock@28 takes seven arguments of 4 bytes.
    template <typename F>
    F get(const char* name)
    {
        F function = reinterpret_cast<F>(platform::FindModuleFunction(m_module, name));
        EXPECT_NE(function, nullptr) << name;
        return function;
    }

    std::string fixture(const char* name) { return std::string(BRANNOC_AUDIO_FIXTURES) + "/" + name; }

    // Declared before m_scope, so it is built first and destroyed last and outlives the scope that
    // refers to it.
    platform::audio::Mixer mixer;

private:
    platform::audio::ScopedMixer m_scope;
    platform::Module* m_module;
};

TEST_F(FmodStandIn, Mp3SamplesDecodeToSixteenBitsAndLockWhole)
{
    Sample* sample = get<SampleLoad>("_FSOUND_Sample_Load@16")(-1, fixture("tone.mp3").c_str(), 0, 0);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(get<SampleGetMode>("_FSOUND_Sample_GetMode@4")(sample), kMode16Bits | kModeMono);
    int frequency = 0, volume = 0, pan = 0, priority = 0;
    ASSERT_EQ(get<SampleGetDefaults>("_FSOUND_Sample_GetDefaults@20")(sample, &frequency, &volume, &pan, &priority), 1);
    EXPECT_EQ(frequency, 44100);
    const unsigned frames = get<SampleGetLength>("_FSOUND_Sample_GetLength@4")(sample);
    EXPECT_GE(frames, 44100u);

    void* part1 = nullptr;
    // part2 and length2 start non-zero so that the checks prove the lock cleared them.
    void* part2 = reinterpret_cast<void*>(1);
    unsigned length1 = 0, length2 = 7;
    // 16-bit mono takes 2 bytes per frame.
    const int bytes = int(frames * 2);
    ASSERT_EQ(get<SampleLock>("_FSOUND_Sample_Lock@28")(sample, 0, bytes, &part1, &part2, &length1, &length2), 1);
    EXPECT_NE(part1, nullptr);
    EXPECT_EQ(length1, unsigned(bytes));
    EXPECT_EQ(part2, nullptr);
    EXPECT_EQ(length2, 0u);
    EXPECT_EQ(get<SampleUnlock>("_FSOUND_Sample_Unlock@20")(sample, part1, part2, length1, length2), 1);
    // Past the data: refused.
    EXPECT_EQ(get<SampleLock>("_FSOUND_Sample_Lock@28")(sample, 2, bytes, &part1, &part2, &length1, &length2), 0);
    get<SampleFree>("_FSOUND_Sample_Free@4")(sample);
    EXPECT_EQ(get<SampleGetMode>("_FSOUND_Sample_GetMode@4")(sample), 0u);

    // Only files on disk, and only MP3.
    EXPECT_EQ(get<SampleLoad>("_FSOUND_Sample_Load@16")(-1, fixture("missing.mp3").c_str(), 0, 0), nullptr);
    EXPECT_EQ(get<SampleLoad>("_FSOUND_Sample_Load@16")(-1, fixture("tone.mp3").c_str(), 0, 100), nullptr);
}

TEST_F(FmodStandIn, SongsPlayLoopSeekAndTakeTheirVolume)
{
    Song* song = get<LoadSong>("_FMUSIC_LoadSong@4")(fixture("tone.mod").c_str());
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(get<SongCall>("_FMUSIC_IsPlaying@4")(song), 0);
    EXPECT_EQ(get<SetLooping>("_FMUSIC_SetLooping@8")(song, kLoop), 1);
    EXPECT_EQ(get<SetLooping>("_FMUSIC_SetLooping@8")(song, 0), 0);
    EXPECT_EQ(get<SetMasterVolume>("_FMUSIC_SetMasterVolume@8")(song, 0), 1);
    // Volumes run from 0 to 100, so 101 is refused.
    EXPECT_EQ(get<SetMasterVolume>("_FMUSIC_SetMasterVolume@8")(song, 101), 0);
    ASSERT_EQ(get<SongCall>("_FMUSIC_PlaySong@4")(song), 1);
    // Order 3 is accepted and 4 refused: this song's orders end at 3.
    EXPECT_EQ(get<SetOrder>("_FMUSIC_SetOrder@8")(song, 3), 1);
    EXPECT_EQ(get<SetOrder>("_FMUSIC_SetOrder@8")(song, 4), 0);
    // Two 16-bit values for each of the 4410 frames.
    std::vector<std::int16_t> out(2 * 4410);
    mixer.Render(out.data(), 4410);
    EXPECT_EQ(out, std::vector<std::int16_t>(out.size(), 0));  // volume 0
    ASSERT_EQ(get<SetMasterVolume>("_FMUSIC_SetMasterVolume@8")(song, 100), 1);
    mixer.Render(out.data(), 4410);
    EXPECT_NE(out, std::vector<std::int16_t>(out.size(), 0));
    EXPECT_EQ(get<SongCall>("_FMUSIC_IsPlaying@4")(song), 1);
    ASSERT_EQ(get<SongCall>("_FMUSIC_StopSong@4")(song), 1);
    EXPECT_EQ(get<SongCall>("_FMUSIC_IsPlaying@4")(song), 0);

    EXPECT_EQ(get<LoadSong>("_FMUSIC_LoadSong@4")(fixture("missing.mod").c_str()), nullptr);
    // A handle this library never gave is refused.
    Song* stranger = reinterpret_cast<Song*>(&out);
    EXPECT_EQ(get<SongCall>("_FMUSIC_PlaySong@4")(stranger), 0);
    // Closing frees every song.
    get<Close>("_FSOUND_Close@0")();
    EXPECT_EQ(mixer.VoiceCount(), 0u);
    // Only the handle's value is used here, as the song is already freed. The fixture's destructor
    // calls Close once more.
    EXPECT_EQ(get<SongCall>("_FMUSIC_IsPlaying@4")(song), 0);
}

} // namespace

} // namespace fmod_test
