#pragma once
// What the sound-file fuzz targets stand on: logging closed, a file layer
// served from memory and a sound manager over a mixer without device, made
// once for the run.
#include "engine/sound/DSoundManager.h"
#include "nelvo/log.h"
#include "platform/audio/mixer.h"
#include "support/memory_pak_layer.h"

#include <cstdlib>

namespace fuzz_sound {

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

inline Bed& the_bed()
{
    static Bed* bed = new Bed;
    return *bed;
}

} // namespace fuzz_sound
