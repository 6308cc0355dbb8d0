#pragma once
// A logging channel: the handle that code writes its records to, with a
// severity, a default verbosity number and the table that decides which of
// its records are written.
#include "nelvo/log_levels.h"
#include "nelvo/log_stream.h"

#include <atomic>
#include <string>
#include <string_view>

namespace nelvo {

// A logging channel.
class Logger {
public:
    using StreamGetter = LogStream* (*)();

    // A named channel on the default log stream, with its own settings table.
    Logger(const char* name, int level, int number = 0);
    // Unnamed channels: on the stream the getter answers, or on a fixed
    // stream; the defaults decide for them.
    Logger(StreamGetter getter, int level, int number = 0);
    Logger(LogStream& stream, int level, int number = 0);
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    LogRecord open_record() { return open_record(m_number); }
    LogRecord open_record(int number);
    // A record tested against the table of the given name (the defaults when
    // it has none) and shown under that name, on this channel's stream.
    LogRecord open_record(const char* name, int number);

    bool enabled(int number) const;
    bool enabled(const char* name, int number) const;

    LogRecord operator<<(const char* text) { return open_record() << text; }
    LogRecord operator<<(const std::string& text) { return open_record() << text; }
    LogRecord operator<<(std::string_view text) { return open_record() << text; }
    LogRecord operator<<(char ch) { return open_record() << ch; }

    const char* name() const { return m_name; }
    int severity() const { return m_severity; }
    int number() const { return m_number; }
    LogLevels* settings() const { return m_settings; }

private:
    LogRecord open(const char* shown_name, const LogLevels& table, int number);

    std::atomic<LogStream*> m_stream{nullptr};
    StreamGetter m_stream_getter = nullptr;
    const char* m_name = "";
    LogLevels* m_settings = nullptr;
    int m_severity = severity_info;
    int m_number = 0;
};

} // namespace nelvo
