#pragma once
// The default log stream, shared by the named channels, and the names of the
// log file and of the log settings file.
#include "nelvo/log_stream.h"

#include <string>

namespace nelvo {

// The default log stream: made on first use, writing to log_file_name() with
// output + truncate (the locator keeps the previous log as "<base>.prev.log").
LogStream* default_log_stream();

// The executable's name without folder and extension ("_nelvo" when it cannot
// be had) followed by ".log" / ".log.ini"; relative to the current folder.
std::string log_file_name();
std::string log_settings_file_name();

} // namespace nelvo
