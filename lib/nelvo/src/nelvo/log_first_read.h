#pragma once
// The first-read gate: the log settings file is read at the first attempt of
// the process to open a record, before any record is judged.

namespace nelvo {

// Reads the log settings file the first time any thread calls it. The
// reading thread's own calls meanwhile return at once; other threads wait
// until the settings are in place.
void read_log_settings_once();

} // namespace nelvo
