// The DirectSound stand-in over the mixer (see dsound.h).
#include "platform/audio/dsound.h"

#include "platform/audio/dsound_control.h"
#include "platform/audio/mixer.h"

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace platform {

namespace {

// One planned failure: the call it waits for, the result it answers with, and whether it is used
// up by answering.
struct SoundFault {
    std::string call;
    HRESULT result;
    FaultRepeat repeat;
    // Matching calls that still succeed before the fault answers; counted down in place.
    int skip;
};

// The mutex guards both the fault list and the counts, since sound calls and the planning
// functions may come from different threads.
struct Plan {
    std::mutex mutex;
    // Searched from the front, so for one call name the fault planned first decides.
    std::vector<SoundFault> faults;
    std::map<std::string, int> counts;
};

Plan& ThePlan()
{
    // Built on first use, which also makes it ready for calls made during static initialization of
    // other code.
    static Plan plan;
    return plan;
}

// Counts primary and static buffers, duplicates included, but not devices.
std::atomic<int> g_liveBuffers{0};

// Counts the call and answers the fault planned for it, or DS_OK.
HRESULT EnterSoundCall(const char* call)
{
    Plan& plan = ThePlan();
    std::lock_guard<std::mutex> hold(plan.mutex);
    // Counted before the search, so a call that is made to fail is counted too.
    ++plan.counts[call];
    for (auto it = plan.faults.begin(); it != plan.faults.end(); ++it) {
        if (it->call != call)
            continue;
        // With skip 2 and FaultRepeat::Once, the first two calls return DS_OK (2 to 1 to 0), the
        // third returns the fault and removes it, and the fourth succeeds. Returning here also
        // means that a later fault for the same call is not counted down while this one is still
        // ahead of it.
        if (it->skip > 0) {
            --it->skip;
            return DS_OK;
        }
        // Copied out first, because erasing the fault destroys the entry it points to.
        const HRESULT result = it->result;
        if (it->repeat == FaultRepeat::Once)
            plan.faults.erase(it);
        return result;
    }
    return DS_OK;
}

// Accepts mono or stereo PCM with 8 or 16 bits. The block size has to agree with the other fields:
// 2 channels × 16 bits / 8 = 4 bytes. It is therefore nonzero in an accepted format, which
// StaticBuffer::SetCurrentPosition relies on when it divides by it.
bool ValidFormat(const WAVEFORMATEX& format)
{
    return format.wFormatTag == WAVE_FORMAT_PCM && (format.nChannels == 1 || format.nChannels == 2) &&
           (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) && format.nSamplesPerSec >= 1000 &&
           format.nSamplesPerSec <= audio::kMaxSourceRate &&
           format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8;
}

HRESULT CopyFormat(const WAVEFORMATEX& from, WAVEFORMATEX* format, DWORD size, DWORD* written)
{
    // A null format is a size query: written receives the number of bytes to provide, and without
    // written there is nothing to answer.
    if (format == nullptr) {
        if (written == nullptr)
            return DSERR_INVALIDPARAM;
        *written = sizeof(WAVEFORMATEX);
        return DS_OK;
    }
    // A smaller destination gets only the leading bytes that fit, and written reports that count.
    const DWORD count = size < sizeof(WAVEFORMATEX) ? size : DWORD(sizeof(WAVEFORMATEX));
    std::memcpy(format, &from, count);
    if (written != nullptr)
        *written = count;
    return DS_OK;
}

// What the device and its primary buffer share.
struct DeviceState {
    explicit DeviceState(audio::Mixer& m) : mixer(m) {}
    // Held by reference, so the mixer has to outlive the device and its buffers.
    audio::Mixer& mixer;
    // 0 until SetCooperativeLevel succeeds; CreateSoundBuffer refuses to work before that. The
    // primary buffer reads it at each SetFormat, so a later change of level takes effect there.
    std::atomic<DWORD> level{0};
};

// AddRef and Release of the device and its buffers: the last Release
// deletes the object.
template <class Interface>
class SoundCounted : public Interface {
public:
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        // The count is kept in a local because no member may be read after the object deletes
        // itself.
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    // Protected, so outside code cannot delete an object directly and has to go through Release.
    ~SoundCounted() override = default;

private:
    // Starts at 1: the creator's reference is the one handed to the caller, so no AddRef follows
    // construction.
    std::atomic<ULONG> m_refs{1};
};

// The live count follows construction and destruction here, so neither kind of buffer has to keep
// it itself. The helpers below give both kinds the same level rules.
class BufferBase : public SoundCounted<IDirectSoundBuffer> {
public:
    BufferBase() { ++g_liveBuffers; }

protected:
    ~BufferBase() override { --g_liveBuffers; }

    // A volume or pan within [low, high] stored into out.
    static HRESULT Level(const char* call, LONG value, LONG low, LONG high, LONG* out)
    {
        if (HRESULT fault = EnterSoundCall(call); Failed(fault))
            return fault;
        // A value out of range is refused, not clamped, and the stored level stays as it was.
        if (value < low || value > high)
            return DSERR_INVALIDPARAM;
        *out = value;
        return DS_OK;
    }
    // Does not pass through EnterSoundCall, so GetVolume and GetPan are neither counted nor open
    // to planned faults.
    static HRESULT Read(LONG* out, LONG value)
    {
        if (out == nullptr)
            return DSERR_INVALIDPARAM;
        *out = value;
        return DS_OK;
    }
};

// The primary buffer only carries the format the application asked for.
class PrimaryBuffer final : public BufferBase {
public:
    // In the format below, 44,100 is the bytes per second: 22,050 frames of two one-byte samples,
    // with a block size of 2.
    explicit PrimaryBuffer(std::shared_ptr<DeviceState> device) : m_device(std::move(device))
    {
        // A fresh device's primary format: 22,050 Hz, 8 bits, stereo.
        m_format = WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 22050, 44100, 2, 8, 0};
    }

    HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) override
    {
        if (HRESULT fault = EnterSoundCall("GetFormat"); Failed(fault))
            return fault;
        return CopyFormat(m_format, format, size, written);
    }
    HRESULT SetFormat(const WAVEFORMATEX* format) override
    {
        if (HRESULT fault = EnterSoundCall("SetFormat"); Failed(fault))
            return fault;
        if (format == nullptr)
            return DSERR_INVALIDPARAM;
        // The format may change only at priority level. This is tested before the format itself,
        // so a bad format at normal level still reports the missing level.
        if (m_device->level.load() < DSSCL_PRIORITY)
            return DSERR_PRIOLEVELNEEDED;
        if (!ValidFormat(*format))
            return DSERR_BADFORMAT;
        m_format = *format;
        // Only the fixed structure is stored, so no extra bytes may be announced behind it.
        m_format.cbSize = 0;
        return DS_OK;
    }
    HRESULT Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) override
    {
        if (HRESULT fault = EnterSoundCall("Lock"); Failed(fault))
            return fault;
        return DSERR_PRIOLEVELNEEDED;  // writing the primary buffer is not offered
    }
    HRESULT Unlock(void*, DWORD, void*, DWORD) override
    {
        if (HRESULT fault = EnterSoundCall("Unlock"); Failed(fault))
            return fault;
        return DSERR_INVALIDCALL;
    }
    // Volume and pan are only remembered here; unlike those of a static buffer, they do not reach
    // the mixer.
    HRESULT SetVolume(LONG volume) override { return Level("SetVolume", volume, DSBVOLUME_MIN, DSBVOLUME_MAX, &m_volume); }
    HRESULT GetVolume(LONG* volume) override { return Read(volume, m_volume); }
    HRESULT SetPan(LONG pan) override { return Level("SetPan", pan, DSBPAN_LEFT, DSBPAN_RIGHT, &m_pan); }
    HRESULT GetPan(LONG* pan) override { return Read(pan, m_pan); }
    HRESULT Play(DWORD, DWORD, DWORD) override { return EnterSoundCall("Play"); }
    HRESULT Stop() override { return EnterSoundCall("Stop"); }
    HRESULT SetCurrentPosition(DWORD) override
    {
        if (HRESULT fault = EnterSoundCall("SetCurrentPosition"); Failed(fault))
            return fault;
        return DSERR_INVALIDCALL;
    }
    // Play starts nothing on this buffer, so the status stays 0 even after a successful Play.
    HRESULT GetStatus(DWORD* status) override
    {
        if (HRESULT fault = EnterSoundCall("GetStatus"); Failed(fault))
            return fault;
        if (status == nullptr)
            return DSERR_INVALIDPARAM;
        *status = 0;
        return DS_OK;
    }

