#pragma once
// The software mixer that stands in for DirectSound and the music libraries:
// voices over sources (source.h), mixed into 44,100 Hz stereo signed 16-bit.
//
// The arithmetic, which tests reproduce by hand:
// - a source's samples become signed 16-bit (8-bit b: (b - 128) * 256); a
//   mono source feeds both channels;
// - a voice steps through its source in 16.16 fixed point, step =
//   round(rate * 65536 / 44100); the value at position p (frame i = p >> 16,
//   fraction f = p & 0xFFFF) is s[i] + (s[i+1] - s[i]) * f / 65536, where past
//   the last frame s[n] is s[0] for a looping voice and s[n-1] otherwise; a
//   voice that does not loop stops when i reaches n;
// - each channel's value * voice gain * master volume is rounded to nearest,
//   halves away from zero; the voices are summed in 32 bits and the sum is
//   clamped to -32768..32767.
//
// One mutex guards the voices and Render; streams decode inside Render, on
// the device's thread when there is a device. Voice ids are unique in the
// process and never reused while their voice lives.
#include "platform/audio/source.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace platform::audio {

using VoiceId = std::uint32_t;  // 0 is no voice

// DirectSound levels: a volume in hundredths of a decibel gives the gain
// 10^(v/2000) (-10000 and below give 0, 0 and above 1); a pan p > 0 scales the
// left channel by 10^(-p/2000), p < 0 the right by 10^(p/2000) (+-10000
// silence that side).
double VolumeToGain(std::int32_t volume);
struct StereoGains {
    double left = 1.0;
    double right = 1.0;
};
StereoGains LevelsToGains(std::int32_t volume, std::int32_t pan);

class Mixer {
public:
    // Whether the mixer may open the sound device (RequestDevice).
    enum class DeviceUse { None, OnDemand };

    explicit Mixer(DeviceUse use = DeviceUse::None);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Opens the SDL audio device (44,100 Hz, AUDIO_S16SYS, 2 channels) once,
    // when this mixer may. When none opens, SDL's silent driver takes its
    // place, so that the voices still play out in time, into nothing.
    void RequestDevice();
    bool HasDevice() const;
    // Times the device has called for samples.
    std::uint64_t CallbackCount() const { return m_callbacks.load(); }

    // 0 to 1 (clamped).
    void SetMasterVolume(double volume);
    double MasterVolume() const;

    // A new voice, stopped, gains 1, not looping. 0 when source is null.
    VoiceId AddVoice(std::unique_ptr<Source> source);
    bool RemoveVoice(VoiceId id);
    // Plays from where the voice stands.
    bool Play(VoiceId id, bool loop);
    // Stops where it stands.
    bool Stop(VoiceId id);
    bool SetLooping(VoiceId id, bool loop);
    bool IsPlaying(VoiceId id) const;
    bool SetGains(VoiceId id, double left, double right);
    bool Seek(VoiceId id, std::uint64_t frame);
    bool SeekOrder(VoiceId id, int order);
    // The source frame the voice plays next.
    std::optional<std::uint64_t> Position(VoiceId id) const;
    std::size_t VoiceCount() const;

    // Mixes frames stereo frames into out.
    void Render(std::int16_t* out, std::size_t frames);

    // Held by whoever writes into a block that a voice plays.
    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(m_mutex); }

private:
    struct Voice;

    Voice* Find(VoiceId id) const;
    void CloseDevice();
    void MixVoice(Voice& voice, std::int32_t* sum, std::size_t frames);
    static void DeviceCallback(void* self, std::uint8_t* stream, int bytes);

    const DeviceUse m_use;
    mutable std::mutex m_mutex;
    double m_master = 1.0;
    std::map<VoiceId, std::unique_ptr<Voice>> m_voices;
    std::atomic<std::uint64_t> m_callbacks{0};
    std::once_flag m_deviceOnce;
    std::uint32_t m_device = 0;  // the SDL audio device; 0 when none
    bool m_silentDriver = false;  // the device is SDL's silent one, no sound card's
};

// The process-wide mixer: the one a test installed, else the program's own,
// which opens the device when a stand-in asks for it.
Mixer& CurrentMixer();
// Installs mixer (null: the program's own again) and answers the previous
// one. The caller keeps it alive while it is installed.
Mixer* SetCurrentMixer(Mixer* mixer);

class ScopedMixer {
public:
    explicit ScopedMixer(Mixer& mixer) : m_previous(SetCurrentMixer(&mixer)) {}
    ~ScopedMixer() { SetCurrentMixer(m_previous); }
    ScopedMixer(const ScopedMixer&) = delete;
    ScopedMixer& operator=(const ScopedMixer&) = delete;

private:
    Mixer* m_previous;
};

} // namespace platform::audio
