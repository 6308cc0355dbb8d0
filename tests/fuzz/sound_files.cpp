// The WAVE (and sound cache) and Sun audio readers on arbitrary bytes. The
// first byte chooses the reader, the rest is the file, served from memory
// through the file layer, into a sound manager over a mixer without device.
// Each answer is no sound or a whole buffer of the size the file states, and
// the file is closed again.
#include "engine/sound/DSoundManager.h"
#include "nelvo/log.h"
#include "platform/audio/mixer.h"
#include "support/memory_pak_layer.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct Bed {
    Bed()
    {
        nelvo::log_set_levels(nelvo::level_all, -2147483647);
        Vivra::ReplacePakInterfaceForTesting(&layer);
        platform::audio::SetCurrentMixer(&mixer);
        static int token;
        manager = new Vivra::DSoundManager(reinterpret_cast<platform::HWND>(&token), false);
        if (!manager->HasDevice())
            std::abort();
    }
    testing_support::MemoryPakLayer layer;
    platform::audio::Mixer mixer;
    Vivra::DSoundManager* manager = nullptr;
};

Bed& TheBed()
{
    static Bed* bed = new Bed;
    return *bed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Bed& bed = TheBed();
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
