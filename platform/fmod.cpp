/*
 * Binds the exported names of a sound library to functions that decode samples and play tracker
 * modules. Loaded samples and songs live in one mutex-guarded state, keyed by the pointer handed
 * to the caller, so a handle is looked up before it is dereferenced and an unknown or freed one
 * gets a zero answer. A sample is decoded whole and handed out through the sample calls, while a
 * song is a mixer voice that the music calls steer. Close empties both maps, after which earlier
 * handles are no longer recognised.
 */
#include "platform/fmod.h"

#include "platform/audio/mixer.h"
#include "platform/platform_log.h"
#include "platform/stub_exports.h"

#include <map>
#include <mutex>
#include <string>

namespace platform {

namespace fmod {

// Owns the decoded data. The pointer SampleLock hands out leads into this block, so it dies with
// the sample in SampleFree or Close.
struct Sample {
    std::unique_ptr<audio::PcmBlock> block;
};

struct Song {
    // Kept from load time, so that later calls reach the mixer that holds the voice rather than
    // whichever is current by then.
    audio::Mixer* mixer = nullptr;
    audio::VoiceId voice = 0;
    // Remembered because PlaySong passes it to the mixer at each start.
    bool loop = false;
};

} // namespace fmod

namespace {

using fmod::FBOOL;
using fmod::Sample;
using fmod::Song;

// Each key is the raw pointer of the object its value owns. Looking up a key compares addresses
// only, so a stale handle can be tested without touching freed memory.
struct FmodState {
    std::mutex mutex;
    std::map<Sample*, std::unique_ptr<Sample>> samples;
    std::map<Song*, std::unique_ptr<Song>> songs;
};

FmodState& TheFmodState()
{
    static FmodState state;
    return state;
}

// Runs action(song) on a song this library made, under the lock.
template <typename Action>
FBOOL WithSong(Song* song, Action action)
{
    FmodState& state = TheFmodState();
    // Held while the action runs, so Close cannot free the song midway. The action must not call
    // anything that takes this lock again, as std::mutex is not recursive.
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.songs.count(song) == 0)
        return 0;
    return action(*song) ? 1 : 0;
}

// The sample if this library made it, under the lock the caller holds.
Sample* Known(FmodState& state, Sample* sample) { return state.samples.count(sample) ? sample : nullptr; }

FBOOL SetBufferSize(int) { return 1; }
FBOOL SetHWND(void*) { return 1; }

// All three arguments are ignored, and the answer does not depend on the device request.
FBOOL FmodInit(int, int, unsigned int)
{
    audio::CurrentMixer().RequestDevice();
    return 1;
}

void Close()
{
    FmodState& state = TheFmodState();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The voices go before the map is cleared, because the songs hold the mixer and voice id
    // needed to remove them.
    for (const auto& entry : state.songs)
        entry.second->mixer->RemoveVoice(entry.second->voice);
    state.songs.clear();
    state.samples.clear();
}

Sample* SampleLoad(int, const char* name, unsigned int, int memoryLength)
{
    // A nonzero length marks the name as data in memory instead of a path. A null name is refused
    // here too.
    if (name == nullptr || memoryLength != 0) {
        platform_log_warning << "fmod.dll stand-in: FSOUND_Sample_Load from memory is not supported" << std::endl;
        return nullptr;
    }
    std::string error;
    std::unique_ptr<audio::PcmBlock> block = audio::DecodeMp3File(name, &error);
    if (!block) {
        WarnOnce("fmod.dll stand-in: " + error);
        return nullptr;
    }
    auto sample = std::make_unique<Sample>();
    sample->block = std::move(block);
    // Taken before the move below, which leaves the local pointer null.
    Sample* handle = sample.get();
    FmodState& state = TheFmodState();
    // Locked only now, so a long decode does not hold up the other calls.
    std::lock_guard<std::mutex> lock(state.mutex);
    state.samples.emplace(handle, std::move(sample));
    return handle;
}

void SampleFree(Sample* sample)
{
    FmodState& state = TheFmodState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.samples.erase(sample);
}

unsigned int SampleGetMode(Sample* sample)
{
    FmodState& state = TheFmodState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (Known(state, sample) == nullptr)
        return 0;
    // Mono gives 0x10 | 0x20 = 0x30; any other channel count gives 0x50.
    return fmod::kMode16Bits | (sample->block->format.channels == 1 ? fmod::kModeMono : fmod::kModeStereo);
}

FBOOL SampleGetDefaults(Sample* sample, int* frequency, int* volume, int* pan, int* priority)
{
    FmodState& state = TheFmodState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (Known(state, sample) == nullptr)
        return 0;
    // Each output may be null and is then skipped. Only the rate comes from the file.
    if (frequency)
        *frequency = int(sample->block->format.rate);
    if (volume)
        *volume = 255;
    if (pan)
        *pan = 128;
    if (priority)
        *priority = 255;
    return 1;
}

unsigned int SampleGetLength(Sample* sample)
{
    FmodState& state = TheFmodState();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Counts frames, whereas SampleLock takes bytes: 1000 frames of 16-bit stereo are 4000 bytes.
    return Known(state, sample) ? unsigned(sample->block->Frames()) : 0;
}

FBOOL SampleLock(Sample* sample, int offset, int length, void** part1, void** part2, unsigned int* length1,
                 unsigned int* length2)
{
    FmodState& state = TheFmodState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (Known(state, sample) == nullptr || part1 == nullptr || length1 == nullptr)
        return 0;
    std::vector<std::uint8_t>& bytes = sample->block->bytes;
    // The sum is formed in 64 bits, since two ints of 2,000,000,000 would overflow. Negatives are
    // refused before the casts could turn them into huge values. A range ending exactly at the
    // data's size is accepted.
    if (offset < 0 || length < 0 || std::uint64_t(offset) + std::uint64_t(length) > bytes.size())
        return 0;
    *part1 = bytes.data() + offset;
    *length1 = unsigned(length);
    if (part2)
        *part2 = nullptr;
    if (length2)
        *length2 = 0;
    return 1;
}

// SampleLock gives direct access to the data, so there is nothing to copy back and only the handle
// is checked.
FBOOL SampleUnlock(Sample* sample, void*, void*, unsigned int, unsigned int)
{
    FmodState& state = TheFmodState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return Known(state, sample) ? 1 : 0;
}

Song* LoadSong(const char* name)
{
    if (name == nullptr)
        return nullptr;
    std::string error;
    std::unique_ptr<audio::Source> module = audio::OpenModuleFile(name, &error);
    if (!module) {
        WarnOnce("fmod.dll stand-in: " + error);
        return nullptr;
    }
    auto song = std::make_unique<Song>();
    song->mixer = &audio::CurrentMixer();
    song->voice = song->mixer->AddVoice(std::move(module));
    // Without a voice the song is dropped before it is registered, so no handle to it gets out.
    if (song->voice == 0)
        return nullptr;
    Song* handle = song.get();
    FmodState& state = TheFmodState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.songs.emplace(handle, std::move(song));
    return handle;
}

FBOOL PlaySong(Song* song)
{
    // Rewinds first, and a failed seek skips Play and answers 0.
    return WithSong(song, [](Song& s) { return s.mixer->Seek(s.voice, 0) && s.mixer->Play(s.voice, s.loop); });
}

FBOOL StopSong(Song* song)
{
    return WithSong(song, [](Song& s) { return s.mixer->Stop(s.voice); });
}

FBOOL IsPlaying(Song* song)
{
    return WithSong(song, [](Song& s) { return s.mixer->IsPlaying(s.voice); });
}

FBOOL SetLooping(Song* song, unsigned char looping)
{
    if (looping != fmod::kPlayOnce && looping != fmod::kLoop)
        return 0;
    return WithSong(song, [&](Song& s) {
        // Stored before the mixer is told, so the next PlaySong uses the new setting whatever the
        // mixer answers.
        s.loop = looping == fmod::kLoop;
        return s.mixer->SetLooping(s.voice, s.loop);
    });
}

FBOOL SetOrder(Song* song, int order)
{
    return WithSong(song, [&](Song& s) { return s.mixer->SeekOrder(s.voice, order); });
}

FBOOL SetMasterVolume(Song* song, int volume)
{
    if (volume < 0 || volume > 100)
        return 0;
    // Volume 50 sets both gains to 0.5. Dividing by 100 as an integer would silence everything
    // below full volume.
    return WithSong(song, [&](Song& s) { return s.mixer->SetGains(s.voice, volume / 100.0, volume / 100.0); });
}

} // namespace

