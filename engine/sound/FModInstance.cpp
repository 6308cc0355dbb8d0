/*
 * Fills one process-wide table with fmod.dll's entry points and lends it out by counted reference.
 * The first acquire runs the maker, which loads the library and then looks up the names one after
 * another; later acquires return the same pointer. Each acquire needs one matching release, and a
 * pointer from the current-table call stays valid just as long as somebody's reference does.
 */
#include "engine/sound/FModInstance.h"

namespace Vivra {

namespace {

// The mutex inside guards making, fetching and releasing the table, not the calls made through the
// pointers it hands out.
SharedLibraryTable<FMOD_INSTANCE> g_fmod;

// Runs inside Acquire with the table's mutex held, so nothing here may acquire, fetch or release
// the same table: the mutex is not recursive and would block.
std::unique_ptr<FMOD_INSTANCE> MakeFmodInstance()
{
    auto table = std::make_unique<FMOD_INSTANCE>();
    table->module = LoadRequiredLibrary("fmod.dll", "Can't find fmod.dll.");
    // Every function is required; the box quotes the name.
    auto find = [&](const char* name) {
        return RequireFunction(table->module, name,
                               std::string("\"") + name + "\" function not found in fmod.dll");
    };
    namespace fmod = platform::fmod;
    // In these stdcall names the number after @ is the bytes of arguments: @4 is one 32-bit
    // argument, @12 three. The type given to Typed has to agree, since the cast checks nothing.
    table->FSOUND_SetBufferSize = Typed<fmod::SetBufferSize>(find("_FSOUND_SetBufferSize@4"));
    table->FSOUND_SetHWND = Typed<fmod::SetHWND>(find("_FSOUND_SetHWND@4"));
    table->FSOUND_Init = Typed<fmod::Init>(find("_FSOUND_Init@12"));
    table->FSOUND_Close = Typed<fmod::Close>(find("_FSOUND_Close@0"));
    table->FSOUND_Sample_Load = Typed<fmod::SampleLoad>(find("_FSOUND_Sample_Load@16"));
    // Entries stored without Typed keep the general function type and have to be cast to their
    // real signature before a call.
    table->FSOUND_Sample_Alloc = find("_FSOUND_Sample_Alloc@28");
    table->FSOUND_Sample_Free = Typed<fmod::SampleFree>(find("_FSOUND_Sample_Free@4"));
    table->FSOUND_Sample_Lock = Typed<fmod::SampleLock>(find("_FSOUND_Sample_Lock@28"));
    table->FSOUND_Sample_Unlock = Typed<fmod::SampleUnlock>(find("_FSOUND_Sample_Unlock@20"));
    table->FSOUND_Sample_SetLoopPoints = find("_FSOUND_Sample_SetLoopPoints@12");
    table->FSOUND_Sample_GetLength = Typed<fmod::SampleGetLength>(find("_FSOUND_Sample_GetLength@4"));
    table->FSOUND_Sample_GetDefaults = Typed<fmod::SampleGetDefaults>(find("_FSOUND_Sample_GetDefaults@20"));
    table->FSOUND_Sample_GetMode = Typed<fmod::SampleGetMode>(find("_FSOUND_Sample_GetMode@4"));
    table->FSOUND_PlaySound = find("_FSOUND_PlaySound@8");
    table->FSOUND_StopSound = find("_FSOUND_StopSound@4");
    table->FSOUND_SetVolume = find("_FSOUND_SetVolume@8");
    table->FSOUND_SetPaused = find("_FSOUND_SetPaused@8");
    table->FSOUND_SetLoopMode = find("_FSOUND_SetLoopMode@8");
    table->FSOUND_IsPlaying = find("_FSOUND_IsPlaying@4");
    table->FSOUND_Stream_OpenFile = find("_FSOUND_Stream_OpenFile@12");
    table->FSOUND_Stream_Close = find("_FSOUND_Stream_Close@4");
    table->FSOUND_Stream_Play = find("_FSOUND_Stream_Play@8");
    table->FMUSIC_LoadSong = Typed<fmod::LoadSong>(find("_FMUSIC_LoadSong@4"));
    table->FMUSIC_PlaySong = Typed<fmod::SongCall>(find("_FMUSIC_PlaySong@4"));
    table->FMUSIC_StopSong = Typed<fmod::SongCall>(find("_FMUSIC_StopSong@4"));
    table->FMUSIC_SetLooping = Typed<fmod::SetLooping>(find("_FMUSIC_SetLooping@8"));
    table->FMUSIC_SetOrder = Typed<fmod::SetOrder>(find("_FMUSIC_SetOrder@8"));
    table->FMUSIC_SetPaused = find("_FMUSIC_SetPaused@8");
    table->FMUSIC_SetMasterVolume = Typed<fmod::SetMasterVolume>(find("_FMUSIC_SetMasterVolume@8"));
    table->FMUSIC_IsPlaying = Typed<fmod::SongCall>(find("_FMUSIC_IsPlaying@4"));
    return table;
}

} // namespace

FMOD_INSTANCE* AcquireFmodInstance() { return g_fmod.Acquire(&MakeFmodInstance); }

void ReleaseFmodInstance() { g_fmod.Release(); }

FMOD_INSTANCE* CurrentFmodInstance() { return g_fmod.Current(); }

} // namespace Vivra
