#include "Core/autosave_file_name.h"

#include "engine/util/Folders.h"

namespace nelvo::brannoc::gui {

std::string autosave_file_name()
{
    // Without the folder, a relative "saves/autosave" would put the saves
    // wherever the program happens to run.
    std::string folder = Vivra::AppDataFolder();
    if (folder.empty())
        return std::string();
    if (folder.back() != '/')
        folder += '/';
    return folder + "saves/autosave";
}

} // namespace nelvo::brannoc::gui
