// A probe that starts like the game (nelvo::run_entry) and then logs what its
// arguments ask for, in order:
//   open                  open every logging level (as a settings file could)
//   every                 one record on every channel of the library
//   CHANNEL:SEV[+]:TEXT   one record; CHANNEL is default, io, exception,
//                         assertion or screen; SEV is e, w or i; "\n" in TEXT
//                         is a line break; "+" leaves the record without an
//                         end of line
//   cwd                   print "cwd=" and the current folder
//   where                 print "log=" and the path the log was opened at
//   throw                 throw a std::runtime_error("probe failure")
//   profile               write the profile report ("profile.log") with minimum 0
#include "nelvo/entry.h"
#include "nelvo/log.h"
#include "nelvo/path.h"
#include "nelvo/profiler.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

nelvo::Logger* channel(const std::string& name, char severity)
{
    int index = severity == 'e' ? 0 : severity == 'w' ? 1 : severity == 'i' ? 2 : -1;
    if (index < 0)
        return nullptr;
    nelvo::Logger* table[][3] = {
        {&nelvo::log_error, &nelvo::log_warning, &nelvo::log_info},
        {&nelvo::io_log_error, &nelvo::io_log_warning, &nelvo::io_log_info},
        {&nelvo::exception_log, nullptr, nullptr},
        {&nelvo::assertion_log_error, nullptr, &nelvo::assertion_log_info},
        {nullptr, nullptr, &nelvo::screen_system_log},
    };
    const char* names[] = {"default", "io", "exception", "assertion", "screen"};
    for (int i = 0; i < 5; ++i)
        if (name == names[i])
            return table[i][index];
    return nullptr;
}

std::string unescape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool record(const std::string& request)
{
    std::size_t first = request.find(':');
    std::size_t second = first == std::string::npos ? first : request.find(':', first + 1);
    if (second == std::string::npos || second < first + 2)
        return false;
    nelvo::Logger* logger = channel(request.substr(0, first), request[first + 1]);
    if (!logger)
        return false;
    bool end_line = request[first + 2] != '+';
    nelvo::LogRecord written = logger->open_record();
    written << unescape(request.substr(second + 1));
    if (end_line)
        written << std::endl;
    return true;
}

int probe(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        std::string request = argv[i];
        if (request == "open") {
            nelvo::LogSettings::gate().raise(nelvo::level_all, 2147483647);
            nelvo::LogSettings::defaults().raise(nelvo::level_all, 2147483647);
            nelvo::LogSettings::propagate(nelvo::LogSettings::defaults(), true);
        } else if (request == "every") {
            for (nelvo::Logger* logger :
                 {&nelvo::log_error, &nelvo::log_warning, &nelvo::log_info, &nelvo::exception_log,
                  &nelvo::io_log_info, &nelvo::io_log_warning, &nelvo::io_log_error,
                  &nelvo::assertion_log_error, &nelvo::assertion_log_info,
                  &nelvo::screen_system_log, &nelvo::object_trace_log, &nelvo::private_log})
                *logger << "probe record" << std::endl;
        } else if (request == "cwd") {
            nelvo::PathBuf here;
            nelvo::current_dir(here);
            std::printf("cwd=%s\n", here.c_str());
        } else if (request == "where") {
            std::printf("log=%s\n", nelvo::default_log_stream()->buffer().opened_path().c_str());
        } else if (request == "profile") {
            nelvo::Profiler::write_report(0.0f);
        } else if (request == "throw") {
            throw std::runtime_error("probe failure");
        } else if (!record(request)) {
            std::fprintf(stderr, "log_probe: cannot understand '%s'\n", request.c_str());
            return 2;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return nelvo::run_entry([&] { return probe(argc, argv); });
}
