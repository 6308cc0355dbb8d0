/*
 * Answers the BASS calls for music modules and streams by driving the audio mixer, and lists the
 * functions in BassExports. Loading opens an audio::Source, gives it to the mixer and records a
 * Channel under the voice id, which is the handle the caller gets. Later calls find that record in
 * the one BassState, under its mutex, and pass the work to the mixer stored there. A voice's gain
 * is its own volume times the volume for its kind, so it is sent again whenever either changes. A
 * result of 0 means failure or an unknown handle.
 */
#include "platform/bass.h"

#include "platform/audio/mixer.h"
#include "platform/platform_log.h"
#include "platform/stub_exports.h"

#include <map>
#include <mutex>
#include <string>

namespace platform {

namespace {

using bass::HMUSIC;
using bass::HSTREAM;
using bass::QWORD;
using bass::kConfigBuffer;
using bass::kConfigMusicVolume;
using bass::kConfigStreamVolume;
using bass::kLoop;
using bass::kPositionOrder;

struct Channel {
    // Set for MusicLoad and clear for StreamCreateFile. It picks the global volume that applies,
    // the free call that accepts the handle and the meaning of a position.
    bool module = false;
    // Not owned. Kept so that later calls reach the mixer that gave out the id, whatever
    // CurrentMixer answers by then.
    audio::Mixer* mixer = nullptr;
    // Copied from the source, which is out of reach once the mixer has it; needed to turn byte
    // positions into frames.
    int channels = 2;
    int volume = 100;
    // The flags last given, of which only kLoop is read.
    DWORD flags = 0;
};

struct BassState {
    // Guards all the fields below and is held across the mixer calls. It does not nest, so code
    // that holds it must not call a function here that locks it again.
    std::mutex mutex;
    int streamVolume = 100;
    int musicVolume = 100;
    std::map<DWORD, Channel> channels;
};

BassState& TheBassState()
{
    // Built on first use, so no call can come before its construction.
    static BassState state;
    return state;
}

// Under the state's lock.
void ApplyGain(const BassState& state, DWORD handle, const Channel& channel)
{
    // A stream at volume 50 under a stream volume of 80 gets 0.5 * 80 / 100 = 0.4, the same on
    // both sides.
    const double gain = channel.volume / 100.0 * (channel.module ? state.musicVolume : state.streamVolume) / 100.0;
    channel.mixer->SetGains(handle, gain, gain);
}

void ApplyAllGains(const BassState& state)
{
    for (const auto& entry : state.channels)
        ApplyGain(state, entry.first, entry.second);
}

bool IsPercent(int value) { return value >= 0 && value <= 100; }

void Refuse(const std::string& what)
{
    platform_log_warning << "bass.dll stand-in: " << what << " is not supported" << std::endl;
}

DWORD AddChannel(std::unique_ptr<audio::Source> source, bool module, DWORD flags)
{
    audio::Mixer& mixer = audio::CurrentMixer();
    // Read before the move below, which leaves source empty.
    const int channels = source->Channels();
    const audio::VoiceId id = mixer.AddVoice(std::move(source));
    // The mixer's 0 means no voice; it is passed on as the failed handle, and nothing is recorded.
    if (id == 0)
        return 0;
    BassState& state = TheBassState();
    std::lock_guard<std::mutex> lock(state.mutex);
    Channel& channel = state.channels[id];
    channel.module = module;
    channel.mixer = &mixer;
    channel.channels = channels;
    channel.flags = flags;
    mixer.SetLooping(id, (flags & kLoop) != 0);
    // Comes after the fields are filled, since it reads the kind and the mixer from them. A new
    // channel has volume 100, so it starts at the global volume of its kind.
    ApplyGain(state, id, channel);
    return id;
}

BOOL FreeChannel(DWORD handle, bool module)
{
    BassState& state = TheBassState();
    std::lock_guard<std::mutex> lock(state.mutex);
    const auto found = state.channels.find(handle);
    // A handle of the other kind is refused and left alone: MusicFree on a stream answers 0 and
    // the stream stays.
    if (found == state.channels.end() || found->second.module != module)
        return 0;
    // The voice goes first, because the entry erased next holds the pointer to its mixer.
    found->second.mixer->RemoveVoice(handle);
    state.channels.erase(found);
    return 1;
}

// Runs action(handle, channel, state) on a known channel under the lock.
template <typename Action>
BOOL WithChannel(DWORD handle, Action action)
{
    BassState& state = TheBassState();
    std::lock_guard<std::mutex> lock(state.mutex);
    const auto found = state.channels.find(handle);
    if (found == state.channels.end())
        return 0;
    // The action receives only the channel and the state; one that needs the handle captures it.
    // Its false becomes 0, the same answer as for an unknown handle. It runs under the lock, so it
    // must not call a function that locks.
    return action(found->second, state) ? 1 : 0;
}

BOOL BassInit(int, DWORD, DWORD, HWND, const GUID*)
{
    // The arguments are ignored, and the result is 1 whatever comes of the request.
    audio::CurrentMixer().RequestDevice();
    return 1;
}

BOOL Free()
{
    BassState& state = TheBassState();
    std::lock_guard<std::mutex> lock(state.mutex);
    for (const auto& entry : state.channels)
        entry.second.mixer->RemoveVoice(entry.first);
    // Cleared only after the loop has removed the voices, since the entries are the only record
    // here of their ids. All handles given out before are unknown from now on, and the global
    // volumes return to 100.
    state.channels.clear();
    state.streamVolume = state.musicVolume = 100;
    return 1;
}

BOOL Stop()
{
    BassState& state = TheBassState();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The channels stay in the map, so their handles remain good and ChannelPlay can start them
    // again.
    for (const auto& entry : state.channels)
        entry.second.mixer->Stop(entry.first);
    return 1;
}

// There is nothing to undo: Stop acts on each voice and leaves no global state behind, so voices
// come back one at a time through ChannelPlay.
BOOL Start() { return 1; }

BOOL SetGlobalVolumes(int music, int, int stream)
{
    // Both are checked before either is stored, so a bad pair changes nothing. The middle argument
    // is ignored.
    if (!IsPercent(music) || !IsPercent(stream))
        return 0;
    BassState& state = TheBassState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.musicVolume = music;
    state.streamVolume = stream;
    ApplyAllGains(state);
    return 1;
}

DWORD SetConfig(DWORD option, DWORD value)
{
    // Accepted without effect, so a caller that sets it sees success.
    if (option == kConfigBuffer)
        return 1;
    if (option != kConfigStreamVolume && option != kConfigMusicVolume) {
        Refuse("BASS_SetConfig option " + std::to_string(option));
        return 0;
    }
    // The value is unsigned, so this one test also turns away a negative number passed by the
    // caller.
    if (value > 100)
        return 0;
    BassState& state = TheBassState();
    std::lock_guard<std::mutex> lock(state.mutex);
    (option == kConfigStreamVolume ? state.streamVolume : state.musicVolume) = int(value);
    ApplyAllGains(state);
    return 1;
}

BOOL ChannelStop(DWORD handle)
{
    return WithChannel(handle, [&](Channel& channel, BassState&) { return channel.mixer->Stop(handle); });
}

BOOL ChannelPlay(DWORD handle, BOOL restart)
{
    return WithChannel(handle, [&](Channel& channel, BassState&) {
        // The rewind comes first, and when it fails the voice is not started. Without restart it
        // plays on from where it stands.
        if (restart && !channel.mixer->Seek(handle, 0))
            return false;
        return channel.mixer->Play(handle, (channel.flags & kLoop) != 0);
    });
}

BOOL ChannelSetAttributes(DWORD handle, int frequency, int volume, int pan)
{
    // -1 for the frequency and -101 for the pan mean "leave as it is". Any other value refuses the
    // whole call, before a volume given with it is applied.
    if (frequency != -1 || pan != -101) {
        Refuse("BASS_ChannelSetAttributes with a frequency or pan to set");
        return 0;
    }
    if (volume != -1 && !IsPercent(volume))
        return 0;
    return WithChannel(handle, [&](Channel& channel, BassState& state) {
        // -1 keeps the volume; the gain is then simply sent again unchanged.
        if (volume != -1)
            channel.volume = volume;
        ApplyGain(state, handle, channel);
        return true;
    });
}

BOOL ChannelSetPosition(DWORD handle, QWORD position)
{
    return WithChannel(handle, [&](Channel& channel, BassState&) {
        const DWORD low = DWORD(position);
        // Tested before the kind of channel: with this flag a module goes to the order in the low
        // 16 bits, and a stream answers 0.
        if (low & kPositionOrder)
            return channel.module && channel.mixer->SeekOrder(handle, int(low & 0xFFFF));
        if (channel.module) {
            Refuse("BASS_ChannelSetPosition of a module by bytes");
            return false;
        }
        // Byte positions count decoded 16-bit samples, even for an 8-bit file, because that is
        // what a Source gives. In stereo 176,400 bytes are 44,100 frames; a position inside a
        // frame rounds down.
        return channel.mixer->Seek(handle, position / (2u * QWORD(channel.channels)));
    });
}

BOOL ChannelSetFlags(DWORD handle, DWORD flags)
{
    return WithChannel(handle, [&](Channel& channel, BassState&) {
        // Replaces all the flags, so leaving out kLoop turns looping off. They are stored because
        // ChannelPlay passes the loop setting to the mixer again.
        channel.flags = flags;
        return channel.mixer->SetLooping(handle, (flags & kLoop) != 0);
    });
}

DWORD ChannelIsActive(DWORD handle)
{
    // An unknown or freed handle gives 0, just like a channel that is not playing.
    return DWORD(WithChannel(handle, [&](Channel& channel, BassState&) { return channel.mixer->IsPlaying(handle); }));
}

// Null comes back both for a memory load, which is logged, and for a null name, which is not; the
// callers treat the two alike. The pointer remains the caller's.
const char* FileName(BOOL memory, const void* file, const char* call)
{
    if (memory) {
        Refuse(std::string(call) + " from memory");
        return nullptr;
    }
    return static_cast<const char*>(file);
}

HMUSIC MusicLoad(BOOL memory, const void* file, QWORD, DWORD, DWORD flags, DWORD)
{
    const char* name = FileName(memory, file, "BASS_MusicLoad");
    if (name == nullptr)
        return 0;
    std::string error;
    // Opened before AddChannel takes the lock, so a slow load does not hold up calls on other
    // channels.
    std::unique_ptr<audio::Source> module = audio::OpenModuleFile(name, &error);
    if (!module) {
        WarnOnce("bass.dll stand-in: " + error);
        return 0;
    }
    return AddChannel(std::move(module), true, flags);
}

HSTREAM StreamCreateFile(BOOL memory, const void* file, QWORD offset, QWORD length, DWORD flags)
{
    const char* name = FileName(memory, file, "BASS_StreamCreateFile");
    if (name == nullptr)
        return 0;
    // Only a whole file can be opened, which both numbers being 0 stands for.
    if (offset != 0 || length != 0) {
        Refuse("BASS_StreamCreateFile of a part of a file");
        return 0;
    }
    std::string error;
    std::unique_ptr<audio::Source> stream = audio::OpenStreamFile(name, &error);
    if (!stream) {
        WarnOnce("bass.dll stand-in: " + error);
        return 0;
    }
    return AddChannel(std::move(stream), false, flags);
}

BOOL MusicFree(HMUSIC music) { return FreeChannel(music, true); }
BOOL StreamFree(HSTREAM stream) { return FreeChannel(stream, false); }

} // namespace

ModuleExports BassExports()
{
    // Each static_cast checks the function's signature against its type in bass.h, so a mismatch
    // fails to build and does not upset the stack at run time.
    ModuleExports exports = {
        Export("BASS_Init", static_cast<bass::InitNew>(&BassInit)),
        Export("BASS_Free", static_cast<bass::NoArguments>(&Free)),
        Export("BASS_Stop", static_cast<bass::NoArguments>(&Stop)),
        Export("BASS_Start", static_cast<bass::NoArguments>(&Start)),
        Export("BASS_SetGlobalVolumes", static_cast<bass::SetGlobalVolumes>(&SetGlobalVolumes)),
        Export("BASS_SetConfig", static_cast<bass::SetConfig>(&SetConfig)),
        Export("BASS_ChannelStop", static_cast<bass::ChannelStop>(&ChannelStop)),
        Export("BASS_ChannelPlay", static_cast<bass::ChannelPlay>(&ChannelPlay)),
        Export("BASS_ChannelSetAttributes", static_cast<bass::ChannelSetAttributes>(&ChannelSetAttributes)),
        Export("BASS_ChannelSetPosition", static_cast<bass::ChannelSetPosition>(&ChannelSetPosition)),
        Export("BASS_ChannelSetFlags", static_cast<bass::ChannelSetFlags>(&ChannelSetFlags)),
        Export("BASS_ChannelIsActive", static_cast<bass::ChannelIsActive>(&ChannelIsActive)),
        Export("BASS_MusicLoad", static_cast<bass::MusicLoadNew>(&MusicLoad)),
        Export("BASS_MusicFree", static_cast<bass::MusicFree>(&MusicFree)),
        Export("BASS_StreamCreateFile", static_cast<bass::StreamCreateFile>(&StreamCreateFile)),
        Export("BASS_StreamFree", static_cast<bass::StreamFree>(&StreamFree)),
    };
    // Names with no function behind them here. One that gains a function moves from this list to
    // the table above, so that it is not entered twice.
    AddUnsupportedExports(
        exports, {"BASS_SetVolume", "BASS_GetConfig", "BASS_GetVolume", "BASS_GetInfo", "BASS_GetVersion",
                  "BASS_ChannelPause", "BASS_ChannelGetAttributes", "BASS_ChannelGetPosition",
                  "BASS_ChannelSlideAttributes", "BASS_ChannelIsSliding", "BASS_ChannelGetLevel",
                  "BASS_ChannelSetSync", "BASS_ChannelRemoveSync", "BASS_ChannelGetData", "BASS_FXSetParameters",
                  "BASS_FXGetParameters", "BASS_ChannelSetFX", "BASS_ChannelRemoveFX", "BASS_MusicGetAttribute",
                  "BASS_MusicSetAttribute", "BASS_MusicGetOrders", "BASS_MusicGetOrderPosition",
                  "BASS_SampleLoad", "BASS_SampleFree", "BASS_SampleSetInfo", "BASS_SampleGetInfo",
                  "BASS_SampleGetChannel", "BASS_SampleStop", "BASS_ErrorGetCode", "BASS_PluginLoad",
                  "BASS_ChannelGetLength", "BASS_ChannelPreBuf"});
    return exports;
}

} // namespace platform
