/*
 * Mixes sample sources, each with its own rate and gains, into stereo 16-bit output. Render walks
 * the playing voices block by block; MixVoice steps through a voice's decoded frames and, when
 * they run short, has Refill pull more from the source through ReadSome. Mixer's control calls
 * reach the same voices by id under one mutex, which is not recursive, so a thread holding Lock
 * must not call them. A voice that runs out only stops; it stays in the map until RemoveVoice.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform::audio {

namespace {

// Frames a voice decodes ahead of its position.
constexpr std::size_t kBufferFrames = 1024;
// Frames mixed in one pass over the voices.
constexpr std::size_t kBlockFrames = 512;
// 1.0 in 16.16 fixed point: one source frame for each output frame.
constexpr std::uint32_t kUnitStep = 0x10000;

std::atomic<VoiceId> g_nextVoice{1};

VoiceId NewVoiceId()
{
    // The counter wraps to 0 after 2^32 ids, and 0 means no voice, so it is passed over.
    VoiceId id = g_nextVoice.fetch_add(1);
    while (id == 0)
        id = g_nextVoice.fetch_add(1);
    return id;
}

std::uint32_t StepFor(std::uint32_t rate)
{
    // Adding half the divisor rounds to nearest: 22,050 Hz gives 32768, half a source frame per
    // output frame, and 48,000 Hz gives 71332. The product needs 64 bits once the rate reaches
    // 65,536.
    return std::uint32_t((std::uint64_t(rate) * kUnitStep + kOutputRate / 2) / kOutputRate);
}

// Halves away from zero.
inline std::int32_t Scale(double sample, double gain)
{
    const double x = sample * gain;
    // The cast truncates toward zero, so the half is added in the direction of the sign: 2.5
    // becomes 3 and -2.5 becomes -3.
    return static_cast<std::int32_t>(x + std::copysign(0.5, x));
}

inline std::int16_t Clamp16(std::int32_t value)
{
    return static_cast<std::int16_t>(std::min(32767, std::max(-32768, value)));
}

} // namespace

double VolumeToGain(std::int32_t volume)
{
    if (volume <= -10000)
        return 0.0;
    if (volume >= 0)
        return 1.0;
    return std::pow(10.0, volume / 2000.0);
}

StereoGains LevelsToGains(std::int32_t volume, std::int32_t pan)
{
    const double gain = VolumeToGain(volume);
    StereoGains gains{gain, gain};
    // Pan only lowers the far side and never raises the near one: volume -2000 with pan 2000 gives
    // left 0.01 and right 0.1.
    if (pan > 0)
        gains.left *= VolumeToGain(-pan);
    else if (pan < 0)
        gains.right *= VolumeToGain(pan);
    return gains;
}

// A source with its play state and a window of decoded frames. The source has read further than
// the listener has heard, so moving it must be followed by Reset, or stale frames would play
// first. Touched only with m_mutex held once it is in the map.
struct Mixer::Voice {
    std::unique_ptr<Source> source;
    int channels = 2;
    std::uint32_t step = kUnitStep;
    double left = 1.0;
    double right = 1.0;
    bool playing = false;
    bool loop = false;
    // The source goes back to its start by itself, so ReadSome must not rewind it.
    bool selfLooping = false;
    // Decoded frames [pos, filled) of buffer lie ahead; pos may pass filled
    // when the step skips frames not yet read.
    std::vector<std::int16_t> buffer;
    std::size_t filled = 0;
    std::size_t pos = 0;
    // How far the position lies past frame pos, in 65536ths.
    std::uint32_t frac = 0;
    bool ended = false;  // the source gave all it has

    // The test matters because pos can exceed filled, and the unsigned difference would then wrap
    // to a huge count.
    std::size_t Available() const { return filled > pos ? filled - pos : 0; }

    void Reset()
    {
        filled = pos = 0;
        frac = 0;
        ended = false;
    }

    // A source that loops by itself is left to do so; an ended voice may
    // play again once it loops.
    void SetLoop(bool value)
    {
        loop = value;
        selfLooping = source->SetLooping(value);
        ended = false;
    }

    // Reads up to frames frames into out, rewinding the source once at its
    // end when the voice loops and the source does not loop by itself.
    std::size_t ReadSome(std::int16_t* out, std::size_t frames)
    {
        std::size_t got = source->Read(out, frames);
        // One retry only: if an empty source gives 0 again, ended is set, and that is what stops
        // the loops in Refill.
        if (got == 0 && loop && !selfLooping && source->Seek(0))
            got = source->Read(out, frames);
        if (got == 0)
            ended = true;
        return got;
    }

    // Afterwards at least two frames lie ahead, or the source has ended.
    void Refill()
    {
        const std::size_t ch = std::size_t(channels);
        if (pos >= filled) {
            // A step above one frame can land beyond the window. With pos 1026 and filled 1024,
            // two more frames are read and dropped, so the voice keeps its place. They use the
            // buffer as scratch space and are overwritten below.
            std::size_t skip = pos - filled;
            filled = pos = 0;
            while (skip > 0 && !ended)
                skip -= ReadSome(buffer.data(), std::min(skip, kBufferFrames));
        } else if (pos > 0) {
            // Unplayed frames move to the front because interpolation needs the old last frame
            // next to the first new one. The two ranges may overlap, hence memmove.
            std::memmove(buffer.data(), buffer.data() + pos * ch, (filled - pos) * ch * sizeof(std::int16_t));
            filled -= pos;
            pos = 0;
        }
        while (filled < kBufferFrames && !ended)
            filled += ReadSome(buffer.data() + filled * ch, kBufferFrames - filled);
    }
};

Mixer::Mixer(DeviceUse use) : m_use(use) {}

Mixer::~Mixer()
{
    // The device's thread calls Render: it stops before anything goes.
    CloseDevice();
}

// Callers hold m_mutex, and the pointer is good only while they do: RemoveVoice can delete the
// voice as soon as it is free.
Mixer::Voice* Mixer::Find(VoiceId id) const
{
    const auto found = m_voices.find(id);
    return found == m_voices.end() ? nullptr : found->second.get();
}

void Mixer::SetMasterVolume(double volume)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_master = std::isnan(volume) ? 0.0 : std::min(1.0, std::max(0.0, volume));
}

double Mixer::MasterVolume() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_master;
}

VoiceId Mixer::AddVoice(std::unique_ptr<Source> source)
{
    // A rate of 0 would give a step of 0 and a voice that never advances, and the frame arithmetic
    // in MixVoice knows only one or two channels.
    if (!source || (source->Channels() != 1 && source->Channels() != 2) || source->Rate() == 0 ||
        source->Rate() > kMaxSourceRate)
        return 0;
    auto voice = std::make_unique<Voice>();
    voice->channels = source->Channels();
    voice->step = StepFor(source->Rate());
    voice->buffer.resize(kBufferFrames * std::size_t(voice->channels));
    voice->source = std::move(source);
    const VoiceId id = NewVoiceId();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_voices.emplace(id, std::move(voice));
    return id;
}

bool Mixer::RemoveVoice(VoiceId id)
{
    std::unique_ptr<Voice> gone;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_voices.find(id);
        if (found == m_voices.end())
            return false;
        gone = std::move(found->second);
        m_voices.erase(found);
    }
    return true;  // the source closes outside the lock
}

bool Mixer::Play(VoiceId id, bool loop)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Voice* voice = Find(id);
    if (voice == nullptr)
        return false;
    // This clears ended but does not move the source. If a voice that played out is started again
    // without looping and its source still gives nothing, it stops at the next Render; Seek first
    // to hear it again.
    voice->SetLoop(loop);
    voice->playing = true;
    return true;
}

bool Mixer::Stop(VoiceId id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Voice* voice = Find(id);
    if (voice == nullptr)
        return false;
    voice->playing = false;
    return true;
}

bool Mixer::SetLooping(VoiceId id, bool loop)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Voice* voice = Find(id);
    if (voice == nullptr)
        return false;
    voice->SetLoop(loop);
    return true;
}

bool Mixer::IsPlaying(VoiceId id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Voice* voice = Find(id);
    return voice != nullptr && voice->playing;
}

bool Mixer::SetGains(VoiceId id, double left, double right)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Voice* voice = Find(id);
    // The negated comparisons refuse NaN as well as negative gains. Gains above 1 pass, and Render
    // clamps the sum.
    if (voice == nullptr || !(left >= 0.0) || !(right >= 0.0))
        return false;
    voice->left = left;
    voice->right = right;
    return true;
}

bool Mixer::Seek(VoiceId id, std::uint64_t frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Voice* voice = Find(id);
    // The source moves first: if it refuses, the decoded frames are kept and the voice goes on
    // from them.
    if (voice == nullptr || !voice->source->Seek(frame))
        return false;
    voice->Reset();
    return true;
}

bool Mixer::SeekOrder(VoiceId id, int order)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Voice* voice = Find(id);
    if (voice == nullptr || !voice->source->SeekOrder(order))
        return false;
    voice->Reset();
    return true;
}

std::optional<std::uint64_t> Mixer::Position(VoiceId id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Voice* voice = Find(id);
    if (voice == nullptr)
        return std::nullopt;
    // The source stands at the end of the window, so the unplayed frames are taken off. A looping
    // source of 1000 frames that filled 1024 tells 24; with pos 300 that makes -700, which the
    // modulo below turns into 300.
    std::int64_t position = std::int64_t(voice->source->Tell()) - std::int64_t(voice->filled) + std::int64_t(voice->pos);
    const std::int64_t length = std::int64_t(voice->source->Length());
    if (position < 0 && length > 0)
        position = (position % length + length) % length;
    return std::uint64_t(std::max<std::int64_t>(position, 0));
}

std::size_t Mixer::VoiceCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_voices.size();
}

void Mixer::MixVoice(Voice& voice, std::int32_t* sum, std::size_t frames)
{
    const double left = voice.left * m_master;
    const double right = voice.right * m_master;
    const std::size_t ch = std::size_t(voice.channels);
    // For mono this is 0, so both outputs read the same sample.
    const std::size_t second = ch - 1;  // the right channel's sample in a frame
    std::size_t done = 0;
    while (done < frames) {
        // Interpolation also reads frame pos + 1, so a single frame is enough only when the source
        // has ended.
        if (voice.Available() < 2 && !voice.ended)
            voice.Refill();
        const std::size_t available = voice.Available();
        if (available == 0) {
            voice.playing = false;
            voice.Reset();
            // Reset has just cleared ended, so it must be set after it.
            voice.ended = true;
            return;
        }
        const std::int16_t* samples = voice.buffer.data();
        if (voice.step == kUnitStep && voice.frac == 0) {
            // One source frame per output frame: no interpolation.
            const std::size_t count = std::min(frames - done, available);
            const std::int16_t* in = samples + voice.pos * ch;
            std::int32_t* out = sum + done * 2;
            for (std::size_t k = 0; k < count; ++k) {
                out[2 * k] += Scale(in[k * ch], left);
                out[2 * k + 1] += Scale(in[k * ch + second], right);
            }
            voice.pos += count;
            done += count;
            continue;
        }
        // Leaves when the window needs a refill. Refill provides two frames or an ended source, so
        // each outer pass yields output or stops the voice.
        while (done < frames) {
            const std::size_t i = voice.pos;
            if (i >= voice.filled || (i + 1 >= voice.filled && !voice.ended))
                break;
            // Past the last frame of a source that ended, its last one holds.
            const std::size_t j = i + 1 < voice.filled ? i + 1 : i;
            const double f = voice.frac / 65536.0;
            for (std::size_t c = 0; c < 2; ++c) {
                const std::size_t at = c == 0 ? 0 : second;
                const double s0 = samples[i * ch + at];
                const double s1 = samples[j * ch + at];
                sum[done * 2 + c] += Scale(s0 + (s1 - s0) * f, c == 0 ? left : right);
            }
            // With a step of 0x8000, frac goes from 0 to 0x8000, then back to 0 as pos moves up
            // one; between samples 100 and 200 the output is 100, 150, 200.
            const std::uint32_t position = voice.frac + voice.step;
            voice.pos += position >> 16;
            voice.frac = position & 0xFFFF;
            ++done;
        }
    }
}

void Mixer::Render(std::int16_t* out, std::size_t frames)
{
    // Held for the whole call, so no voice can be removed during the walk over the map.
    std::lock_guard<std::mutex> lock(m_mutex);
    std::int32_t sum[kBlockFrames * 2];
    while (frames > 0) {
        const std::size_t count = std::min(frames, kBlockFrames);
        std::fill(sum, sum + count * 2, 0);
        for (auto& entry : m_voices)
            if (entry.second->playing)
                MixVoice(*entry.second, sum, count);
        // Clamping waits until all voices are in: 30000 + 10000 - 20000 gives 20000, where
        // clamping after each voice would give 12767.
        for (std::size_t k = 0; k < count * 2; ++k)
            out[k] = Clamp16(sum[k]);
        out += count * 2;
        frames -= count;
    }
}

// The process-wide mixer ---------------------------------------------------------

namespace {

// Not owned; null selects the program's own mixer.
std::atomic<Mixer*> g_installed{nullptr};

} // namespace

Mixer& CurrentMixer()
{
    if (Mixer* installed = g_installed.load())
        return *installed;
    static Mixer own(Mixer::DeviceUse::OnDemand);
    return own;
}

Mixer* SetCurrentMixer(Mixer* mixer) { return g_installed.exchange(mixer); }

} // namespace platform::audio
