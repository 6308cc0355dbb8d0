// Logging channels: which records pass, and opening them on the channel's
// stream.
#include "nelvo/log_channel.h"

#include "nelvo/log_default_stream.h"
#include "nelvo/log_first_read.h"

#include <mutex>
#include <string>

namespace nelvo {

// The name pointer is stored, not copied, so the text must outlive the channel, as a string
// literal does. Channels of the same name and different severity share one table.
Logger::Logger(const char* name, int level, int number)
    : m_stream_getter(default_log_stream),
      m_name(name ? name : ""),
      m_settings(&LogSettings::find_or_create(m_name)),
      m_severity(severity_of_level(level)),
      m_number(number)
{
}

Logger::Logger(StreamGetter getter, int level, int number)
    : m_stream_getter(getter), m_severity(severity_of_level(level)), m_number(number)
{
}

Logger::Logger(LogStream& stream, int level, int number)
    : m_stream(&stream), m_severity(severity_of_level(level)), m_number(number)
{
}

// Both tables must agree: number 5 needs a threshold of at least 5 for this severity in the gate
// and in the channel's table.
bool Logger::enabled(int number) const
{
    const LogLevels& table = m_settings ? *m_settings : LogSettings::defaults();
    return LogSettings::gate().passes(m_severity, number) && table.passes(m_severity, number);
}

// The lock covers the lookup and both tests; find takes it again, which the recursive mutex
// allows.
bool Logger::enabled(const char* name, int number) const
{
    std::lock_guard<std::recursive_mutex> hold(LogSettings::lock());
    const LogLevels* table = LogSettings::find(name ? name : "");
    if (!table)
        table = &LogSettings::defaults();
    return LogSettings::gate().passes(m_severity, number) && table->passes(m_severity, number);
}

LogRecord Logger::open_record(int number)
{
    const LogLevels& table = m_settings ? *m_settings : LogSettings::defaults();
    return open(m_name, table, number);
}

LogRecord Logger::open_record(const char* name, int number)
{
    std::string shown = name ? name : "";
    const LogLevels* table = LogSettings::find(shown);
    if (!table)
        table = &LogSettings::defaults();
    return open(shown.c_str(), *table, number);
}

// The settings are read before the tests because they may change the tables. Each refusal returns
// an empty LogRecord, whose operators skip their values.
LogRecord Logger::open(const char* shown_name, const LogLevels& table, int number)
{
    read_log_settings_once();

    if (LogFileBuf::writing_on_this_thread())
        return LogRecord();
    if (!LogSettings::gate().passes(m_severity, number) || !table.passes(m_severity, number))
        return LogRecord();

    // The logging lock is released before the buffer's lock is taken: a
    // thread holding a record may log from inside one of its values, which
    // takes the logging lock while it holds the buffer's.
    LogStream* stream = m_stream.load();
    if (!stream && m_stream_getter) {
        std::lock_guard<std::recursive_mutex> hold(LogSettings::lock());
        // Looked up again because another thread may have stored the stream between the first look
        // and the lock. Once the getter has answered a stream, it is not called again for this
        // channel.
        stream = m_stream.load();
        if (!stream) {
            stream = m_stream_getter();
            m_stream.store(stream);
        }
    }
    if (!stream)
        return LogRecord();
    auto sentry = std::make_shared<LogStream::Sentry>(*stream);
    stream->buffer().begin_record(shown_name ? shown_name : "", m_severity, number);
    return LogRecord(stream, std::move(sentry));
}

} // namespace nelvo
