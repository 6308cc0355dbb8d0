// Log streams and the records written to them.
#include "nelvo/log_stream.h"

namespace nelvo {

LogStream::LogStream(LogFileBuf& buffer, const char* file_name, int mode)
    : std::ostream(&buffer), m_buffer(buffer)
{
    setf(std::ios_base::boolalpha);
    // mode_out is added to whatever the caller asks for. Nothing is opened here: the buffer opens
    // the file when it first writes text out, and with an empty name it refuses every write.
    buffer.set_file_name(file_name, mode | mode_out);
}

LogStream::LogStream(LogFileBuf& buffer) : std::ostream(&buffer), m_buffer(buffer)
{
    setf(std::ios_base::boolalpha);
}

LogStream::Sentry::Sentry(LogStream& stream)
    : m_stream(stream), m_lock(stream.buffer().lock()), m_ok(stream.good())
{
}

LogStream::Sentry::~Sentry()
{
    // This body runs before the members are destroyed, so m_lock is still in place while flush
    // writes the text out through LogFileBuf::sync.
    if ((m_stream.flags() & std::ios_base::unitbuf) && m_stream.good())
        m_stream.flush();
}

LogRecord& LogRecord::operator<<(bool value)
{
    // Without a stream the record swallows what is inserted, here and in the operators below.
    if (m_stream)
        *m_stream << (value ? "true" : "false");
    return *this;
}

LogRecord& LogRecord::operator<<(const char* text)
{
    // A null pointer must not reach the standard operator, so it is written as empty text.
    if (m_stream)
        *m_stream << (text ? text : "");
    return *this;
}

LogRecord& LogRecord::operator<<(const SourceLocation& where)
{
    if (m_stream)
        *m_stream << where.text();
    return *this;
}

LogRecord& LogRecord::operator<<(const ErrorInfo& info)
{
    if (m_stream) {
        char text[Exception::message_capacity];
        info.text(text, sizeof text);
        *m_stream << text;
    }
    return *this;
}

LogRecord& LogRecord::operator<<(std::ostream& (*manipulator)(std::ostream&))
{
    if (m_stream)
        manipulator(*m_stream);
    return *this;
}

LogRecord& LogRecord::operator<<(std::ios_base& (*manipulator)(std::ios_base&))
{
    if (m_stream)
        manipulator(*m_stream);
    return *this;
}

} // namespace nelvo
