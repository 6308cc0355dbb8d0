#pragma once
// A log stream over a log file buffer, and the record: the handle that holds
// the buffer's lock while one record is written.
#include "nelvo/exception.h"
#include "nelvo/log_file_buffer.h"

#include <memory>
#include <mutex>
#include <ostream>
#include <type_traits>

namespace nelvo {

// An output stream over a log buffer. Booleans are written as words.
class LogStream : public std::ostream {
public:
    // A stream that writes to the file name (opened with mode + output).
    LogStream(LogFileBuf& buffer, const char* file_name, int mode);
    // A stream with no file: nothing written to it goes anywhere.
    explicit LogStream(LogFileBuf& buffer);

    LogFileBuf& buffer() const { return m_buffer; }

    // Held by a record: takes the buffer's lock for the record's life and
    // flushes at the end when the stream is unit-buffered.
    class Sentry {
    public:
        explicit Sentry(LogStream& stream);
        ~Sentry();
        Sentry(const Sentry&) = delete;
        Sentry& operator=(const Sentry&) = delete;
        bool ok() const { return m_ok; }

    private:
        LogStream& m_stream;
        std::unique_lock<std::recursive_mutex> m_lock;
        bool m_ok;
    };

private:
    LogFileBuf& m_buffer;
};

// One record being written. Copies share it; it ends with its last copy.
// Writing to a record that is not written does nothing.
class LogRecord {
public:
    LogRecord() = default;
    LogRecord(LogStream* stream, std::shared_ptr<LogStream::Sentry> sentry)
        : m_stream(stream), m_sentry(std::move(sentry)) {}

    bool active() const { return m_stream != nullptr; }

    template <class T, class = std::enable_if_t<!std::is_base_of_v<ErrorInfo, T>>>
    LogRecord& operator<<(const T& value)
    {
        if (m_stream)
            *m_stream << value;
        return *this;
    }
    LogRecord& operator<<(bool value);
    LogRecord& operator<<(const char* text);
    LogRecord& operator<<(char* text) { return *this << static_cast<const char*>(text); }
    LogRecord& operator<<(const SourceLocation& where);
    LogRecord& operator<<(const ErrorInfo& info);
    LogRecord& operator<<(std::ostream& (*manipulator)(std::ostream&));
    LogRecord& operator<<(std::ios_base& (*manipulator)(std::ios_base&));

private:
    LogStream* m_stream = nullptr;
    std::shared_ptr<LogStream::Sentry> m_sentry;
};

} // namespace nelvo
