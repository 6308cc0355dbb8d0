/*
 * Static functions stand in for the library's entry points, and a scope object installs their
 * table as a module. A call through the table writes its arguments to a shared list and returns 1,
 * a fresh handle or a state the test can set. The state is static because plain function pointers
 * carry no object, so two scopes alive at once would share one list and one set of counters. A
 * test creates the scope, runs the back end, then compares the list from take() with the calls it
 * expects.
 */
#pragma once
// A recording bass.dll: every call the back end makes is written as text
// ("BASS_ChannelPlay(0x100,1)") into one list, in order. The table has every
// name the back end looks up, in its newer form (with "BASS_SetConfig") or
// its older one, less the names a test leaves out.
#include "platform/audio/mixer.h"
#include "platform/bass.h"
#include "platform/module.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace testing_support {

struct FakeBass {
    // A function-local static lets the header define the list without a separate source file; the
    // returned reference is what lets record() append and take() swap.
    static std::vector<std::string>& calls()
    {
        static std::vector<std::string> list;
        return list;
    }
    // What ChannelIsActive answers for every channel alike. Playing or stopping a channel does not
    // change it; a test assigns to it instead.
    static platform::DWORD& active()
    {
        static platform::DWORD value = 1;
        return value;
    }
    // The next module handle, separate from the stream handles, so that a handle in the recorded
    // text shows which kind of load it came from.
    static platform::DWORD& nextModule()
    {
        static platform::DWORD value = 0x100;
        return value;
    }
    static platform::DWORD& nextStream()
    {
        static platform::DWORD value = 0x200;
        return value;
    }

    // The format attribute lets the compiler check the arguments against the format, as it does
    // for printf. Text beyond 255 characters is cut off by vsnprintf, so a very long file name
    // would lose the end of its line.
    static void record(const char* format, ...) __attribute__((format(printf, 1, 2)))
    {
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        calls().push_back(text);
    }
    // Real addresses differ from run to run, so only null or not null is written. The GUID goes
    // through here too: a non-null one also appears as "window".
    static const char* pointer(const void* p) { return p ? "window" : "null"; }

