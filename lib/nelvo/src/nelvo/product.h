#pragma once
// The maker's and the game's names, which name the per-user data folder, the
// configuration store and the registry-style settings key.
#include <string>

namespace nelvo {

inline constexpr char company_name[] = "Varnholt";
inline constexpr char product_name[] = "Brannoc";

// The per-user application-data folder followed by the company and product
// folders ("~/.local/share/Varnholt/Brannoc"), not created; no final
// separator. Empty when no per-user folder is known.
std::string product_data_folder();

} // namespace nelvo