private:
    std::shared_ptr<DeviceState> m_device;
    WAVEFORMATEX m_format;
    LONG m_volume = 0;
    LONG m_pan = 0;
};

// A static buffer: one mixer voice over PCM bytes that its duplicates share.
class StaticBuffer final : public BufferBase {
public:
    StaticBuffer(audio::Mixer& mixer, const WAVEFORMATEX& format, std::shared_ptr<audio::PcmBlock> block)
        : m_mixer(mixer), m_format(format), m_block(std::move(block))
    {
        m_format.cbSize = 0;
        // Built from the member, since the parameter has already been moved from. The voice stays
        // registered until the destructor removes it.
        m_voice = m_mixer.AddVoice(audio::MakePcmSource(m_block));
    }

    // The copy gets its own voice over the same bytes, so the two play independently, but data
    // written through Lock on one is heard in both. Volume and pan are carried over and applied to
    // the new voice; playing and looping are not.
    StaticBuffer* Duplicate() const
    {
        auto* copy = new StaticBuffer(m_mixer, m_format, m_block);
        copy->m_volume = m_volume;
        copy->m_pan = m_pan;
        copy->ApplyLevels();
        return copy;
    }

    HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) override
    {
        if (HRESULT fault = EnterSoundCall("GetFormat"); Failed(fault))
            return fault;
        return CopyFormat(m_format, format, size, written);
    }
    HRESULT SetFormat(const WAVEFORMATEX*) override
    {
        if (HRESULT fault = EnterSoundCall("SetFormat"); Failed(fault))
            return fault;
        return DSERR_INVALIDCALL;  // only the primary buffer's format can change
    }
    HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                 DWORD flags) override
    {
        if (HRESULT fault = EnterSoundCall("Lock"); Failed(fault))
            return fault;
        constexpr DWORD kEntireBuffer = 2;
        const std::uint64_t size = m_block->bytes.size();
        // The flag overrides the caller's offset and length, so the checks below see the full
        // range.
        if (flags & kEntireBuffer) {
            offset = 0;
            bytes = DWORD(size);
        }
        // The end is computed in 64 bits: offset 100 with 0xFFFFFFFF bytes would wrap to 99 in 32
        // bits and pass. A range beyond the end is refused instead of wrapping to the start.
        if (part1 == nullptr || bytes1 == nullptr || offset >= size || bytes == 0 ||
            std::uint64_t(offset) + bytes > size)
            return DSERR_INVALIDPARAM;
        *part1 = m_block->bytes.data() + offset;
        *bytes1 = bytes;
        // As ranges do not wrap, one part covers the whole lock and the second is reported empty.
        if (part2 != nullptr)
            *part2 = nullptr;
        if (bytes2 != nullptr)
            *bytes2 = 0;
        return DS_OK;
    }
    // Lock hands out a pointer into the block itself, so there is nothing to copy back. Only the
    // first part is checked against the block; the second is ignored because Lock leaves it empty.
    HRESULT Unlock(void* part1, DWORD bytes1, void*, DWORD) override
    {
        if (HRESULT fault = EnterSoundCall("Unlock"); Failed(fault))
            return fault;
        auto* first = static_cast<std::uint8_t*>(part1);
        std::uint8_t* begin = m_block->bytes.data();
        if (first < begin || first + bytes1 > begin + m_block->bytes.size())
            return DSERR_INVALIDPARAM;
        return DS_OK;
    }
    HRESULT SetVolume(LONG volume) override
    {
        // Level stores the value first and Applied then passes it to the voice, so a refused value
        // changes neither.
        return Applied(Level("SetVolume", volume, DSBVOLUME_MIN, DSBVOLUME_MAX, &m_volume));
    }
    HRESULT GetVolume(LONG* volume) override { return Read(volume, m_volume); }
    HRESULT SetPan(LONG pan) override { return Applied(Level("SetPan", pan, DSBPAN_LEFT, DSBPAN_RIGHT, &m_pan)); }
    HRESULT GetPan(LONG* pan) override { return Read(pan, m_pan); }
    HRESULT Play(DWORD, DWORD, DWORD flags) override
    {
        if (HRESULT fault = EnterSoundCall("Play"); Failed(fault))
            return fault;
        // Kept because GetStatus has to report looping later.
        m_looping = (flags & DSBPLAY_LOOPING) != 0;
        return m_mixer.Play(m_voice, m_looping) ? DS_OK : DSERR_GENERIC;
    }
    HRESULT Stop() override
    {
        if (HRESULT fault = EnterSoundCall("Stop"); Failed(fault))
            return fault;
        m_mixer.Stop(m_voice);
        return DS_OK;
    }
    HRESULT SetCurrentPosition(DWORD position) override
    {
        if (HRESULT fault = EnterSoundCall("SetCurrentPosition"); Failed(fault))
            return fault;
        // Positions are in bytes while the mixer seeks in frames. The division rounds down to a
        // whole frame: with 4-byte frames, position 10 seeks to frame 2.
        if (position >= m_block->bytes.size())
            return DSERR_INVALIDPARAM;
        return m_mixer.Seek(m_voice, position / m_format.nBlockAlign) ? DS_OK : DSERR_GENERIC;
    }
    HRESULT GetStatus(DWORD* status) override
    {
        if (HRESULT fault = EnterSoundCall("GetStatus"); Failed(fault))
            return fault;
        if (status == nullptr)
            return DSERR_INVALIDPARAM;
        // The looping flag keeps the value of the last Play, so it is reported only while the
        // voice is playing.
        const bool playing = m_mixer.IsPlaying(m_voice);
        *status = playing ? (DSBSTATUS_PLAYING | (m_looping ? DSBSTATUS_LOOPING : 0)) : 0;
        return DS_OK;
    }

