#pragma once
// FMOD_INSTANCE: fmod.dll's functions, looked up by their exported names once
// and shared by the music back end and the sound manager.
#include "engine/sound/LibraryTable.h"
#include "platform/fmod.h"

namespace Vivra {

struct FMOD_INSTANCE {
    ModulePtr module;
    platform::fmod::SetBufferSize FSOUND_SetBufferSize = nullptr;
    platform::fmod::SetHWND FSOUND_SetHWND = nullptr;
    platform::fmod::Init FSOUND_Init = nullptr;
    platform::fmod::Close FSOUND_Close = nullptr;
    platform::fmod::SampleLoad FSOUND_Sample_Load = nullptr;
    platform::ModuleFunction FSOUND_Sample_Alloc = nullptr;
    platform::fmod::SampleFree FSOUND_Sample_Free = nullptr;
    platform::fmod::SampleLock FSOUND_Sample_Lock = nullptr;
    platform::fmod::SampleUnlock FSOUND_Sample_Unlock = nullptr;
    platform::ModuleFunction FSOUND_Sample_SetLoopPoints = nullptr;
    platform::fmod::SampleGetLength FSOUND_Sample_GetLength = nullptr;
    platform::fmod::SampleGetDefaults FSOUND_Sample_GetDefaults = nullptr;
    platform::fmod::SampleGetMode FSOUND_Sample_GetMode = nullptr;
    platform::ModuleFunction FSOUND_PlaySound = nullptr;
    platform::ModuleFunction FSOUND_StopSound = nullptr;
    platform::ModuleFunction FSOUND_SetVolume = nullptr;
    platform::ModuleFunction FSOUND_SetPaused = nullptr;
    platform::ModuleFunction FSOUND_SetLoopMode = nullptr;
    platform::ModuleFunction FSOUND_IsPlaying = nullptr;
    platform::ModuleFunction FSOUND_Stream_OpenFile = nullptr;
    platform::ModuleFunction FSOUND_Stream_Close = nullptr;
    platform::ModuleFunction FSOUND_Stream_Play = nullptr;
    platform::fmod::LoadSong FMUSIC_LoadSong = nullptr;
    platform::fmod::SongCall FMUSIC_PlaySong = nullptr;
    platform::fmod::SongCall FMUSIC_StopSong = nullptr;
    platform::fmod::SetLooping FMUSIC_SetLooping = nullptr;
    platform::fmod::SetOrder FMUSIC_SetOrder = nullptr;
    platform::ModuleFunction FMUSIC_SetPaused = nullptr;
    platform::fmod::SetMasterVolume FMUSIC_SetMasterVolume = nullptr;
    platform::fmod::SongCall FMUSIC_IsPlaying = nullptr;
};

// The shared table, made on first use from "fmod.dll" (a missing library or
// function ends the process with a box, exit code 1), with one reference more.
FMOD_INSTANCE* AcquireFmodInstance();
// Drops a reference; the last one frees the table and the library.
void ReleaseFmodInstance();
// The table while a reference is held, else null; adds no reference.
FMOD_INSTANCE* CurrentFmodInstance();

} // namespace Vivra
