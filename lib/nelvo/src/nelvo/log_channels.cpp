// The library's logging channels. Their construction registers each named
// channel's settings table, so they are made before the program's entry runs.
#include "nelvo/log.h"

namespace nelvo {

Logger log_error(default_log_stream, level_error);
Logger log_warning(default_log_stream, level_warning);
Logger log_info(default_log_stream, level_info);

Logger exception_log("exception", level_error);

Logger io_log_info("nelvo.io", level_info);
Logger io_log_warning("nelvo.io", level_warning);
Logger io_log_error("nelvo.io", level_error);

Logger assertion_log_error("assertion", level_error);
Logger assertion_log_info("assertion", level_info);

Logger screen_system_log("ScreenSystem", level_info);

namespace {

// Streams without a file: what is written to them goes nowhere.
LogFileBuf object_trace_buffer;
LogStream object_trace_stream(object_trace_buffer);
LogFileBuf private_buffer;
LogStream private_stream(private_buffer);

} // namespace

Logger object_trace_log(object_trace_stream, level_info);

bool object_trace_has_file()
{
    return !object_trace_buffer.file_name().empty();
}
Logger private_log(private_stream, level_info);

} // namespace nelvo
