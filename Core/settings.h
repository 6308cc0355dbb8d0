#pragma once
// Configuration values of the object descriptions and their pictures.
#include "nelvo/brisko/config_value.h"

#include <string>

namespace nelvo::brannoc::core {

// Folder of "Static.xml", "Animated.xml", "Compound.xml" and "scalings.dat".
extern nelvo::brisko::ConfigValueReadOnly<std::string> objects_folder;
// Folder of the object pictures, of "shadows/shadows.xml" and the shadow pictures.
extern nelvo::brisko::ConfigValueReadOnly<std::string> objects_images_folder;

// The levels folder: "campaign.xml", "dialogs.xml", the level files and the
// dialog pictures. Read it through levels_folder().
extern nelvo::brisko::ConfigValueReadOnly<std::string> levels_folder_setting;
// The configured levels folder as it stands now (the default when missing).
std::string levels_folder();

// Width of the generated contour, in pixels.
extern nelvo::brisko::ConfigValueReadOnly<int> contour_width;
// Colour of the generated contour: "red; green; blue".
extern nelvo::brisko::ConfigValueReadOnly<std::string> contour_color;

} // namespace nelvo::brannoc::core
