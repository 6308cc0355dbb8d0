// The WAVE (and sound cache) and Sun audio readers on arbitrary bytes. The
// first byte chooses the reader, the rest is the file, served from memory
// through the file layer, into a sound manager over a mixer without device.
// Each answer is no sound or a whole buffer of the size the file states, and
// the file is closed again.
#include "sound_bed.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    fuzz_sound::Bed& bed = fuzz_sound::the_bed();
    const bool wave = data[0] % 2 == 0;
    const char* name = wave ? "f.wav" : "f.au";
    bed.layer.Add(name, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    const bool loaded = wave ? bed.manager->LoadWavFile(0, name) : bed.manager->LoadAuSound(0, name);
    if (bed.layer.openFiles() != 0)
        std::abort();
    if (loaded != (bed.manager->SlotBuffer(0) != nullptr))
        std::abort();
    if (loaded && bed.manager->SlotDataSize(0) > 2 * size)
        std::abort();
    bed.manager->FreeSoundSlot(0);
    return 0;
}