private:
    // The voice leaves the mixer with its buffer. The sample bytes live on as long as a duplicate
    // shares them.
    ~StaticBuffer() override { m_mixer.RemoveVoice(m_voice); }

    // A stored level reaches the voice.
    HRESULT Applied(HRESULT stored)
    {
        // A planned fault or a refused value passes through unchanged and leaves the voice alone.
        if (stored == DS_OK)
            ApplyLevels();
        return stored;
    }
    void ApplyLevels()
    {
        // Left and right gains are worked out from volume and pan together, so a change to either
        // one recomputes both.
        const audio::StereoGains gains = audio::LevelsToGains(m_volume, m_pan);
        m_mixer.SetGains(m_voice, gains.left, gains.right);
    }

    audio::Mixer& m_mixer;
    WAVEFORMATEX m_format;
    // Shared with the duplicates and handed to the voice's source.
    std::shared_ptr<audio::PcmBlock> m_block;
    audio::VoiceId m_voice = 0;
    LONG m_volume = 0;
    LONG m_pan = 0;
    bool m_looping = false;
};

// Buffers do not depend on the device object: a static buffer refers to the mixer directly and a
// primary buffer shares the device state, so either may outlive the device's last Release.
class SoundDevice final : public SoundCounted<IDirectSound> {
public:
    explicit SoundDevice(audio::Mixer& mixer) : m_state(std::make_shared<DeviceState>(mixer)) {}

