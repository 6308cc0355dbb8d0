#pragma once
// The DirectSound stand-in's test controls: a fault plan that makes named
// calls fail, and call counters.
#include "platform/audio/dsound.h"
#include "platform/ddraw_control.h"  // FaultRepeat

#include <string>

namespace platform {

// Calls are named by their operation ("DirectSoundCreate",
// "SetCooperativeLevel", "CreateSoundBuffer", "DuplicateSoundBuffer", "Lock",
// "Unlock", "GetFormat", "SetFormat", "SetVolume", "SetPan", "Play", "Stop",
// "SetCurrentPosition", "GetStatus"). A fault lets skip matching calls pass,
// then answers result once or for every later call.
void FailDSoundCall(const std::string& call, HRESULT result, FaultRepeat repeat = FaultRepeat::Once, int skip = 0);
// Forgets the fault plan and the counts.
void ResetDSoundForTesting();
// How often a named call was made since the last reset.
int DSoundCallCount(const std::string& call);
// Buffers alive now (primary, static and duplicates).
int LiveDSoundBuffers();

// Puts the stand-in back as it was at the end of a scope.
class ScopedDSoundReset {
public:
    ScopedDSoundReset() { ResetDSoundForTesting(); }
    ~ScopedDSoundReset() { ResetDSoundForTesting(); }
    ScopedDSoundReset(const ScopedDSoundReset&) = delete;
    ScopedDSoundReset& operator=(const ScopedDSoundReset&) = delete;
};

} // namespace platform
