#pragma once
// BASS_INSTANCE: bass.dll's functions, looked up by name once and shared by
// the whole process.
#include "engine/sound/LibraryTable.h"
#include "platform/bass.h"

namespace Vivra {

struct BASS_INSTANCE {
    ModulePtr module;
    // "BASS_SetConfig" exists: BASS_Init and BASS_MusicLoad take their newer
    // signatures.
    bool newerInterface = false;

    platform::ModuleFunction GetVersion = nullptr;
    platform::bass::InitOld InitOld = nullptr;
    platform::bass::InitNew InitNew = nullptr;
    platform::bass::NoArguments Free = nullptr;
    platform::bass::NoArguments Stop = nullptr;
    platform::bass::NoArguments Start = nullptr;
    platform::bass::SetGlobalVolumes SetGlobalVolumes = nullptr;  // may be missing
    platform::bass::SetVolume SetVolume = nullptr;                // may be missing
    platform::ModuleFunction GetVolume = nullptr;
    platform::ModuleFunction GetInfo = nullptr;
    platform::bass::SetConfig SetConfig = nullptr;  // newer interface only
    platform::ModuleFunction GetConfig = nullptr;
    platform::bass::ChannelStop ChannelStop = nullptr;
    platform::bass::ChannelPlay ChannelPlay = nullptr;
    platform::ModuleFunction ChannelPause = nullptr;
    platform::bass::ChannelSetAttributes ChannelSetAttributes = nullptr;
    platform::ModuleFunction ChannelGetAttributes = nullptr;
    platform::bass::ChannelSetPosition ChannelSetPosition = nullptr;
    platform::ModuleFunction ChannelGetPosition = nullptr;
    platform::bass::ChannelSetFlags ChannelSetFlags = nullptr;
    platform::bass::ChannelIsActive ChannelIsActive = nullptr;
    platform::ModuleFunction ChannelSlideAttributes = nullptr;
    platform::ModuleFunction ChannelIsSliding = nullptr;
    platform::ModuleFunction ChannelGetLevel = nullptr;
    platform::ModuleFunction ChannelSetFX = nullptr;
    platform::ModuleFunction ChannelRemoveFX = nullptr;
    platform::ModuleFunction ChannelGetLength = nullptr;  // newer interface, may be missing
    platform::ModuleFunction ChannelGetData = nullptr;
    platform::ModuleFunction ChannelPreBuf = nullptr;  // newer interface, may be missing
    platform::ModuleFunction ChannelSetSync = nullptr;
    platform::ModuleFunction ChannelRemoveSync = nullptr;
    platform::bass::MusicLoadOld MusicLoadOld = nullptr;
    platform::bass::MusicLoadNew MusicLoadNew = nullptr;
    platform::bass::MusicFree MusicFree = nullptr;
    platform::bass::StreamCreateFile StreamCreateFile = nullptr;
    platform::bass::StreamFree StreamFree = nullptr;
    platform::ModuleFunction FXSetParameters = nullptr;
    platform::ModuleFunction FXGetParameters = nullptr;
    platform::ModuleFunction MusicGetAttribute = nullptr;
    platform::ModuleFunction MusicSetAttribute = nullptr;
    platform::ModuleFunction MusicGetOrders = nullptr;
    platform::ModuleFunction MusicGetOrderPosition = nullptr;
    platform::ModuleFunction PluginLoad = nullptr;  // newer interface, may be missing
    platform::ModuleFunction SampleLoad = nullptr;
    platform::ModuleFunction SampleFree = nullptr;
    platform::ModuleFunction SampleSetInfo = nullptr;
    platform::ModuleFunction SampleGetInfo = nullptr;
    platform::ModuleFunction SampleGetChannel = nullptr;
    platform::ModuleFunction SampleStop = nullptr;
    platform::ModuleFunction ErrorGetCode = nullptr;
};

// The shared table, made on first use from ".\bass.dll" (a missing library or
// required function ends the process with a box, exit code 1), with one
// reference more.
BASS_INSTANCE* AcquireBassInstance();
// Drops a reference; the last one frees the table and the library.
void ReleaseBassInstance();

} // namespace Vivra
