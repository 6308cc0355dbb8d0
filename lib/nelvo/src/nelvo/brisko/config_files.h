#pragma once
// When the application reads and writes its two configuration files. The
// application class calls these with the paths it computes.
#include <string>

namespace nelvo::brisko {

// At start: loads app_config() from app_path (logging "Cannot load
// application configuration file" on the default info channel when that
// fails) and loads its registered values; when a default was written in,
// creates the file's folders and saves it back. Then loads user_config() from
// user_path, else from fallback_user_path (logging "Cannot load user
// configuration file" when both fail), loads its values, creates the user
// file's folders and saves it to user_path. A save that fails is logged as a
// warning and start-up goes on. A value whose text does not convert takes
// its default (config_value.h). A file that broke off halfway is copied to
// "<its path>.damaged" before it is first written over, and not written over
// at all while that copy cannot be made; either is logged as a warning.
void load_config_files(const std::string& app_path, const std::string& user_path,
                       const std::string& fallback_user_path);

// At exit: saves user_config() to user_path (a failure is logged as a
// warning and answers false), with the same care for a damaged file as at
// start.
bool save_user_config_file(const std::string& user_path);

} // namespace nelvo::brisko
