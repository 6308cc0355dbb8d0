/*
 * Checks that a sound manager built with fmod enabled holds the shared fmod instance for as long
 * as it lives and decodes an MP3 into a slot, while one built without fmod refuses the same file.
 */
#include "engine/sound/DSoundManager.h"
#include "engine/sound/FModInstance.h"

#include "support/sound_fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace fmod_sound_test {

namespace {

using testing_support::SoundBed;

TEST(FModSound, TheManagerStartsAndClosesFmodAndDecodesMp3Sounds)
{
    SoundBed bed;
    const std::string tone = std::string(BRANNOC_AUDIO_FIXTURES) + "/tone";
    {
        Vivra::DSoundManager manager(SoundBed::Window(), true);
        ASSERT_TRUE(manager.HasDevice());
        ASSERT_NE(Vivra::CurrentFmodInstance(), nullptr);
        ASSERT_TRUE(manager.LoadSoundSlot(3, tone));
        const platform::WAVEFORMATEX format = testing_support::SlotFormat(manager, 3);
        EXPECT_EQ(format.nChannels, 1);
        EXPECT_EQ(format.wBitsPerSample, 16);
        EXPECT_EQ(format.nSamplesPerSec, 44100u);
        // One second of tone, with the encoder's delay and padding.
        EXPECT_GE(manager.SlotDataSize(3), 2 * 44100u);
        // The bounds are in bytes of 16-bit mono: 88200 for the second itself, up to 97416 with
        // four MP3 frames of 1152 samples.
        EXPECT_LE(manager.SlotDataSize(3), 2 * (44100u + 4 * 1152u));
        const std::string bytes = testing_support::SlotBytes(manager, 3);
        // Compared with as many zero bytes, so a decode that yields silence fails.
        EXPECT_NE(bytes, std::string(bytes.size(), '\0'));
        EXPECT_FALSE(manager.LoadSoundSlot(4, tone + "-missing"));
    }
    // The manager's reference was the last.
    EXPECT_EQ(Vivra::CurrentFmodInstance(), nullptr);

    // Without fmod an MP3 file is never tried.
    Vivra::DSoundManager plain(SoundBed::Window(), false);
    EXPECT_FALSE(plain.LoadSoundSlot(3, tone));
}

} // namespace

} // namespace fmod_sound_test