    // Initialising the library moves the wave output's volume, as a sound
    // driver may; the back end must put it back.
    static platform::BOOL InitNew(int device, platform::DWORD freq, platform::DWORD flags, platform::HWND window,
                                  const platform::GUID* id)
    {
        record("BASS_Init(%d,%u,%u,%s,%s)", device, freq, flags, pointer(window), pointer(id));
        // Goes to whichever mixer is current, which inside a ScopedFakeBass is the one mixer()
        // returns. A test can set that mixer's volume beforehand and check that it is not left at
        // 0.25.
        platform::audio::CurrentMixer().SetMasterVolume(0.25);
        return 1;
    }
    // The older form has no GUID parameter, so its line ends after the window: four arguments in
    // the text against five from InitNew.
    static platform::BOOL InitOld(int device, platform::DWORD freq, platform::DWORD flags, platform::HWND window)
    {
        record("BASS_Init(%d,%u,%u,%s)", device, freq, flags, pointer(window));
        platform::audio::CurrentMixer().SetMasterVolume(0.25);
        return 1;
    }
    // The comma operator runs record() for its effect and then yields 1 as the result; the other
    // one-line functions below work the same way.
    static platform::BOOL Free() { return record("BASS_Free"), 1; }
    static platform::BOOL Stop() { return record("BASS_Stop"), 1; }
    static platform::BOOL Start() { return record("BASS_Start"), 1; }
    static platform::BOOL SetGlobalVolumes(int a, int b, int c)
    {
        return record("BASS_SetGlobalVolumes(%d,%d,%d)", a, b, c), 1;
    }
    static platform::BOOL SetVolume(platform::DWORD v) { return record("BASS_SetVolume(%u)", v), 1; }
    static platform::DWORD SetConfig(platform::DWORD option, platform::DWORD value)
    {
        return record("BASS_SetConfig(%u,%u)", option, value), 1;
    }
    static platform::BOOL ChannelStop(platform::DWORD ch) { return record("BASS_ChannelStop(0x%x)", ch), 1; }
    static platform::BOOL ChannelPlay(platform::DWORD ch, platform::BOOL restart)
    {
        return record("BASS_ChannelPlay(0x%x,%d)", ch, restart), 1;
    }
    static platform::BOOL ChannelSetAttributes(platform::DWORD ch, int freq, int volume, int pan)
    {
        return record("BASS_ChannelSetAttributes(0x%x,%d,%d,%d)", ch, freq, volume, pan), 1;
    }
    static platform::BOOL ChannelSetPosition(platform::DWORD ch, platform::bass::QWORD position)
    {
        // Channels are written in lower-case hex but the position in upper case, so an expected
        // text must match that: position 0xffff0002 reads 0xFFFF0002.
        return record("BASS_ChannelSetPosition(0x%x,0x%" PRIX64 ")", ch, position), 1;
    }
    static platform::BOOL ChannelSetFlags(platform::DWORD ch, platform::DWORD flags)
    {
        return record("BASS_ChannelSetFlags(0x%x,0x%x)", ch, flags), 1;
    }
    static platform::DWORD ChannelIsActive(platform::DWORD ch)
    {
        // Queries are recorded as well, so a back end that polls a channel adds one line for each
        // poll.
        record("BASS_ChannelIsActive(0x%x)", ch);
        return active();
    }
    static platform::DWORD MusicLoadNew(platform::BOOL mem, const void* file, platform::bass::QWORD offset,
                                        platform::DWORD length, platform::DWORD flags, platform::DWORD freq)
    {
        // The file argument is printed as a C string whatever mem says, so it has to be a
        // terminated file name, not a block of module data.
        record("BASS_MusicLoad(%d,%s,%" PRIu64 ",%u,0x%x,%u)", mem, static_cast<const char*>(file), offset, length,
               flags, freq);
        // Post-increment hands out the current value: the first load gets 0x100, the next 0x101.
        // No load fails here.
        return nextModule()++;
    }
    static platform::DWORD MusicLoadOld(platform::BOOL mem, const void* file, platform::DWORD offset,
                                        platform::DWORD length, platform::DWORD flags)
    {
        record("BASS_MusicLoad(%d,%s,%u,%u,0x%x)", mem, static_cast<const char*>(file), offset, length, flags);
        return nextModule()++;
    }
    static platform::BOOL MusicFree(platform::DWORD h) { return record("BASS_MusicFree(0x%x)", h), 1; }
    static platform::DWORD StreamCreateFile(platform::BOOL mem, const void* file, platform::bass::QWORD offset,
                                            platform::bass::QWORD length, platform::DWORD flags)
    {
        record("BASS_StreamCreateFile(%d,%s,%" PRIu64 ",%" PRIu64 ",%u)", mem, static_cast<const char*>(file), offset,
               length, flags);
        return nextStream()++;
    }
    static platform::BOOL StreamFree(platform::DWORD h) { return record("BASS_StreamFree(0x%x)", h), 1; }
    // Stands behind the names that only need to be found by a lookup. It records nothing, so a
    // call to one of them would not show in the list.
    static void Other() {}

