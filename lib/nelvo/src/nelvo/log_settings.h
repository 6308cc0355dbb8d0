#pragma once
// The log settings file ("<executable>.log.ini"), read once per process at the
// first attempt to write a log record.

namespace nelvo {

// Reads the log settings file and applies it to the settings tables.
void read_log_settings();

} // namespace nelvo
