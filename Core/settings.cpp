#include "Core/settings.h"

namespace nelvo::brannoc::core {

// Windows spellings: the path resolver maps "\" and letter case, so content
// laid out in lower case loads with these defaults.
nelvo::brisko::ConfigValueReadOnly<std::string> objects_folder("data/@objects_folder",
                                                               "data\\Logic\\Objects");
nelvo::brisko::ConfigValueReadOnly<std::string> objects_images_folder("data/@objects_images_folder",
                                                                      "data\\Gui\\Objects");

} // namespace nelvo::brannoc::core
