#pragma once
// The bass.dll stand-in: the music library's calls, served in-process over
// the mixer (platform/audio/mixer.h) and reached by name through the module
// table (platform/module.h). It offers the newer interface ("BASS_SetConfig"
// is there). Only the calls the engine makes do anything; the other names
// are stubs (platform/stub_exports.h).
//
// What the calls do here:
// - BASS_Init asks the current mixer for its device; BASS_Start is accepted;
//   BASS_Stop stops every channel; BASS_Free frees every channel and puts
//   the global volumes back to 100.
// - BASS_SetConfig: option 0 is accepted and ignored, 5 and 6 set the global
//   stream and module volumes (0 to 100); BASS_SetGlobalVolumes (modules,
//   samples, streams) sets them for the older interface.
// - BASS_StreamCreateFile and BASS_MusicLoad read the named file from disk
//   (through the path resolver), never from memory: a stream is WAVE, Ogg
//   Vorbis or MP3, told by its first bytes; a module anything libopenmpt
//   reads. The handle is the mixer voice's id.
// - BASS_ChannelSetAttributes takes a volume of 0 to 100 (-1 keeps it): the
//   channel's gain is volume / 100 * global / 100. The frequency must be -1
//   and the pan -101 (both kept); other values are refused.
// - BASS_ChannelSetFlags: flag 4 loops (a module then repeats for ever), the
//   other bits are accepted and ignored.
// - BASS_ChannelSetPosition: with bit 31 of the low word set, the module's
//   order (position & 0xFFFF), row 0; otherwise a byte offset into the
//   stream's 16-bit PCM at its own rate and channel count.
// - BASS_ChannelPlay with restart plays from the beginning, else from where
//   the channel stopped; BASS_ChannelIsActive is 1 while it plays, else 0.
#include "platform/module.h"
#include "platform/win32.h"

#include <cstdint>

namespace platform {

namespace bass {

typedef std::uint64_t QWORD;
typedef DWORD HMUSIC;
typedef DWORD HSTREAM;

constexpr DWORD kLoop = 4;
constexpr DWORD kMusicRamp = 0x200;  // accepted and ignored
constexpr DWORD kPositionOrder = 0x80000000;
constexpr DWORD kConfigBuffer = 0;
constexpr DWORD kConfigStreamVolume = 5;
constexpr DWORD kConfigMusicVolume = 6;

// The types of the calls the engine makes, as the table serves them.
using InitOld = BOOL (*)(int device, DWORD frequency, DWORD flags, HWND window);
using InitNew = BOOL (*)(int device, DWORD frequency, DWORD flags, HWND window, const GUID* classId);
using NoArguments = BOOL (*)();  // BASS_Free, BASS_Stop, BASS_Start
using SetGlobalVolumes = BOOL (*)(int music, int sample, int stream);
using SetVolume = BOOL (*)(DWORD volume);
using SetConfig = DWORD (*)(DWORD option, DWORD value);
using ChannelStop = BOOL (*)(DWORD channel);
using ChannelPlay = BOOL (*)(DWORD channel, BOOL restart);
using ChannelSetAttributes = BOOL (*)(DWORD channel, int frequency, int volume, int pan);
using ChannelSetPosition = BOOL (*)(DWORD channel, QWORD position);
using ChannelSetFlags = BOOL (*)(DWORD channel, DWORD flags);
using ChannelIsActive = DWORD (*)(DWORD channel);
using MusicLoadOld = HMUSIC (*)(BOOL memory, const void* file, DWORD offset, DWORD length, DWORD flags);
using MusicLoadNew = HMUSIC (*)(BOOL memory, const void* file, QWORD offset, DWORD length, DWORD flags,
                                DWORD frequency);
using MusicFree = BOOL (*)(HMUSIC music);
using StreamCreateFile = HSTREAM (*)(BOOL memory, const void* file, QWORD offset, QWORD length, DWORD flags);
using StreamFree = BOOL (*)(HSTREAM stream);

} // namespace bass

// The table under "bass.dll".
ModuleExports BassExports();

} // namespace platform
