#pragma once
// The fmod.dll stand-in: the module player and the sample decoding the engine
// uses, served in-process over the mixer (platform/audio/mixer.h) and reached
// by name through the module table (platform/module.h), under the names the
// library exports ("_FMUSIC_PlaySong@4"). Only the calls the engine makes do
// anything; the other names are stubs (platform/stub_exports.h).
//
// What the calls do here:
// - FSOUND_SetHWND, FSOUND_SetBufferSize and FSOUND_Init are accepted (Init
//   asks the current mixer for its device); FSOUND_Close frees every song
//   and sample.
// - FSOUND_Sample_Load decodes a whole MP3 file (libmpg123), read from disk
//   through the path resolver, to 16 bits at the file's rate and channels:
//   FSOUND_Sample_GetMode answers 0x10 (16 bits) with 0x20 (mono) or 0x40
//   (stereo), never 0x08; GetDefaults gives the file's rate, volume 255, pan
//   128, priority 255; GetLength the frames; FSOUND_Sample_Lock hands out the
//   asked bytes of the data as the first part, no second part.
// - FMUSIC_LoadSong loads a tracker module from disk; FMUSIC_PlaySong plays
//   it from the start, FMUSIC_StopSong stops it; FMUSIC_SetLooping takes 1
//   (play once) or 2 (loop); FMUSIC_SetOrder moves to an order's first row;
//   FMUSIC_SetMasterVolume takes 0 to 100 (gain = value / 100).
#include "platform/module.h"

namespace platform {

namespace fmod {

struct Sample;  // opaque handles
struct Song;
typedef signed char FBOOL;

constexpr unsigned int kMode8Bits = 0x08;
constexpr unsigned int kMode16Bits = 0x10;
constexpr unsigned int kModeMono = 0x20;
constexpr unsigned int kModeStereo = 0x40;
constexpr unsigned char kPlayOnce = 1;
constexpr unsigned char kLoop = 2;

// The types of the calls the engine makes.
using SetBufferSize = FBOOL (*)(int milliseconds);
using SetHWND = FBOOL (*)(void* window);
using Init = FBOOL (*)(int mixRate, int maxChannels, unsigned int flags);
using Close = void (*)();
using SampleLoad = Sample* (*)(int index, const char* name, unsigned int mode, int memoryLength);
using SampleFree = void (*)(Sample* sample);
using SampleLock = FBOOL (*)(Sample* sample, int offset, int length, void** part1, void** part2,
                             unsigned int* length1, unsigned int* length2);
using SampleUnlock = FBOOL (*)(Sample* sample, void* part1, void* part2, unsigned int length1,
                               unsigned int length2);
using SampleGetLength = unsigned int (*)(Sample* sample);
using SampleGetDefaults = FBOOL (*)(Sample* sample, int* frequency, int* volume, int* pan, int* priority);
using SampleGetMode = unsigned int (*)(Sample* sample);
using LoadSong = Song* (*)(const char* name);
using SongCall = FBOOL (*)(Song* song);  // PlaySong, StopSong, IsPlaying
using SetLooping = FBOOL (*)(Song* song, unsigned char looping);
using SetOrder = FBOOL (*)(Song* song, int order);
using SetMasterVolume = FBOOL (*)(Song* song, int volume);

} // namespace fmod

// The table under "fmod.dll".
ModuleExports FmodExports();

} // namespace platform
