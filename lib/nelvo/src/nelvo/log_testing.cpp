// Test hooks of logging.
#include "nelvo/log_testing.h"

#include "nelvo/log_default_stream.h"

#include <mutex>

namespace nelvo {

void redirect_default_log_for_testing(const char* path)
{
    LogStream* stream = default_log_stream();
    // Waits until another thread's open record, which holds this lock, has ended.
    std::lock_guard<std::recursive_mutex> hold(stream->buffer().lock());
    stream->buffer().reset_file(path, mode_out | mode_truncate);
    // Error bits left set would block later writes.
    stream->clear();
}

} // namespace nelvo
