// The default log stream and the names of the log files.
#include "nelvo/log_default_stream.h"

#include "nelvo/path.h"

#include <cstdlib>
#include <mutex>

namespace nelvo {

namespace {

std::string executable_base_name()
{
    PathBuf executable;
    if (!module_file_name(executable))
        return "_nelvo";
    SplitPath parts = split_path(executable.view());
    if (parts.stem.empty())
        return "_nelvo";
    return std::string(parts.stem);
}

LogStream*& default_stream_slot()
{
    static LogStream* stream = nullptr;
    return stream;
}

} // namespace

LogStream* default_log_stream()
{
    std::lock_guard<std::recursive_mutex> hold(LogSettings::lock());
    LogStream*& stream = default_stream_slot();
    if (!stream) {
        // Made once and kept until the process ends: records written while
        // global objects are destroyed still have somewhere to go.
        auto* buffer = new LogFileBuf;
        stream = new LogStream(*buffer, log_file_name().c_str(), mode_out | mode_truncate);
    }
    return stream;
}

void hold_default_log_file()
{
    static std::once_flag at_exit;
    // An exit before the hold ends (a fatal error at start-up) still leaves
    // the start's records in the log.
    std::call_once(at_exit, [] { std::atexit([] { release_default_log_file(true); }); });
    default_log_stream()->buffer().hold_file();
}

void release_default_log_file(bool keep) { default_log_stream()->buffer().release_file(keep); }

std::string log_file_name() { return executable_base_name() + ".log"; }
std::string log_settings_file_name() { return executable_base_name() + ".log.ini"; }

} // namespace nelvo
