// The DirectSound stand-in: devices, buffers over mixer voices, their
// formats, levels, duplicates and the fault plan.
#include "platform/audio/dsound.h"

#include "platform/audio/dsound_control.h"
#include "platform/audio/mixer.h"
#include "platform/module.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace dsound_test {

namespace {

using namespace platform;

// The address of a static int serves as a window handle: not null and the same on every call. A
// null window is refused by SetCooperativeLevel.
HWND Window()
{
    static int token;
    return reinterpret_cast<HWND>(&token);
}

WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits)
{
    // Bytes in one frame: 2 for 16-bit mono, so 44100 Hz gives 88200 bytes a second. The division
    // drops fractions, so 12-bit mono gets 1.
    const WORD align = WORD(channels * bits / 8);
    return WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rate, align * rate, align, bits, 0};
}

// Gives each test a device at priority level, obtained through the module's exported function, and
// a mixer of its own to render from. Tests release the buffers they create; the fixture releases
// only the device.
class DSoundTest : public ::testing::Test {
protected:
    DSoundTest()
    {
        auto create = reinterpret_cast<DirectSoundCreateFunction>(FindModuleFunction(m_module, "DirectSoundCreate"));
        EXPECT_NE(create, nullptr);
        EXPECT_EQ(create(nullptr, &device, nullptr), DS_OK);
        // A device makes no buffers until it has a co-operative level, so this comes before
        // anything a test does.
        EXPECT_EQ(device->SetCooperativeLevel(Window(), DSSCL_PRIORITY), DS_OK);
    }
    ~DSoundTest() override
    {
        // The device goes before the module its creating function came from.
        device->Release();
        FreeModule(m_module);
    }

    // A 16-bit mono buffer at the mixer's rate holding samples.
    IDirectSoundBuffer* Filled(const std::vector<std::int16_t>& samples)
    {
        WAVEFORMATEX format = Pcm(1, 44100, 16);
        // The size is in bytes, two for each sample.
        DSBUFFERDESC description{sizeof(DSBUFFERDESC), 0x80EA, DWORD(samples.size() * 2), 0, &format};
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(device->CreateSoundBuffer(&description, &buffer, nullptr), DS_OK);
        void* bytes = nullptr;
        DWORD size = 0;
        // Locking the whole buffer from offset 0 cannot wrap round its end, so no second region is
        // asked for.
        EXPECT_EQ(buffer->Lock(0, description.dwBufferBytes, &bytes, &size, nullptr, nullptr, 0), DS_OK);
        std::memcpy(bytes, samples.data(), size);
        EXPECT_EQ(buffer->Unlock(bytes, size, nullptr, 0), DS_OK);
        // The caller owns this reference and must release it.
        return buffer;
    }
    std::vector<std::int16_t> Render(std::size_t frames)
    {
        // The mixer writes stereo, left then right, so each frame takes two samples.
        std::vector<std::int16_t> out(frames * 2);
        mixer.Render(out.data(), frames);
        return out;
    }

    // The order of these members matters: the mixer is built before the guard that refers to it
    // and destroyed after it.
    audio::Mixer mixer;
    audio::ScopedMixer useMixer{mixer};
    ScopedDSoundReset reset;
    IDirectSound* device = nullptr;

private:
    // Set before the constructor body runs, which already looks up a function in it.
    Module* m_module = LoadModule("dsound.dll");
};

