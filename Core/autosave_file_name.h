#pragma once
// Where the scene view keeps the automatic saves of levels in progress.
#include <string>

namespace nelvo::brannoc::gui {

// The per-user data folder followed by "saves/autosave", without a trailing
// separator. Empty while the per-user data folder is unknown.
std::string autosave_file_name();

} // namespace nelvo::brannoc::gui
