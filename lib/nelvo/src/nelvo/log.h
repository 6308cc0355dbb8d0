#pragma once
// Logging channels and the log file: the public include, with the library's
// own channels.
//
// A channel (Logger, usually a global object) has a name, a severity and a
// default verbosity number. Whether one of its records is written is decided
// per record by the global gate ("!") and by the channel's own table, or the
// defaults ("*") when it has none; the log settings file changes them. Every
// line of a record starts with the prefix "[name] " + "error: " / "warning: "
// (nothing for info); continuation lines are indented to the prefix's width.
//
//     nelvo::io_log_error << "'" << path << "' open failed: " << info << std::endl;
//
// A record holds its log buffer's lock from its opening until its last copy is
// gone, so records of different threads never interleave. A disabled record
// costs one table test and formats none of its values.
#include "nelvo/log_channel.h"
#include "nelvo/log_default_stream.h"
#include "nelvo/log_file_buffer.h"
#include "nelvo/log_levels.h"
#include "nelvo/log_stream.h"
#include "nelvo/log_testing.h"

namespace nelvo {

// The channels of the library.
extern Logger log_error;            // unnamed: soft assertions, failed error reports
extern Logger log_warning;          // unnamed
extern Logger log_info;             // unnamed: general information
extern Logger exception_log;        // "exception": reported throws
extern Logger io_log_info;          // "nelvo.io": files opened (number 5)
extern Logger io_log_warning;       // "nelvo.io": reads that failed to open (number 1)
extern Logger io_log_error;         // "nelvo.io": file and stream failures
extern Logger assertion_log_error;  // "assertion": nested and failed assertion boxes
extern Logger assertion_log_info;   // "assertion"
extern Logger screen_system_log;    // "ScreenSystem"
extern Logger object_trace_log;     // a private stream with no file: the stream layer's trace
extern Logger private_log;          // a second private stream with no file

// Whether the object trace's stream was given a file; while it has none the
// stream layer formats no trace at all.
bool object_trace_has_file();

} // namespace nelvo