TEST_F(DSoundTest, BufferFormatsAndSizes)
{
    // Rates from 1000 to 192000 are accepted with both ends included, and 999 and 192001 are not.
    // Sizes run from 4 to 0x0FFFFFFF bytes and need not be whole frames: 0x0FFFFFFF / 64 = 4194303
    // is odd, yet it is accepted for 2-byte frames. A block align of 4 is refused for 16-bit mono,
    // where it must be 2.
    const struct {
        WAVEFORMATEX format;
        DWORD bytes;
        HRESULT result;
    } table[] = {
        {Pcm(1, 44100, 16), 4, DS_OK},
        {Pcm(2, 1000, 8), 0x0FFFFFFF / 64, DS_OK},
        {Pcm(2, 192000, 16), 400, DS_OK},
        {Pcm(3, 44100, 16), 400, DSERR_BADFORMAT},
        {Pcm(1, 44100, 12), 400, DSERR_BADFORMAT},
        {Pcm(1, 999, 16), 400, DSERR_BADFORMAT},
        {Pcm(1, 192001, 16), 400, DSERR_BADFORMAT},
        {WAVEFORMATEX{3, 1, 44100, 176400, 4, 32, 0}, 400, DSERR_BADFORMAT},
        {WAVEFORMATEX{WAVE_FORMAT_PCM, 1, 44100, 88200, 4, 16, 0}, 400, DSERR_BADFORMAT},
        {Pcm(1, 44100, 16), 3, DSERR_INVALIDPARAM},
        {Pcm(1, 44100, 16), 0x10000000, DSERR_INVALIDPARAM},
    };
    for (const auto& row : table) {
        WAVEFORMATEX format = row.format;
        DSBUFFERDESC description{sizeof(DSBUFFERDESC), 0x80EA, row.bytes, 0, &format};
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(device->CreateSoundBuffer(&description, &buffer, nullptr), row.result)
            << format.nChannels << " " << format.nSamplesPerSec << " " << format.wBitsPerSample << " " << row.bytes;
        // A refused request leaves the pointer null, so only created buffers are examined and
        // released.
        if (buffer != nullptr) {
            WAVEFORMATEX back{};
            DWORD needed = 0;
            // Called without a destination, GetFormat reports the bytes it needs; the second call
            // then fills them in.
            EXPECT_EQ(buffer->GetFormat(nullptr, 0, &needed), DS_OK);
            EXPECT_EQ(needed, sizeof(WAVEFORMATEX));
            EXPECT_EQ(buffer->GetFormat(&back, needed, nullptr), DS_OK);
            EXPECT_EQ(std::memcmp(&back, &format, sizeof(format)), 0);
            // A secondary buffer keeps the format it was created with, and refuses even that same
            // one.
            EXPECT_EQ(buffer->SetFormat(&format), DSERR_INVALIDCALL);
            buffer->Release();
        }
    }
    DSBUFFERDESC wrongSize{sizeof(DSBUFFERDESC) - 1, 0, 400, 0, nullptr};
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(device->CreateSoundBuffer(&wrongSize, &buffer, nullptr), DSERR_INVALIDPARAM);
    // Neither the released buffers nor the refused requests may leave a live one behind.
    EXPECT_EQ(LiveDSoundBuffers(), 0);
}

