#include "Core/settings.h"

namespace nelvo::brannoc::core {

// Windows spellings: the path resolver maps "\" and letter case, so content
// laid out in lower case loads with these defaults.
nelvo::brisko::ConfigValueReadOnly<std::string> objects_folder("data/@objects_folder",
                                                               "data\\Logic\\Objects");
nelvo::brisko::ConfigValueReadOnly<std::string> objects_images_folder("data/@objects_images_folder",
                                                                      "data\\Gui\\Objects");

nelvo::brisko::ConfigValueReadOnly<std::string> levels_folder_setting("levels/@dir", "data/logic/levels");

std::string levels_folder()
{
    // Read from the tree at each call: a changed setting applies at once.
    return nelvo::brisko::app_config().get(levels_folder_setting.key(),
                                           levels_folder_setting.default_value());
}

nelvo::brisko::ConfigValueReadOnly<int> contour_width("game/@contour_width", 4);
nelvo::brisko::ConfigValueReadOnly<std::string> contour_color("game/@contour_color", "0; 0; 0");

} // namespace nelvo::brannoc::core
