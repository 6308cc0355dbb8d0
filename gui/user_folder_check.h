#pragma once
// Where the players' records go, said once at start when it is not where
// they belong: without a per-user data folder they are written relative to
// the current folder, and a per-user folder that cannot be written, or whose
// disk is full, keeps nothing.
#include <string>

namespace nelvo::brannoc::gui {

// Logs one warning when folder (the per-user data folder, "" when there is
// none) will not keep the records, and answers it; "" when all is well.
std::string report_user_folder(const std::string& folder);

} // namespace nelvo::brannoc::gui
