// The small XML files the game takes names and numbers from, on arbitrary
// bytes. The first byte chooses the reader: a level's ambient sound list, a
// level description's darkening picture, the publisher file or the language
// file; the rest is the file, written to disk as the readers read it. Every
// name kept stays inside its folder, and every single sound kept waits a
// positive time between plays.
#include "fuzz_files.h"
#include "gui/data_folder.h"
#include "gui/scene/game_desktop.h"
#include "gui/scene/level_sounds_player.h"
#include "nelvo/path.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check_sounds(const std::string& path)
{
    nelvo::brannoc::gui::LevelSoundsPlayer player(nullptr);
    player.init(path);
    for (const nelvo::brannoc::gui::LevelSound& sound : player.sounds()) {
        if (!nelvo::is_contained_name(sound.file_name))
            std::abort();
        if (!sound.looped && !(sound.interval_min > 0 && sound.interval_max > 0 &&
                               std::isfinite(sound.interval_min) && std::isfinite(sound.interval_max)))
            std::abort();
    }
}

void check_darkening(const std::string& level)
{
    const std::string prefix = "data/gui/images/";
    const std::string file = nelvo::brannoc::gui::darkening_file_of(level);
    if (!file.empty() && (file.compare(0, prefix.size(), prefix) != 0 ||
                          !nelvo::is_contained_name(file.substr(prefix.size()))))
        std::abort();
}

void check_name(const std::string& path, const char* key)
{
    const std::string name = nelvo::brannoc::read_name_file(path, key);
    if (!name.empty() && !nelvo::is_path_component(name))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const std::string& folder = fuzz_files::private_folder("xml-lists-fuzz");
    const std::string level = folder + "/level";
    const std::string path = level + ".xml";
    fuzz_files::write_file(path, data + 1, size - 1);
    switch (data[0] % 4) {
    case 0: check_sounds(path); break;
    case 1: check_darkening(level); break;
    case 2: check_name(path, "path/@folder"); break;
    default: check_name(path, "language/@lang"); break;
    }
    return 0;
}
