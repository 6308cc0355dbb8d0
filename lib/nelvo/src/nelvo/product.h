#pragma once
// The maker's and the game's names, and the one rule that turns them (or any
// sub-folder) into a per-user data folder.
#include <string>

namespace nelvo {

inline constexpr char company_name[] = "Varnholt";
inline constexpr char product_name[] = "Brannoc";
// The version the game reports as its product version.
inline constexpr char product_version[] = "1.008";

// "<company>/<product>", the product alone when company is empty: the part a
// program's per-user folders add below the per-user data folder. Without
// arguments this game's part, "Varnholt/Brannoc".
std::string product_folder_part(const std::string& company = company_name,
                                 const std::string& product = product_name);

// The per-user application-data folder followed by sub ('\' read as '/',
// repeated separators and those at either end dropped), no final separator,
// not created. Empty when no per-user folder is known or sub has a ".."
// component, so that no sub-folder leads out of the per-user folder.
std::string user_data_folder(const std::string& sub);

// user_data_folder(product_folder_part()): "~/.local/share/Varnholt/Brannoc".
std::string product_data_folder();

} // namespace nelvo
