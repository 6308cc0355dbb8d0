// The Ogg Vorbis sound-effect reader on arbitrary bytes, served from memory
// through the file layer, into a sound manager over a mixer without device.
// Each answer is no sound or a whole buffer of what the stream decodes, the
// file is closed again, and at most one buffer is made, once the samples are
// there. Seeds: the build's audio fixture "tone_paged.ogg"
// (tests/tools/make_audio_fixtures.cpp), one packet a page, alone and with
// zeros after its last page.
#include "platform/audio/dsound_control.h"
#include "sound_bed.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_sound::Bed& bed = fuzz_sound::the_bed();
    bed.layer.Add("f.ogg", std::string(reinterpret_cast<const char*>(data), size));
    const int made = platform::DSoundCallCount("CreateSoundBuffer");
    const bool loaded = bed.manager->LoadOggSound(0, "f.ogg");
    if (bed.layer.openFiles() != 0)
        std::abort();
    if (loaded != (bed.manager->SlotBuffer(0) != nullptr))
        std::abort();
    if (platform::DSoundCallCount("CreateSoundBuffer") - made > 1)
        std::abort();
    bed.manager->FreeSoundSlot(0);
    return 0;
}
