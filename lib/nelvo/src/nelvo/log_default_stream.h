#pragma once
// The default log stream, shared by the named channels, and the names of the
// log file and of the log settings file.
#include "nelvo/log_stream.h"

#include <string>

namespace nelvo {

// The default log stream: made on first use, writing to log_file_name() with
// output + truncate (the locator keeps the previous log as "<base>.prev.log").
LogStream* default_log_stream();

// Holds the default log's file (LogFileBuf::hold_file) until
// release_default_log_file: a start that may yet give way to a running copy
// of the program writes no file meanwhile. A hold still in place when the
// process exits is released then, its text kept.
void hold_default_log_file();
void release_default_log_file(bool keep);

// The executable's name without folder and extension ("_nelvo" when it cannot
// be had) followed by ".log" / ".log.ini"; relative to the current folder.
std::string log_file_name();
std::string log_settings_file_name();

} // namespace nelvo