    HRESULT SetCooperativeLevel(HWND window, DWORD level) override
    {
        if (HRESULT fault = EnterSoundCall("SetCooperativeLevel"); Failed(fault))
            return fault;
        // Only the normal and priority levels are accepted. The window has to be given but is not
        // kept.
        if (window == nullptr || (level != DSSCL_NORMAL && level != DSSCL_PRIORITY))
            return DSERR_INVALIDPARAM;
        m_state->level = level;
        return DS_OK;
    }

    HRESULT CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer, void* outer) override
    {
        if (HRESULT fault = EnterSoundCall("CreateSoundBuffer"); Failed(fault))
            return fault;
        if (description == nullptr || buffer == nullptr || description->dwSize != sizeof(DSBUFFERDESC))
            return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        // Tested after the output is cleared, so this and the later failures leave the caller with
        // a null buffer.
        if (outer != nullptr)
            return DSERR_NOAGGREGATION;
        if (m_state->level.load() == 0)
            return DSERR_PRIOLEVELNEEDED;
        if (description->dwFlags & DSBCAPS_PRIMARYBUFFER) {
            // A primary buffer takes neither size nor format here; its format is set afterwards
            // through SetFormat.
            if (description->dwBufferBytes != 0 || description->lpwfxFormat != nullptr)
                return DSERR_INVALIDPARAM;
            *buffer = new PrimaryBuffer(m_state);
            return DS_OK;
        }
        if (description->lpwfxFormat == nullptr)
            return DSERR_INVALIDPARAM;
        if (!ValidFormat(*description->lpwfxFormat))
            return DSERR_BADFORMAT;
        // Size and format are both checked before anything is allocated.
        if (description->dwBufferBytes < DSBSIZE_MIN || description->dwBufferBytes > DSBSIZE_MAX)
            return DSERR_INVALIDPARAM;
        // Running out of memory for the samples or the buffer becomes a result code, as callers of
        // this interface expect results, not exceptions. The output is assigned only once
        // construction has succeeded, so it is still null in that case.
        try {
            auto block = std::make_shared<audio::PcmBlock>();
            const WAVEFORMATEX& format = *description->lpwfxFormat;
            block->format.rate = format.nSamplesPerSec;
            block->format.channels = format.nChannels;
            block->format.bits = format.wBitsPerSample;
            // Silence: 0x80 for unsigned 8-bit samples.
            block->bytes.assign(description->dwBufferBytes, format.wBitsPerSample == 8 ? 0x80 : 0);
            *buffer = new StaticBuffer(m_state->mixer, format, std::move(block));
        } catch (const std::bad_alloc&) {
            return DSERR_OUTOFMEMORY;
        }
        return DS_OK;
    }

    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) override
    {
        if (HRESULT fault = EnterSoundCall("DuplicateSoundBuffer"); Failed(fault))
            return fault;
        if (original == nullptr || duplicate == nullptr)
            return DSERR_INVALIDPARAM;
        *duplicate = nullptr;
        // The cast fails for a primary buffer, which has no sample block to share.
        auto* source = dynamic_cast<StaticBuffer*>(original);
        if (source == nullptr)
            return DSERR_INVALIDCALL;
        *duplicate = source->Duplicate();
        return DS_OK;
    }

