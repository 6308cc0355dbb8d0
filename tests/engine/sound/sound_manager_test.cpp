// The sound manager's slots, instances, volumes and pans, heard through the
// DirectSound stand-in and a mixer without device.
#include "engine/sound/DSoundManager.h"

#include "platform/message_box.h"
#include "platform/time.h"
#include "support/sound_fixtures.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace sound_manager_test {

namespace {

using namespace testing_support;
using Samples = std::vector<std::int16_t>;

// 16-bit mono at the mixer's own rate: one frame of output per sample.
const std::string kTone = WaveFile(FmtChunk(1, 1, 44100, 16) + Chunk("data", Pcm16({1000, -1000, 0, 32767})));

// Repeats each sample for left and right, interleaved as the mixer renders them: {1000, -1000}
// gives {1000, 1000, -1000, -1000}.
Samples Stereo(const Samples& mono)
{
    Samples out;
    for (std::int16_t s : mono) {
        out.push_back(s);
        out.push_back(s);
    }
    return out;
}

platform::LONG VolumeOf(Vivra::SoundInstance* instance)
{
    // 1 lies outside DirectSound's volume range of -10000 to 0, so a GetVolume that wrote nothing
    // would show in the comparison.
    platform::LONG volume = 1;
    // The cast is unchecked: instance must not be null and must really be a DSoundInstance, as
    // those spawned by a manager with a device are.
    static_cast<Vivra::DSoundInstance*>(instance)->Buffer()->GetVolume(&volume);
    return volume;
}

platform::LONG PanOf(Vivra::SoundInstance* instance)
{
    platform::LONG pan = 1;
    static_cast<Vivra::DSoundInstance*>(instance)->Buffer()->GetPan(&pan);
    return pan;
}

TEST(SoundManager, PlaysTheLoadedSamplesExactlyOnBothChannels)
{
    SoundBed bed;
    bed.files.Add("tone.wav", kTone);
    Vivra::DSoundManager manager(SoundBed::Window(), false);
    ASSERT_TRUE(manager.HasDevice());
    ASSERT_TRUE(manager.LoadSoundSlot(3, "tone"));
    Vivra::SoundInstance* instance = manager.SpawnInstance(3);
    ASSERT_NE(instance, nullptr);
    // The first argument asks for looping; the second sets the release flag, which IsRecycled
    // reports once the sound has stopped.
    ASSERT_TRUE(instance->Start(false, true));
    EXPECT_TRUE(instance->IsSounding());
    EXPECT_EQ(bed.Render(4), Stereo({1000, -1000, 0, 32767}));
    bed.Render(1);
    EXPECT_FALSE(instance->IsSounding());

    // Half the effects volume is -605 hundredths of a decibel, a gain of
    // 10^(-605/2000) = 0.49830; it reaches the instance already playing.
    ASSERT_TRUE(instance->Start(false, true));
    manager.SetEffectsVolume(0.5);
    // 1000 x 0.49830 gives 498, and 32767 x 0.49830 = 16327.8 gives 16328.
    EXPECT_EQ(bed.Render(4), Stereo({498, -498, 0, 16328}));
}

TEST(SoundManager, VolumeTableAsTheBufferHearsIt)
{
    SoundBed bed;
    bed.files.Add("tone.wav", kTone);
    Vivra::DSoundManager manager(SoundBed::Window(), false);
    ASSERT_TRUE(manager.LoadSoundSlot(0, "tone"));
    // The two volumes are multiplied before the conversion: 0.2 x 0.2 = 0.04 is silent although
    // neither factor is by itself. The curve stands at -2000 for 0.0432 and already at -10000,
    // DirectSound's silence, for 0.04.
    const struct {
        double effects;
        double base;
        platform::LONG volume;
    } table[] = {{1.0, 1.0, 0},         {0.5, 1.0, -605},    {1.0, 0.1, -1682}, {0.05, 1.0, -1956},
                 {1.0, 0.0432, -2000}, {0.2, 0.2, -10000}, {0.0, 1.0, -10000}};
    for (const auto& row : table) {
        // Both volumes are set before the spawn, so a row tests what a new instance takes over,
        // not an update of a running one.
        manager.SetEffectsVolume(row.effects);
        manager.SetSlotVolume(0, row.base);
        Vivra::SoundInstance* instance = manager.SpawnInstance(0);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(VolumeOf(instance), row.volume) << row.effects << " x " << row.base;
        instance->Recycle();
    }
    EXPECT_EQ(Vivra::DSoundInstance::Attenuation(0.04), -10000);
    // Volumes outside 0 to 1 are held to it: silence below, full above.
    const double inf = std::numeric_limits<double>::infinity();
    // NaN compares false with any bound, so a plain pair of range comparisons would let it through
    // to the conversion; it has to end as silence.
    for (double below : {-0.5, -1e300, -inf, std::nan("")})
        EXPECT_EQ(Vivra::DSoundInstance::Attenuation(below), -10000) << below;
    for (double above : {1.5, 1e300, inf})
        EXPECT_EQ(Vivra::DSoundInstance::Attenuation(above), 0) << above;
}

TEST(SoundManager, SlotPanReachesEveryInstance)
{
    SoundBed bed;
    bed.files.Add("tone.wav", kTone);
    Vivra::DSoundManager manager(SoundBed::Window(), false);
    ASSERT_TRUE(manager.LoadSoundSlot(9, "tone"));
    ASSERT_TRUE(manager.SetSlotPan(9, -500));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(PanOf(manager.SpawnInstance(9)), -500);
}

TEST(SoundManager, FindSoundBySourceLoadsEachNameOnceFromTheTop)
{
    SoundBed bed;
    bed.files.Add("a.wav", kTone);
    bed.files.Add("b.wav", kTone);
    Vivra::DSoundManager manager(SoundBed::Window(), false);
    // Named sounds fill the slots from 255 down, while FirstFreeSlot counts up from 0, so the two
    // kinds of id stay apart as long as there is room between them.
    EXPECT_EQ(manager.FindSoundBySource("a"), 255);
    EXPECT_EQ(manager.FindSoundBySource("b"), 254);
    const int opens = bed.files.calls().open;
    EXPECT_EQ(manager.FindSoundBySource("a"), 255);
    EXPECT_EQ(bed.files.calls().open, opens);
    EXPECT_EQ(manager.FindSoundBySource("missing"), -1);
    EXPECT_EQ(manager.CountLoadedSlots(), 2);
    EXPECT_EQ(manager.FirstFreeSlot(), 0);
    // A failed load leaves its slot free for the next name.
    bed.files.Add("c.wav", kTone);
    EXPECT_EQ(manager.FindSoundBySource("c"), 253);
}

// Callers look a sound up at every play: a name whose files would not load
// is not read again, however often it is asked for.
TEST(SoundManager, FindSoundBySourceReadsAFailedNameOnce)
{
    SoundBed bed;
    // The data chunk states more bytes than the file holds.
    bed.files.Add("cut.wav", WaveFile(FmtChunk(1, 1, 44100, 16) + "data" + Le32(16) + "ab"));
    Vivra::DSoundManager manager(SoundBed::Window(), false);
    EXPECT_EQ(manager.FindSoundBySource("cut"), -1);
    const int opens = bed.files.calls().open;
    // Shows that the first lookup did read files; otherwise the equal counts below would prove
    // nothing.
    EXPECT_GT(opens, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(manager.FindSoundBySource("cut"), -1);
    EXPECT_EQ(bed.files.calls().open, opens);
    EXPECT_EQ(manager.FirstFreeSlot(), 0);
    EXPECT_EQ(manager.CountLoadedSlots(), 0);
}

TEST(SoundManager, ThirtyTwoInstancesAtMostAndFinishedOnesMakeRoom)
{
    SoundBed bed;
    // The clock stands at 0 throughout, so the timed sweep plays no part and room is made by the
    // spawn itself. Declared before the manager, the clock outlives it.
    platform::FakeClock clock(0);
    platform::ScopedClock useClock(clock);
    bed.files.Add("short.wav", kTone);
    bed.files.Add("long.wav", WaveFile(FmtChunk(1, 1, 44100, 16) + Chunk("data", Pcm16(Samples(400, 7)))));
    Vivra::DSoundManager manager(SoundBed::Window(), false);
    ASSERT_TRUE(manager.LoadSoundSlot(1, "short"));
    ASSERT_TRUE(manager.LoadSoundSlot(2, "long"));
    Vivra::SoundInstance* first = manager.SpawnInstance(1);
    ASSERT_TRUE(first->Start(false, true));
    // Counts from 1 because first already holds place 0; 31 looping instances bring the total to
    // 32.
    for (int i = 1; i < 32; ++i)
        ASSERT_TRUE(manager.SpawnInstance(2)->Start(true, true)) << i;
    EXPECT_EQ(manager.SpawnInstance(2), nullptr);

    bed.Render(8);  // the short sound ends, the looping ones go on
    Vivra::SoundInstance* next = manager.SpawnInstance(2);
    ASSERT_NE(next, nullptr);
    // The new instance sits at index 0, where the finished one was, and the table is full again.
    EXPECT_EQ(manager.Instance(0), next);
    EXPECT_EQ(manager.SpawnInstance(2), nullptr);
}

TEST(SoundManager, FinishedInstancesAreSweptOnlyAfterASecond)
{
    SoundBed bed;
    platform::FakeClock clock(0);
    platform::ScopedClock useClock(clock);
    bed.files.Add("short.wav", kTone);
    Vivra::DSoundManager manager(SoundBed::Window(), false);
    ASSERT_TRUE(manager.LoadSoundSlot(1, "short"));
    // Nothing is rendered between the spawns, so no sound has ended when the next one is made and
    // they take places 0, 1 and 2.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(manager.SpawnInstance(1)->Start(false, true));
    bed.Render(8);  // all three have finished

    // Exactly 1000 ms is not enough: the sweep needs more than a second. The spawn still reuses
    // the finished place 0 on its own, and place 2 keeping its finished instance shows that no
    // sweep ran.
    clock.Set(1000);
    manager.SpawnInstance(1);  // takes slot 0; no sweep yet
    EXPECT_NE(manager.Instance(2), nullptr);
    // One millisecond more and the sweep runs before a place is chosen. The instance in place 0
    // was not started and is not swept, so the new one lands in 1.
    clock.Set(1001);
    manager.SpawnInstance(1);  // the sweep empties 1 and 2, the new one takes 1
    EXPECT_NE(manager.Instance(1), nullptr);
    EXPECT_EQ(manager.Instance(2), nullptr);
}

TEST(SoundManager, StartRestartsAndHaltAllKeepsTheReleaseFlag)
{
    SoundBed bed;
    bed.files.Add("tone.wav", kTone);
    Vivra::DSoundManager manager(SoundBed::Window(), false);
    ASSERT_TRUE(manager.LoadSoundSlot(0, "tone"));
    Vivra::SoundInstance* instance = manager.SpawnInstance(0);
    ASSERT_TRUE(instance->Start(false, true));
    EXPECT_EQ(bed.Render(2), Stereo({1000, -1000}));
    ASSERT_TRUE(instance->Start(false, true));
    // Two of the four samples had been played; a resume would give 0 and 32767 here instead of the
    // first two again.
    EXPECT_EQ(bed.Render(2), Stereo({1000, -1000}));

    manager.HaltAllInstances();
    EXPECT_FALSE(instance->IsSounding());
    EXPECT_TRUE(instance->IsRecycled());

    // Halting an instance by itself drops the flag.
    Vivra::SoundInstance* other = manager.SpawnInstance(0);
    ASSERT_TRUE(other->Start(false, true));
    other->Halt();
    EXPECT_FALSE(other->IsRecycled());
}

TEST(SoundManager, IdsOutsideTheSlotsAreRefused)
{
    SoundBed bed;
    bed.files.Add("tone.wav", kTone);
    Vivra::DSoundManager manager(SoundBed::Window(), false);
    // The ids just outside 0 to 255, and the lowest int, written as a subtraction because
    // 2147483648 does not fit an int.
    for (int id : {-1, 256, -2147483647 - 1}) {
        EXPECT_FALSE(manager.LoadSoundSlot(id, "tone")) << id;
        EXPECT_FALSE(manager.SetSlotVolume(id, 0.5)) << id;
        EXPECT_FALSE(manager.SetSlotPan(id, 100)) << id;
        EXPECT_EQ(manager.SpawnInstance(id), nullptr) << id;
        EXPECT_FALSE(manager.LoadWavFile(id, "tone.wav")) << id;
        EXPECT_FALSE(manager.WriteCachedSound(id, "x.wav", "tone.wav")) << id;
        manager.FreeSoundSlot(id);
    }
    EXPECT_EQ(manager.CountLoadedSlots(), 0);
}

TEST(SoundManager, WithoutAWindowLoadsSucceedEmptyAndInstancesAreSilent)
{
    SoundBed bed;
    bed.files.Add("tone.wav", kTone);
    Vivra::DSoundManager manager(nullptr, false);
    EXPECT_FALSE(manager.HasDevice());
    EXPECT_EQ(platform::DSoundCallCount("DirectSoundCreate"), 0);
    EXPECT_TRUE(manager.LoadSoundSlot(4, "tone"));
    EXPECT_EQ(manager.CountLoadedSlots(), 0);
    // Without a device the caller gets a silent instance rather than null, so it can be used as
    // usual; its Start returns false.
    Vivra::SoundInstance* instance = manager.SpawnInstance(4);
    ASSERT_NE(instance, nullptr);
    EXPECT_FALSE(instance->Start(false, true));
    EXPECT_FALSE(instance->IsSounding());
    EXPECT_EQ(bed.files.calls().open, 0);
}

TEST(SoundManager, TheDeviceAsksForPriorityAndAStereoPrimaryFormat)
{
    SoundBed bed;
    {
        Vivra::DSoundManager manager(SoundBed::Window(), false);
        ASSERT_NE(manager.PrimaryBuffer(), nullptr);
        platform::WAVEFORMATEX format{};
        manager.PrimaryBuffer()->GetFormat(&format, sizeof(format), nullptr);
        EXPECT_EQ(format.nChannels, 2);
        EXPECT_EQ(format.nSamplesPerSec, 44100u);
        EXPECT_EQ(format.wBitsPerSample, 16);
        EXPECT_EQ(format.nAvgBytesPerSec, 176400u);
        // The constructor made the first call for the cooperative level; attaching the window
        // again makes the second.
        manager.AttachWindow(SoundBed::Window(), true);
        EXPECT_EQ(platform::DSoundCallCount("SetCooperativeLevel"), 2);
    }
    // The manager ended with the block, and the primary buffer must have gone with it.
    EXPECT_EQ(platform::LiveDSoundBuffers(), 0);

    // Priority refused: the normal level and no primary buffer.
    platform::FailDSoundCall("SetCooperativeLevel", platform::DSERR_INVALIDPARAM);
    Vivra::DSoundManager normal(SoundBed::Window(), false);
    EXPECT_TRUE(normal.HasDevice());
    EXPECT_EQ(normal.PrimaryBuffer(), nullptr);

    // When no device can be created the constructor still completes and leaves a manager without
    // one.
    platform::FailDSoundCall("DirectSoundCreate", platform::DSERR_NODRIVER);
    Vivra::DSoundManager none(SoundBed::Window(), false);
    EXPECT_FALSE(none.HasDevice());
}

TEST(SoundManager, MixerVolumeIsTheMastersVolume)
{
    SoundBed bed;
    Vivra::DSoundManager manager(SoundBed::Window(), false);
    // Goes through to the mixer's master volume, unlike the effects volume, which works on the
    // instances' buffers.
    manager.SetMixerVolume(0.25);
    EXPECT_DOUBLE_EQ(bed.mixer.MasterVolume(), 0.25);
    EXPECT_DOUBLE_EQ(manager.GetMixerVolume(), 0.25);
}

TEST(SoundManager, AFailedDuplicationStopsTheProgramWithAFailureCode)
{
    const struct {
        HRESULT result;
        const char* box;  // null: no box
    } table[] = {{platform::DSERR_OUTOFMEMORY, "DSERR_OUTOFMEMORY"},
                 {platform::DSERR_INVALIDCALL, "DSERR_INVALIDCALL"},
                 {platform::DSERR_NODRIVER, nullptr}};
    for (const auto& row : table) {
        SoundBed bed;
        bed.files.Add("tone.wav", kTone);
        Vivra::DSoundManager manager(SoundBed::Window(), false);
        ASSERT_TRUE(manager.LoadSoundSlot(0, "tone"));
        std::vector<platform::MessageBoxRequest> boxes;
        // The sink refers to boxes, a local of this pass, so it must be replaced before boxes is
        // destroyed. The result 1 is the id of the OK button.
        platform::MessageBoxSink previous = platform::SetMessageBoxSink([&](const platform::MessageBoxRequest& r) {
            boxes.push_back(r);
            return 1;
        });
        // Turns the program's exit into an ExitCalled exception, so the test can read the code and
        // go on.
        ScopedExitHook exitHook;
        // Set after the load, so the failure meets the duplication made by SpawnInstance.
        platform::FailDSoundCall("DuplicateSoundBuffer", row.result);
        int code = -1;
        try {
            manager.SpawnInstance(0);
        } catch (const ExitCalled& exit) {
            code = exit.code;
        }
        // Put back before the checks, since a failed ASSERT leaves the function at once.
        platform::SetMessageBoxSink(previous);
        EXPECT_EQ(code, 1);
        if (row.box == nullptr) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, "Hey");
            EXPECT_EQ(boxes[0].text, row.box);
        }
    }
}

} // namespace

} // namespace sound_manager_test
