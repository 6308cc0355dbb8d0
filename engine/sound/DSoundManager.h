#pragma once
// The sound manager over DirectSound (platform/audio/dsound.h): 256 slots of
// static buffers decoded from WAVE, Ogg Vorbis, Sun audio and (with fmod) MP3
// files, a cache of decoded sounds on disk (SoundCache.h), and up to 32
// playing instances, each a duplicate of its slot's buffer.
//
// Volumes are fractions 0 to 1. An instance's buffer volume is
// (log10(v * 9 + 1) - 1) * 2333 hundredths of a decibel, truncated, with
// v = effects volume * base volume, held to 0 to 1 (NaN counts as 0); below
// -2000 it is silence (-10000).
#include "engine/sound/SoundManager.h"

#include "platform/audio/dsound.h"
#include "platform/module.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>

namespace Vivra {

class DSoundManager;
struct FMOD_INSTANCE;

class DSoundInstance : public SoundInstance {
public:
    // Duplicates source (null: a silent instance). A refused duplication is
    // fatal: a box names the error and the process ends with code 1.
    DSoundInstance(DSoundManager* manager, platform::IDirectSoundBuffer* source);
    ~DSoundInstance() override;

    void Recycle() override;
    void SetBaseGain(double volume) override;
    void SetBaseBalance(int32_t pan) override;
    bool Start(bool loop, bool releaseWhenDone) override;
    void Halt() override;
    bool IsSounding() override;
    bool IsRecycled() override;

    // Sets the buffer's volume from the manager's effects volume and ours.
    void ApplyVolume();

    bool ReleaseWhenDone() const { return m_releaseWhenDone; }
    void SetReleaseWhenDone(bool release) { m_releaseWhenDone = release; }
    platform::IDirectSoundBuffer* Buffer() const { return m_buffer; }

    // The buffer volume for a volume fraction.
    static int32_t Attenuation(double volume);

private:
    DSoundManager* m_manager;
    platform::IDirectSoundBuffer* m_source;
    platform::IDirectSoundBuffer* m_buffer = nullptr;
    bool m_releaseWhenDone = false;
    bool m_hasStarted = false;
    bool m_recycled = false;
    int32_t m_basePan = 0;
    double m_baseVolume = 1.0;
};

class DSoundManager : public SoundManager {
public:
    static constexpr int32_t kSlots = 256;
    static constexpr int32_t kInstances = 32;

    // Without a window (sound switched off) the manager has no device: loads
    // succeed without data and instances are silent.
    DSoundManager(platform::HWND window, bool useFmod);
    ~DSoundManager() override;

    int32_t FindSoundBySource(const std::string& name) override;
    // Frees the slot and loads the sound name names: the cache file, then
    // name + ".wav", ".mp3" (with fmod only), ".ogg" and ".au".
    bool LoadSoundSlot(int32_t soundId, const std::string& name) override;
    void FreeSoundSlot(int32_t soundId) override;
    void SetEffectsVolume(double volume) override;
    bool SetSlotVolume(int32_t soundId, double volume) override;
    bool SetSlotPan(int32_t soundId, int32_t pan) override;
    SoundInstance* SpawnInstance(int32_t soundId) override;
    void DestroyAllInstances() override;
    void AttachWindow(platform::HWND window, bool windowed) override;
    void HaltAllInstances() override;
    int32_t FirstFreeSlot() override;
    int32_t CountLoadedSlots() override;
    double GetMixerVolume() override;
    void SetMixerVolume(double volume) override;

    // The readers (SoundLoading.cpp): each fills the slot's buffer from one
    // file read through the pak layer and answers false, without a message,
    // when it cannot.
    bool LoadWavFile(int32_t soundId, const std::string& fileName);
    bool LoadOggSound(int32_t soundId, const std::string& fileName);
    bool LoadAuSound(int32_t soundId, const std::string& fileName);
    bool LoadFModSound(int32_t soundId, const std::string& fileName);
    // Writes the slot's PCM as a cache file (SoundCache.cpp).
    bool WriteCachedSound(int32_t soundId, const std::string& cacheName, const std::string& sourceName);

    bool HasDevice() const { return m_device != nullptr; }
    bool UsesFmod() const { return m_useFmod; }
    double EffectsVolume() const { return m_effectsVolume; }
    platform::IDirectSoundBuffer* PrimaryBuffer() const { return m_primary; }
    platform::IDirectSoundBuffer* SlotBuffer(int32_t soundId) const;
    uint32_t SlotDataSize(int32_t soundId) const;
    DSoundInstance* Instance(int32_t index) const;
    // Duplicates source for an instance; *duplicate is null on failure.
    HRESULT DuplicateBuffer(platform::IDirectSoundBuffer* source, platform::IDirectSoundBuffer** duplicate);

private:
    static bool ValidId(int32_t soundId) { return soundId >= 0 && soundId < kSlots; }
    int32_t FindFreeInstanceSlot();
    void ReleaseFinishedInstances();
    // The slot's new static buffer for the format; false when refused.
    bool CreateSlotBuffer(int32_t soundId, int channels, uint32_t rate, int bits, uint64_t bytes);
    // Releases the slot's buffer, keeping its source name.
    void DropSlotBuffer(int32_t soundId);
    // Locks all of the slot's buffer.
    bool LockSlot(int32_t soundId, uint8_t** bytes, uint32_t* size);
    bool UnlockSlot(int32_t soundId, uint8_t* bytes, uint32_t size);
    // fmod.dll's set-up and close (FModSound.cpp).
    void StartFmod(platform::HWND window);
    void StopFmod();

    std::array<platform::IDirectSoundBuffer*, kSlots> m_buffers{};
    std::array<std::string, kSlots> m_sourceNames;
    platform::IDirectSoundBuffer* m_primary = nullptr;
    std::array<uint32_t, kSlots> m_dataSizes{};
    std::array<double, kSlots> m_baseVolumes;
    std::array<int32_t, kSlots> m_basePans{};
    std::array<DSoundInstance*, kInstances> m_instances{};
    // Names FindSoundBySource could not load; it answers -1 for them at once.
    std::set<std::string> m_unloadable;
    double m_effectsVolume = 1.0;
    uint32_t m_lastSweep = 0;
    platform::Module* m_module = nullptr;  // "dsound.dll"
    platform::IDirectSound* m_device = nullptr;
    FMOD_INSTANCE* m_fmod = nullptr;  // with use-fmod and a device
    bool m_useFmod = false;
};

// The seek callback of the Ogg Vorbis decoder over a pak file: -1 for no
// file, else PakSeek with the offset's low 32 bits.
int OggPakSeek(void* file, std::int64_t offset, int origin);
// How many Ogg Vorbis streams the loader has opened in this process.
std::uint64_t OggDecoderOpens();

} // namespace Vivra
