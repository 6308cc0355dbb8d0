#pragma once
// The version of the SDL library the program runs with.
#include <string>

namespace platform {

// "major.minor.patch" of the linked SDL library.
std::string SdlVersionText();

} // namespace platform