private:
    ~SoundDevice() override = default;

    std::shared_ptr<DeviceState> m_state;
};

} // namespace

HRESULT DirectSoundCreate(const GUID*, IDirectSound** sound, void* outer)
{
    if (HRESULT fault = EnterSoundCall("DirectSoundCreate"); Failed(fault))
        return fault;
    if (sound == nullptr)
        return DSERR_INVALIDPARAM;
    *sound = nullptr;
    if (outer != nullptr)
        return DSERR_NOAGGREGATION;
    // The device stays bound to the mixer that is current at this moment, and so do the buffers it
    // creates.
    audio::Mixer& mixer = audio::CurrentMixer();
    mixer.RequestDevice();
    *sound = new SoundDevice(mixer);
    return DS_OK;
}

ModuleExports DSoundExports() { return {Export("DirectSoundCreate", &DirectSoundCreate)}; }

// The name must match the text given to EnterSoundCall, such as "SetVolume", and covers every
// object with that call: "Play" meets primary and static buffers alike. Repeated plans for one
// name queue up behind each other.
void FailDSoundCall(const std::string& call, HRESULT result, FaultRepeat repeat, int skip)
{
    Plan& plan = ThePlan();
    std::lock_guard<std::mutex> hold(plan.mutex);
    plan.faults.push_back(SoundFault{call, result, repeat, skip});
}

// Clears planned faults and call counts only. The live buffer count stays, since it follows
// objects that still exist.
void ResetDSoundForTesting()
{
    Plan& plan = ThePlan();
    std::lock_guard<std::mutex> hold(plan.mutex);
    plan.faults.clear();
    plan.counts.clear();
}

int DSoundCallCount(const std::string& call)
{
    Plan& plan = ThePlan();
    std::lock_guard<std::mutex> hold(plan.mutex);
    // Looked up with find so that asking about a call that was not made adds no entry.
    auto found = plan.counts.find(call);
    return found == plan.counts.end() ? 0 : found->second;
}

// Falls back to its earlier value once the buffers created since, duplicates included, have had
// their last Release.
int LiveDSoundBuffers() { return g_liveBuffers.load(); }

} // namespace platform
