#pragma once
// What becomes of a save file that could not be read whole: the game goes on
// with what was read, and will write the file again, so the file as it was
// is first copied aside where the player (or support) can still get at it.
//
//     catch (const std::exception& error) {
//         keep_damaged_file(path, error.what(), profiles_log_error);
//     }
#include "nelvo/log.h"

#include <string>

namespace nelvo::brannoc::core {

// The name the copy takes: path + ".damaged".
std::string damaged_file_name(const std::string& path);

// Copies the file at path to damaged_file_name(path), replacing an older
// copy, and logs one line on log naming the file, the reason and the copy
// (or why no copy could be made). The file itself stays as it is. Answers
// whether the copy was made.
bool keep_damaged_file(const std::string& path, const std::string& reason, nelvo::Logger& log);

} // namespace nelvo::brannoc::core
