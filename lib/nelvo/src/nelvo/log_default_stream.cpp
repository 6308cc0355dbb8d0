// The default log stream and the names of the log files.
#include "nelvo/log_default_stream.h"

#include "nelvo/path.h"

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

std::string log_file_name() { return executable_base_name() + ".log"; }
std::string log_settings_file_name() { return executable_base_name() + ".log.ini"; }

} // namespace nelvo
