/*
 * Checks the mixer by feeding it a few known samples and comparing the exact 16-bit stereo it
 * renders. Samples go into a PcmBlock, which becomes a source and then a voice; Play starts the
 * voice, and each Render call moves it on while its gains, the sum over voices and the clamping
 * are applied. Most tests use a mixer that opens no device, so the frames they ask for are the
 * only ones consumed. The MixerThreads tests instead let time pass by itself and poll until a
 * callback or the end of a sound is seen.
 */
#include "platform/audio/mixer.h"
#include "support/env_guard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace mixer_test {

namespace {

using platform::audio::Mixer;
using platform::audio::PcmBlock;
using platform::audio::VoiceId;

// Stores the samples as little-endian byte pairs. Going through an unsigned type first keeps
// negative values right: -1000 is 0xFC18 and becomes 0x18, 0xFC.
std::shared_ptr<PcmBlock> Block16(std::vector<std::int16_t> samples, std::uint32_t rate = 44100,
                                  std::uint16_t channels = 1)
{
    auto block = std::make_shared<PcmBlock>();
    block->format = {rate, channels, 16};
    for (std::int16_t s : samples) {
        block->bytes.push_back(std::uint8_t(std::uint16_t(s) & 0xFF));
        block->bytes.push_back(std::uint8_t(std::uint16_t(s) >> 8));
    }
    return block;
}

// Takes raw bytes, since 8-bit samples are unsigned with 0x80 as silence.
std::shared_ptr<PcmBlock> Block8(std::vector<std::uint8_t> bytes)
{
    auto block = std::make_shared<PcmBlock>();
    block->format = {44100, 1, 8};
    block->bytes = std::move(bytes);
    return block;
}

// Adds a voice and starts it at its default gains, which leave samples unchanged. An id of 0 would
// mean the source was refused.
VoiceId AddPlaying(Mixer& mixer, std::shared_ptr<PcmBlock> block, bool loop = false)
{
    const VoiceId id = mixer.AddVoice(platform::audio::MakePcmSource(std::move(block)));
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(mixer.Play(id, loop));
    return id;
}

std::vector<std::int16_t> Render(Mixer& mixer, std::size_t frames)
{
    // Filled with 12345 so that a frame Render fails to write shows up as wrong and does not pass
    // for silence.
    std::vector<std::int16_t> out(frames * 2, 12345);
    mixer.Render(out.data(), frames);
    return out;
}

using Frames = std::vector<std::int16_t>;  // left, right, left, right, ...

struct SampleCase {
    const char* what;
    std::shared_ptr<PcmBlock> block;
    std::int32_t volume;  // DirectSound levels
    std::int32_t pan;
    double master;
    // Its length also sets how many frames are rendered; frames beyond the block's data check the
    // silence after the end.
    Frames expected;
};

TEST(Mixer, ExactSamplesFollowTheDocumentedArithmetic)
{
    // An 8-bit sample becomes (byte - 0x80) * 256, so 0xFF gives 127 * 256 = 32512. At 22,050 Hz
    // position 2.5 has no next frame to blend with, so the last sample, 2000, is held once more
    // before silence.
    const std::vector<SampleCase> cases = {
        {"16-bit mono at the output rate feeds both channels", Block16({1000, -1000}), 0, 0, 1.0,
         {1000, 1000, -1000, -1000, 0, 0}},
        // 10^(-605/2000) = 0.49831: 498.3 rounds to 498.
        {"volume -605", Block16({1000}), -605, 0, 1.0, {498, 498, 0, 0}},
        {"volume -10000 is silence", Block16({1000}), -10000, 0, 1.0, {0, 0}},
        // 10^(-500/2000) = 0.56234 on the right only.
        {"pan -500", Block16({1000}), 0, -500, 1.0, {1000, 562, 0, 0}},
        {"pan 500", Block16({1000}), 0, 500, 1.0, {562, 1000}},
        {"pan 10000 silences the left", Block16({1000}), 0, 10000, 1.0, {0, 1000}},
        {"8-bit samples are unsigned", Block8({0x80, 0xFF, 0x00}), 0, 0, 1.0,
         {0, 0, 32512, 32512, -32768, -32768}},
        // Step 0x8000: positions 0, 0.5, 1, 1.5, 2, then the end.
        {"22,050 Hz is interpolated", Block16({0, 1000, 2000}, 22050), 0, 0, 1.0,
         {0, 0, 500, 500, 1000, 1000, 1500, 1500, 2000, 2000, 2000, 2000, 0, 0}},
        {"master 0.5", Block16({1000}), 0, 0, 0.5, {500, 500}},
        // 1001 * 0.5 = 500.5 rounds away from zero, both ways.
        {"halves round away from zero", Block16({1001, -1001}), 0, 0, 0.5, {501, 501, -501, -501}},
        {"stereo keeps its channels", Block16({100, -200, 300, -400}, 44100, 2), 0, 0, 1.0,
         {100, -200, 300, -400}},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new mixer for each case, so no voice or master volume carries over to the next.
        Mixer mixer;
        mixer.SetMasterVolume(c.master);
        const VoiceId id = AddPlaying(mixer, c.block);
        const auto gains = platform::audio::LevelsToGains(c.volume, c.pan);
        // Set before the first Render, so the gains hold from the first frame on.
        ASSERT_TRUE(mixer.SetGains(id, gains.left, gains.right));
        EXPECT_EQ(Render(mixer, c.expected.size() / 2), c.expected);
    }
}

TEST(Mixer, VoicesAreSummedAndClamped)
{
    Mixer mixer;
    AddPlaying(mixer, Block16({30000, -30000, 1000}));
    AddPlaying(mixer, Block16({30000, -30000, 1000}));
    // 30000 + 30000 = 60000 must stop at 32767; cut to 16 bits it would wrap to -5536. The third
    // frame, 2000, shows that smaller sums pass unchanged.
    EXPECT_EQ(Render(mixer, 3), (Frames{32767, 32767, -32768, -32768, 2000, 2000}));
}

TEST(Mixer, AVoiceThatDoesNotLoopStopsAtItsEndAndALoopingOneWraps)
{
    Mixer mixer;
    const VoiceId once = AddPlaying(mixer, Block16({1, 2}));
    EXPECT_EQ(Render(mixer, 3), (Frames{1, 1, 2, 2, 0, 0}));
    // The voice stops itself once rendering runs past its data; nobody has called Stop.
    EXPECT_FALSE(mixer.IsPlaying(once));

    Mixer looping;
    const VoiceId loop = AddPlaying(looping, Block16({1, 2}), true);
    EXPECT_EQ(Render(looping, 5), (Frames{1, 1, 2, 2, 1, 1, 2, 2, 1, 1}));
    EXPECT_TRUE(looping.IsPlaying(loop));
    // Interpolation across the wrap takes the first frame as the next one.
    Mixer slow;
    AddPlaying(slow, Block16({0, 1000}, 22050), true);
    // At position 1.5 the blend is between 1000 and the first frame's 0, which gives 500. A voice
    // that does not loop would hold 1000 there.
    EXPECT_EQ(Render(slow, 4), (Frames{0, 0, 500, 500, 1000, 1000, 500, 500}));
}

TEST(Mixer, VoicesStopSeekAndGo)
{
    Mixer mixer;
    const VoiceId id = AddPlaying(mixer, Block16({10, 20, 30, 40}));
    EXPECT_EQ(Render(mixer, 1), (Frames{10, 10}));
    ASSERT_TRUE(mixer.Stop(id));
    EXPECT_EQ(Render(mixer, 1), (Frames{0, 0}));
    // The position counts frames and stands still while the voice is stopped, even though a frame
    // of silence was rendered.
    EXPECT_EQ(mixer.Position(id), 1u);
    // Play goes on from the stored position and does not rewind, so the next frame is 20.
    ASSERT_TRUE(mixer.Play(id, false));
    EXPECT_EQ(Render(mixer, 1), (Frames{20, 20}));
    // Seeking works on a playing voice: frame 3 is the last, so 40 is followed by silence.
    ASSERT_TRUE(mixer.Seek(id, 3));
    EXPECT_EQ(Render(mixer, 2), (Frames{40, 40, 0, 0}));
    EXPECT_TRUE(mixer.RemoveVoice(id));
    // Calls with a removed id return false.
    EXPECT_FALSE(mixer.Play(id, false));
    EXPECT_FALSE(mixer.RemoveVoice(id));
    EXPECT_EQ(mixer.VoiceCount(), 0u);
}

TEST(Mixer, BadBlocksAndIdsAreRefused)
{
    Mixer mixer;
    auto block = Block16({1});
    // Only the bit depth is changed, so the refusal can be due to nothing else; the next case does
    // the same with a rate of 0.
    block->format.bits = 24;
    EXPECT_EQ(mixer.AddVoice(platform::audio::MakePcmSource(block)), 0u);
    block->format = {0, 1, 16};
    EXPECT_EQ(mixer.AddVoice(platform::audio::MakePcmSource(block)), 0u);
    EXPECT_EQ(mixer.AddVoice(nullptr), 0u);
    // No voice of this mixer has this id.
    EXPECT_FALSE(mixer.SetGains(12345, 1, 1));
    // A block cut inside a frame plays its whole frames only.
    auto odd = Block16({7, 8});
    // Three bytes are left, one whole frame and half of another, so 7 plays and 8 does not.
    odd->bytes.pop_back();
    AddPlaying(mixer, odd);
    EXPECT_EQ(Render(mixer, 2), (Frames{7, 7, 0, 0}));
}

TEST(Mixer, ProcessWideMixerCanBeReplaced)
{
    Mixer own;
    {
        // Installs the mixer for this block only; it must live longer than the guard that refers
        // to it.
        platform::audio::ScopedMixer scoped(own);
        EXPECT_EQ(&platform::audio::CurrentMixer(), &own);
    }
    EXPECT_NE(&platform::audio::CurrentMixer(), &own);
}

TEST(MixerThreads, TheDeviceOpensAndCallsForSamples)
{
    // OnDemand lets RequestDevice open an output, which a mixer made without an argument never
    // does.
    Mixer mixer(Mixer::DeviceUse::OnDemand);
    mixer.RequestDevice();
    ASSERT_TRUE(mixer.HasDevice());
    // Looping keeps the voice sounding however long the wait below lasts.
    AddPlaying(mixer, Block16(std::vector<std::int16_t>(44100, 100)), true);
    // The dummy driver calls back at the pace of the sound; wait for the
    // first calls, however long the machine takes.
    for (int i = 0; i < 2000 && mixer.CallbackCount() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A second callback shows that the device keeps asking for samples.
    EXPECT_GE(mixer.CallbackCount(), 2u);
}

// With no sound card a sound played once must still end, as it would be
// heard to end: the game keeps its playing sounds until they end, and with
// 32 of them never ending no further sound would start.
TEST(MixerThreads, ASoundPlayedWithoutASoundCardStillEnds)
{
    testing_support::EnvGuard env;
    // Set before the device is requested, so that opening it fails. The guard is declared before
    // the mixer and therefore outlives it.
    env.set("SDL_AUDIODRIVER", "no-such-driver");
    Mixer mixer(Mixer::DeviceUse::OnDemand);
    mixer.RequestDevice();
    // A tenth of a second of sound; the bound only keeps a failure short.
    const VoiceId id = AddPlaying(mixer, Block16(std::vector<std::int16_t>(4410, 100)));
    // At most 2000 waits of 5 ms, about ten seconds, for a sound of 4410 / 44100 = 0.1 s.
    for (int i = 0; i < 2000 && mixer.IsPlaying(id); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(mixer.IsPlaying(id));
    // The position rests at the length of the sound, neither past it nor back at 0.
    EXPECT_EQ(mixer.Position(id), 4410u);
}

TEST(Mixer, AMixerWithoutDeviceNeverOpensOne)
{
    Mixer mixer;
    // The request has no effect here, so nothing but a test's own Render calls can move a voice.
    mixer.RequestDevice();
    EXPECT_FALSE(mixer.HasDevice());
    EXPECT_EQ(mixer.CallbackCount(), 0u);
}

} // namespace

} // namespace mixer_test
