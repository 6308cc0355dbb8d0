#pragma once
// The program's base folders and the skin folder. The executable's folder,
// the per-user data folder ($XDG_DATA_HOME, else ~/.local/share) and the
// product folder below it (the postfix) are computed once, at the first
// set_postfix or user_path, and stay for the run; the game sets the postfix
// before any file is written.
//
//     nelvo::brisko::PathManager::set_postfix("Brannoc");
//     std::string file = nelvo::brisko::PathManager::user_path("config/x.xml");
//
// resolve_data_path maps a data file to its variant under the skin folder,
// so that a language can replace any image, font or sound; callers use the
// variant only when a file exists there.
#include <string>

namespace nelvo::brisko {

class PathManager {
public:
    // Stores the postfix, then computes the paths unless they were already;
    // a later call does not move them.
    static void set_postfix(const std::string& postfix);
    // product path + relative, or the executable's folder + relative while
    // there is no product path (an empty postfix).
    static std::string user_path(const std::string& relative);
    // "data/" + skin folder + the lower-case path after its "data" prefix;
    // the path itself when it has no such prefix.
    static std::string resolve_data_path(const std::string& path);

    // The product folder with its final "/", empty while there is none.
    static std::string product_path();
    // The executable's folder with its final "/".
    static std::string process_path();

    // Tests: forget the computed paths and the postfix, and take exe (a full
    // file name) as the executable; an empty text goes back to the real one.
    static void reset_for_testing(const std::string& exe);
};

void set_skin_folder(const char* folder);
const std::string& skin_folder();

} // namespace nelvo::brisko