    // Builds the full table for the chosen form, then filters it. Names in without must match the
    // export names exactly; one that matches nothing is ignored.
    static platform::ModuleExports exports(bool newer, const std::set<std::string>& without = {})
    {
        using platform::Export;
        // The two forms share the names BASS_Init and BASS_MusicLoad but differ in parameters, so
        // newer has to pick the function whose signature the caller will use.
        platform::ModuleExports all = {
            newer ? Export("BASS_Init", &InitNew) : Export("BASS_Init", &InitOld),
            Export("BASS_Free", &Free),
            Export("BASS_Stop", &Stop),
            Export("BASS_Start", &Start),
            Export("BASS_SetGlobalVolumes", &SetGlobalVolumes),
            Export("BASS_SetVolume", &SetVolume),
            Export("BASS_ChannelStop", &ChannelStop),
            Export("BASS_ChannelPlay", &ChannelPlay),
            Export("BASS_ChannelSetAttributes", &ChannelSetAttributes),
            Export("BASS_ChannelSetPosition", &ChannelSetPosition),
            Export("BASS_ChannelSetFlags", &ChannelSetFlags),
            Export("BASS_ChannelIsActive", &ChannelIsActive),
            newer ? Export("BASS_MusicLoad", &MusicLoadNew) : Export("BASS_MusicLoad", &MusicLoadOld),
            Export("BASS_MusicFree", &MusicFree),
            Export("BASS_StreamCreateFile", &StreamCreateFile),
            Export("BASS_StreamFree", &StreamFree),
        };
        // Leaving out BASS_SetConfig through without, while newer stays true, gives a table that
        // lacks the name yet still has the newer signatures.
        if (newer)
            all.push_back(Export("BASS_SetConfig", &SetConfig));
        for (const char* name :
             {"BASS_GetConfig", "BASS_GetVolume", "BASS_GetInfo", "BASS_GetVersion", "BASS_ChannelPause",
              "BASS_ChannelGetAttributes", "BASS_ChannelGetPosition", "BASS_ChannelSlideAttributes",
              "BASS_ChannelIsSliding", "BASS_ChannelGetLevel", "BASS_ChannelSetSync", "BASS_ChannelRemoveSync",
              "BASS_ChannelGetData", "BASS_FXSetParameters", "BASS_FXGetParameters", "BASS_ChannelSetFX",
              "BASS_ChannelRemoveFX", "BASS_MusicGetAttribute", "BASS_MusicSetAttribute", "BASS_MusicGetOrders",
              "BASS_MusicGetOrderPosition", "BASS_SampleLoad", "BASS_SampleFree", "BASS_SampleSetInfo",
              "BASS_SampleGetInfo", "BASS_SampleGetChannel", "BASS_SampleStop", "BASS_ErrorGetCode"})
            all.push_back(Export(name, &Other));
        platform::ModuleExports kept;
        // Filtering comes last so that it covers the recording functions, BASS_SetConfig and the
        // placeholders alike; the remaining entries keep their order.
        for (auto& entry : all)
            if (!without.count(entry.name))
                kept.push_back(entry);
        return kept;
    }
};

// The fake under "bass.dll" for one scope, its calls and counters fresh, and
// a mixer of the test's own as the current one.
class ScopedFakeBass {
public:
    explicit ScopedFakeBass(bool newer = true, const std::set<std::string>& without = {})
        : m_mixerScope(m_mixer), m_module("bass.dll", FakeBass::exports(newer, without))
    {
        // The statics outlive any one scope, so whatever an earlier test left is reset here, and
        // handle numbers do not depend on which tests ran before.
        FakeBass::calls().clear();
        FakeBass::active() = 1;
        FakeBass::nextModule() = 0x100;
        FakeBass::nextStream() = 0x200;
    }
    ~ScopedFakeBass() { FakeBass::calls().clear(); }

    std::vector<std::string> take()
    {
        // The swap leaves the shared list empty, so each take() returns only the calls made since
        // the previous one. Handle counters carry on.
        std::vector<std::string> taken;
        taken.swap(FakeBass::calls());
        return taken;
    }
    platform::audio::Mixer& mixer() { return m_mixer; }

private:
    // Declaration order matters: members are built top to bottom and destroyed in reverse, so the
    // mixer exists before it becomes current and outlives both the scope and the module.
    platform::audio::Mixer m_mixer;
    platform::audio::ScopedMixer m_mixerScope;
    platform::ScopedModule m_module;
};

} // namespace testing_support
