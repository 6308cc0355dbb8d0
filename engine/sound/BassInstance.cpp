/*
 * Builds one process-wide table of pointers into bass.dll and hands it out by reference count.
 * AcquireBassInstance passes MakeBassInstance to the shared holder, which uses it when a table has
 * to be made, and ReleaseBassInstance gives a reference back. The builder loads the library, looks
 * up each function by its exported name, then picks the signatures for initialising and for
 * loading modules by whether BASS_SetConfig exists. Each acquire needs its own release, and the
 * pointers must not be used after the last one.
 */
#include "engine/sound/BassInstance.h"

namespace Vivra {

namespace {

SharedLibraryTable<BASS_INSTANCE> g_bass;

std::unique_ptr<BASS_INSTANCE> MakeBassInstance()
{
    auto table = std::make_unique<BASS_INSTANCE>();
    // The table owns the module, so the library stays loaded as long as the pointers taken from it
    // can be called.
    table->module = LoadRequiredLibrary(".\\bass.dll", "Can't find bass.dll.");
    const ModulePtr& module = table->module;
    auto required = [&](const char* name) {
        return RequireFunction(module, name, std::string(name) + " function not found in bass.dll");
    };
    // Unlike required, this yields null for a missing name, so whoever calls such an entry must
    // test it first.
    auto optional = [&](const char* name) { return platform::FindModuleFunction(module.get(), name); };

    using namespace platform::bass;
    // Kept untyped, like musicLoad below, because its signature is known only once the lookup of
    // BASS_SetConfig has been judged.
    const platform::ModuleFunction init = required("BASS_Init");
    table->Free = Typed<NoArguments>(required("BASS_Free"));
    table->Stop = Typed<NoArguments>(required("BASS_Stop"));
    table->Start = Typed<NoArguments>(required("BASS_Start"));
    table->SetGlobalVolumes = Typed<SetGlobalVolumes>(optional("BASS_SetGlobalVolumes"));
    table->SetVolume = Typed<SetVolume>(optional("BASS_SetVolume"));
    table->SetConfig = Typed<SetConfig>(optional("BASS_SetConfig"));
    table->GetConfig = optional("BASS_GetConfig");
    table->GetVolume = required("BASS_GetVolume");
    table->GetInfo = required("BASS_GetInfo");
    table->GetVersion = required("BASS_GetVersion");
    table->ChannelStop = Typed<ChannelStop>(required("BASS_ChannelStop"));
    table->ChannelPlay = Typed<ChannelPlay>(required("BASS_ChannelPlay"));
    table->ChannelPause = required("BASS_ChannelPause");
    table->ChannelSetAttributes = Typed<ChannelSetAttributes>(required("BASS_ChannelSetAttributes"));
    table->ChannelGetAttributes = required("BASS_ChannelGetAttributes");
    table->ChannelSetPosition = Typed<ChannelSetPosition>(required("BASS_ChannelSetPosition"));
    table->ChannelGetPosition = required("BASS_ChannelGetPosition");
    table->ChannelIsActive = Typed<ChannelIsActive>(required("BASS_ChannelIsActive"));
    table->ChannelSetFlags = Typed<ChannelSetFlags>(required("BASS_ChannelSetFlags"));
    table->ChannelSlideAttributes = required("BASS_ChannelSlideAttributes");
    table->ChannelIsSliding = required("BASS_ChannelIsSliding");
    table->ChannelGetLevel = required("BASS_ChannelGetLevel");
    table->ChannelSetSync = required("BASS_ChannelSetSync");
    table->ChannelRemoveSync = required("BASS_ChannelRemoveSync");
    table->ChannelGetData = required("BASS_ChannelGetData");
    table->FXSetParameters = required("BASS_FXSetParameters");
    table->FXGetParameters = required("BASS_FXGetParameters");
    table->ChannelSetFX = required("BASS_ChannelSetFX");
    table->ChannelRemoveFX = required("BASS_ChannelRemoveFX");
    const platform::ModuleFunction musicLoad = required("BASS_MusicLoad");
    table->MusicFree = Typed<MusicFree>(required("BASS_MusicFree"));
    table->MusicGetAttribute = required("BASS_MusicGetAttribute");
    table->MusicSetAttribute = required("BASS_MusicSetAttribute");
    table->StreamCreateFile = Typed<StreamCreateFile>(required("BASS_StreamCreateFile"));
    table->StreamFree = Typed<StreamFree>(required("BASS_StreamFree"));
    table->MusicGetOrders = required("BASS_MusicGetOrders");
    table->MusicGetOrderPosition = required("BASS_MusicGetOrderPosition");
    table->SampleLoad = required("BASS_SampleLoad");
    table->SampleFree = required("BASS_SampleFree");
    table->SampleSetInfo = required("BASS_SampleSetInfo");
    table->SampleGetInfo = required("BASS_SampleGetInfo");
    table->SampleGetChannel = required("BASS_SampleGetChannel");
    table->SampleStop = required("BASS_SampleStop");
    table->ErrorGetCode = required("BASS_ErrorGetCode");

    // Either volume function alone is enough. With only BASS_SetVolume present, SetGlobalVolumes
    // stays null and callers have to allow for that.
    if (table->SetGlobalVolumes == nullptr && table->SetVolume == nullptr)
        FailMissingLibrary("Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass.dll", 0);

    // This flag tells callers which of the paired pointers is set: InitNew and MusicLoadNew when
    // true, InitOld and MusicLoadOld when false. The other pair stays null, so calling without
    // testing the flag would jump through a null pointer.
    table->newerInterface = table->SetConfig != nullptr;
    if (table->newerInterface) {
        table->InitNew = Typed<InitNew>(init);
        table->MusicLoadNew = Typed<MusicLoadNew>(musicLoad);
        // These three may be null even with the newer interface, and are not looked up at all with
        // the older one.
        table->PluginLoad = optional("BASS_PluginLoad");
        table->ChannelGetLength = optional("BASS_ChannelGetLength");
        table->ChannelPreBuf = optional("BASS_ChannelPreBuf");
    } else {
        table->InitOld = Typed<InitOld>(init);
        table->MusicLoadOld = Typed<MusicLoadOld>(musicLoad);
    }
    return table;
}

} // namespace

BASS_INSTANCE* AcquireBassInstance() { return g_bass.Acquire(&MakeBassInstance); }

void ReleaseBassInstance() { g_bass.Release(); }

} // namespace Vivra
