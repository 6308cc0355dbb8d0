/*
 * Static functions play the part of the library behind an export table, which a scope object
 * installs as a module. Loading hands out a number dressed as a song pointer, and the other calls
 * turn it back into a number to name the song in the list or to look it up in the set of playing
 * songs. The list, set and counter are static and shared, so the scope resets them at both ends.
 */
#pragma once
// A recording fmod.dll: the module player's calls are written as text
// ("FMUSIC_SetMasterVolume(song1,50)") into one list, in order. Songs are
// numbered from 1 in load order; a file name holding "bad" does not load.
#include "platform/audio/mixer.h"
#include "platform/fmod.h"
#include "platform/module.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace testing_support {

struct FakeFmod {
    using Song = platform::fmod::Song;
    using FBOOL = platform::fmod::FBOOL;

    static std::vector<std::string>& calls()
    {
        static std::vector<std::string> list;
        return list;
    }
    // Keyed by song number. Only PlaySong adds and only StopSong removes among the fake's calls,
    // so a song never finishes by itself; a test can erase its number to act that out.
    static std::set<std::uintptr_t>& playing()
    {
        static std::set<std::uintptr_t> songs;
        return songs;
    }
    static std::uintptr_t& loaded()
    {
        static std::uintptr_t count = 0;
        return count;
    }
    // The pointer is only a number in disguise: song 2 is the address 2. It must not be
    // dereferenced.
    static std::string name(Song* song) { return "song" + std::to_string(reinterpret_cast<std::uintptr_t>(song)); }
    static void record(const std::string& text) { calls().push_back(text); }

    static Song* LoadSong(const char* file)
    {
        record(std::string("FMUSIC_LoadSong(") + file + ")");
        // Returns before the counter moves, so a failed load uses up no number: loading "a",
        // "bad", "b" gives song1, null, song2. The attempt itself is still recorded.
        if (std::string(file).find("bad") != std::string::npos)
            return nullptr;
        // Pre-increment makes the first song 1; a 0 would be a null pointer and look like a failed
        // load.
        return reinterpret_cast<Song*>(++loaded());
    }
    static FBOOL PlaySong(Song* song)
    {
        record("FMUSIC_PlaySong(" + name(song) + ")");
        playing().insert(reinterpret_cast<std::uintptr_t>(song));
        return 1;
    }
    static FBOOL StopSong(Song* song)
    {
        record("FMUSIC_StopSong(" + name(song) + ")");
        playing().erase(reinterpret_cast<std::uintptr_t>(song));
        return 1;
    }
    static FBOOL IsPlaying(Song* song)
    {
        record("FMUSIC_IsPlaying(" + name(song) + ")");
        return playing().count(reinterpret_cast<std::uintptr_t>(song)) ? 1 : 0;
    }
    static FBOOL SetLooping(Song* song, unsigned char looping)
    {
        // to_string has no unsigned char overload, so looping is promoted to int and written as
        // digits: 1 gives "1", not a control character.
        record("FMUSIC_SetLooping(" + name(song) + "," + std::to_string(looping) + ")");
        return 1;
    }
    static FBOOL SetOrder(Song* song, int order)
    {
        record("FMUSIC_SetOrder(" + name(song) + "," + std::to_string(order) + ")");
        return 1;
    }
    static FBOOL SetMasterVolume(Song* song, int volume)
    {
        record("FMUSIC_SetMasterVolume(" + name(song) + "," + std::to_string(volume) + ")");
        return 1;
    }
    static void Other() {}

    // Names in without need the full decorated form, "_FMUSIC_SetOrder@8", not the shorter one in
    // the recorded text. The number after @ is the stdcall argument size in bytes: two 4-byte
    // arguments make 8.
    static platform::ModuleExports exports(const std::set<std::string>& without = {})
    {
        using platform::Export;
        platform::ModuleExports all = {
            Export("_FMUSIC_LoadSong@4", &LoadSong),       Export("_FMUSIC_PlaySong@4", &PlaySong),
            Export("_FMUSIC_StopSong@4", &StopSong),       Export("_FMUSIC_IsPlaying@4", &IsPlaying),
            Export("_FMUSIC_SetLooping@8", &SetLooping),   Export("_FMUSIC_SetOrder@8", &SetOrder),
            Export("_FMUSIC_SetMasterVolume@8", &SetMasterVolume),
        };
        // Present for lookups only: they share one empty function, which records nothing.
        for (const char* name :
             {"_FSOUND_SetBufferSize@4", "_FSOUND_SetHWND@4", "_FSOUND_Init@12", "_FSOUND_Close@0",
              "_FSOUND_Sample_Load@16", "_FSOUND_Sample_Alloc@28", "_FSOUND_Sample_Free@4", "_FSOUND_Sample_Lock@28",
              "_FSOUND_Sample_Unlock@20", "_FSOUND_Sample_SetLoopPoints@12", "_FSOUND_Sample_GetLength@4",
              "_FSOUND_Sample_GetDefaults@20", "_FSOUND_Sample_GetMode@4", "_FSOUND_PlaySound@8",
              "_FSOUND_StopSound@4", "_FSOUND_SetVolume@8", "_FSOUND_SetPaused@8", "_FSOUND_SetLoopMode@8",
              "_FSOUND_IsPlaying@4", "_FSOUND_Stream_OpenFile@12", "_FSOUND_Stream_Close@4", "_FSOUND_Stream_Play@8",
              "_FMUSIC_SetPaused@8"})
            all.push_back(Export(name, &Other));
        platform::ModuleExports kept;
        for (auto& entry : all)
            if (!without.count(entry.name))
                kept.push_back(entry);
        return kept;
    }
};

// The fake under "fmod.dll" for one scope, with fresh calls and songs.
class ScopedFakeFmod {
public:
    explicit ScopedFakeFmod(const std::set<std::string>& without = {})
        : m_module("fmod.dll", FakeFmod::exports(without))
    {
        reset();
    }
    ~ScopedFakeFmod() { reset(); }

    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        // Empties only the list; playing songs and the numbering continue, so a test can take()
        // between steps.
        taken.swap(FakeFmod::calls());
        return taken;
    }

private:
    static void reset()
    {
        FakeFmod::calls().clear();
        FakeFmod::playing().clear();
        FakeFmod::loaded() = 0;
    }
    platform::ScopedModule m_module;
};

} // namespace testing_support
