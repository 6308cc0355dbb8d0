#pragma once
// Configuration values of the object descriptions and their pictures.
#include "nelvo/brisko/config_value.h"

#include <string>

namespace nelvo::brannoc::core {

// Folder of "Static.xml", "Animated.xml", "Compound.xml" and "scalings.dat".
extern nelvo::brisko::ConfigValueReadOnly<std::string> objects_folder;
// Folder of the object pictures, of "shadows/shadows.xml" and the shadow pictures.
extern nelvo::brisko::ConfigValueReadOnly<std::string> objects_images_folder;

// Width of the generated contour, in pixels.
extern nelvo::brisko::ConfigValueReadOnly<int> contour_width;
// Colour of the generated contour: "red; green; blue".
extern nelvo::brisko::ConfigValueReadOnly<std::string> contour_color;

} // namespace nelvo::brannoc::core