TEST_F(DSoundTest, DuplicatesShareTheBytesAndKeepTheirOwnLevels)
{
    IDirectSoundBuffer* original = Filled({1000, -1000, 2000, -2000});
    // Set before duplicating, because the copy starts out with the original's pan.
    ASSERT_EQ(original->SetPan(-500), DS_OK);
    IDirectSoundBuffer* copy = nullptr;
    ASSERT_EQ(device->DuplicateSoundBuffer(original, &copy), DS_OK);
    LONG pan = 0;
    copy->GetPan(&pan);
    EXPECT_EQ(pan, -500);

    // Full right pan silences the left side; beyond it the pan stays.
    EXPECT_EQ(copy->SetPan(10000), DS_OK);
    EXPECT_EQ(copy->SetPan(10001), DSERR_INVALIDPARAM);
    // Volume only attenuates: 0 is the top, so 1 is out of range.
    EXPECT_EQ(copy->SetVolume(1), DSERR_INVALIDPARAM);
    copy->GetPan(&pan);
    EXPECT_EQ(pan, 10000);
    original->GetPan(&pan);
    EXPECT_EQ(pan, -500);

    ASSERT_EQ(copy->Play(0, 0, 0), DS_OK);
    DWORD status = 0;
    EXPECT_EQ(copy->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);
    // Play state belongs to each buffer, so the original stays stopped while its copy plays.
    original->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(Render(2), (std::vector<std::int16_t>{0, 1000, 0, -1000}));
    // Positions are in bytes: 6 / 2 is frame 3, which holds -2000. Byte 8 is the buffer's length
    // and already out of range.
    ASSERT_EQ(copy->SetCurrentPosition(6), DS_OK);  // frame 3
    EXPECT_EQ(Render(1), (std::vector<std::int16_t>{0, -2000}));
    EXPECT_EQ(copy->SetCurrentPosition(8), DSERR_INVALIDPARAM);

    ASSERT_EQ(copy->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    copy->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // Stopping clears the looping flag along with the playing one.
    EXPECT_EQ(copy->Stop(), DS_OK);
    copy->GetStatus(&status);
    EXPECT_EQ(status, 0u);

    original->Release();  // the duplicate keeps the bytes
    // Rewound and centred again, the copy plays the first sample on both sides.
    copy->SetCurrentPosition(0);
    copy->SetPan(0);
    copy->Play(0, 0, 0);
    EXPECT_EQ(Render(1), (std::vector<std::int16_t>{1000, 1000}));
    copy->Release();
    // The voices go with their buffers once both are released.
    EXPECT_EQ(mixer.VoiceCount(), 0u);
}

TEST_F(DSoundTest, VolumeIsHundredthsOfADecibel)
{
    IDirectSoundBuffer* buffer = Filled({10000, 10000});
    // -2000 is -20 dB, and 10^(-2000/2000) = 0.1, so 10000 comes out as 1000.
    ASSERT_EQ(buffer->SetVolume(-2000), DS_OK);  // a tenth
    buffer->Play(0, 0, 0);
    EXPECT_EQ(Render(1), (std::vector<std::int16_t>{1000, 1000}));
    buffer->Release();
}

TEST_F(DSoundTest, ThePrimaryBufferTakesAFormatAtPriorityLevel)
{
    // A primary buffer is described with no size and no format; giving it a size is refused
    // further down.
    DSBUFFERDESC description{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&description, &primary, nullptr), DS_OK);
    WAVEFORMATEX format = Pcm(2, 44100, 16);
    EXPECT_EQ(primary->SetFormat(&format), DS_OK);
    WAVEFORMATEX back{};
    primary->GetFormat(&back, sizeof(back), nullptr);
    // 44100 frames of 4 bytes.
    EXPECT_EQ(back.nAvgBytesPerSec, 176400u);
    // The level is checked at each SetFormat call, so lowering it afterwards makes the same format
    // fail on the same buffer.
    ASSERT_EQ(device->SetCooperativeLevel(Window(), DSSCL_NORMAL), DS_OK);
    EXPECT_EQ(primary->SetFormat(&format), DSERR_PRIOLEVELNEEDED);
    IDirectSoundBuffer* copy = nullptr;
    EXPECT_EQ(device->DuplicateSoundBuffer(primary, &copy), DSERR_INVALIDCALL);
    primary->Release();

    description.dwBufferBytes = 100;
    EXPECT_EQ(device->CreateSoundBuffer(&description, &primary, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DSERR_INVALIDPARAM);
    EXPECT_EQ(device->SetCooperativeLevel(Window(), 3), DSERR_INVALIDPARAM);
}

TEST_F(DSoundTest, TheFaultPlanAnswersOnceOrAlways)
{
    IDirectSoundBuffer* buffer = Filled({1, 2});
    IDirectSoundBuffer* copy = nullptr;
    // Without a repeat argument the fault answers a single call, and the next duplicate succeeds.
    FailDSoundCall("DuplicateSoundBuffer", DSERR_OUTOFMEMORY);
    EXPECT_EQ(device->DuplicateSoundBuffer(buffer, &copy), DSERR_OUTOFMEMORY);
    EXPECT_EQ(copy, nullptr);
    ASSERT_EQ(device->DuplicateSoundBuffer(buffer, &copy), DS_OK);
    copy->Release();

    // The last argument lets one call through before the fault starts, and Always then keeps it
    // failing.
    FailDSoundCall("Lock", DSERR_BUFFERLOST, FaultRepeat::Always, 1);
    void* bytes = nullptr;
    DWORD size = 0;
    EXPECT_EQ(buffer->Lock(0, 4, &bytes, &size, nullptr, nullptr, 0), DS_OK);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(buffer->Lock(0, 4, &bytes, &size, nullptr, nullptr, 0), DSERR_BUFFERLOST);
    // Five is one Lock inside Filled, one that succeeded and three that failed: refused calls
    // count too.
    EXPECT_EQ(DSoundCallCount("Lock"), 5);
    // Resetting drops both the planned fault and the counts, while the existing buffer stays
    // usable.
    ResetDSoundForTesting();
    EXPECT_EQ(buffer->Lock(0, 4, &bytes, &size, nullptr, nullptr, 0), DS_OK);
    EXPECT_EQ(DSoundCallCount("Lock"), 1);
    buffer->Release();

    // A device before any co-operative level makes no buffers.
    IDirectSound* fresh = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &fresh, nullptr), DS_OK);
    WAVEFORMATEX format = Pcm(1, 44100, 16);
    DSBUFFERDESC description{sizeof(DSBUFFERDESC), 0x80EA, 4, 0, &format};
    // The description itself is valid, as the first row of the format table shows, so only the
    // missing level can be the cause.
    EXPECT_EQ(fresh->CreateSoundBuffer(&description, &buffer, nullptr), DSERR_PRIOLEVELNEEDED);
    fresh->Release();
}

} // namespace

} // namespace dsound_test
