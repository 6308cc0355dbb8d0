#pragma once
// Whether the players' records will be kept, said once at start when they
// will not: without a per-user data folder they are not written at all (never
// to the program folder), and a per-user folder that cannot be written, or
// whose disk is full, keeps nothing.
#include <string>

namespace nelvo::brannoc::gui {

// Logs one warning when folder (the per-user data folder, "" when there is
// none) will not keep the records, and answers it; "" when all is well.
// wanted is the folder that was asked for when folder is "" ("" when there is
// no home to put it in), named with the reason it could not be made.
std::string report_user_folder(const std::string& folder, const std::string& wanted = std::string());

} // namespace nelvo::brannoc::gui