ModuleExports FmodExports()
{
    // The casts name the call types callers use, so a function whose signature drifts from its
    // type stops compiling.
    ModuleExports exports = {
        Export("_FSOUND_SetBufferSize@4", static_cast<fmod::SetBufferSize>(&SetBufferSize)),
        Export("_FSOUND_SetHWND@4", static_cast<fmod::SetHWND>(&SetHWND)),
        Export("_FSOUND_Init@12", static_cast<fmod::Init>(&FmodInit)),
        Export("_FSOUND_Close@0", static_cast<fmod::Close>(&Close)),
        Export("_FSOUND_Sample_Load@16", static_cast<fmod::SampleLoad>(&SampleLoad)),
        Export("_FSOUND_Sample_Free@4", static_cast<fmod::SampleFree>(&SampleFree)),
        Export("_FSOUND_Sample_Lock@28", static_cast<fmod::SampleLock>(&SampleLock)),
        Export("_FSOUND_Sample_Unlock@20", static_cast<fmod::SampleUnlock>(&SampleUnlock)),
        Export("_FSOUND_Sample_GetLength@4", static_cast<fmod::SampleGetLength>(&SampleGetLength)),
        Export("_FSOUND_Sample_GetDefaults@20", static_cast<fmod::SampleGetDefaults>(&SampleGetDefaults)),
        Export("_FSOUND_Sample_GetMode@4", static_cast<fmod::SampleGetMode>(&SampleGetMode)),
        Export("_FMUSIC_LoadSong@4", static_cast<fmod::LoadSong>(&LoadSong)),
        Export("_FMUSIC_PlaySong@4", static_cast<fmod::SongCall>(&PlaySong)),
        Export("_FMUSIC_StopSong@4", static_cast<fmod::SongCall>(&StopSong)),
        Export("_FMUSIC_SetLooping@8", static_cast<fmod::SetLooping>(&SetLooping)),
        Export("_FMUSIC_SetOrder@8", static_cast<fmod::SetOrder>(&SetOrder)),
        Export("_FMUSIC_SetMasterVolume@8", static_cast<fmod::SetMasterVolume>(&SetMasterVolume)),
        Export("_FMUSIC_IsPlaying@4", static_cast<fmod::SongCall>(&IsPlaying)),
    };
    AddUnsupportedExports(exports, {"_FSOUND_Sample_Alloc@28", "_FSOUND_Sample_SetLoopPoints@12",
                                    "_FSOUND_PlaySound@8", "_FSOUND_StopSound@4", "_FSOUND_SetVolume@8",
                                    "_FSOUND_SetPaused@8", "_FSOUND_SetLoopMode@8", "_FSOUND_IsPlaying@4",
                                    "_FSOUND_Stream_OpenFile@12", "_FSOUND_Stream_Close@4",
                                    "_FSOUND_Stream_Play@8", "_FMUSIC_SetPaused@8"});
    return exports;
}

} // namespace platform
