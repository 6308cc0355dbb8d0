/*
 * Builds exception messages from error details in caller-supplied buffers. An Exception made from
 * an ErrorInfo calls its text method, which writes its own part and then lets ErrorInfo::text add
 * the inner detail and the context behind it. Every step gets only the space that is left and ends
 * its text with a zero, so a long chain is cut and never overruns. The result is copied into the
 * exception, whose message therefore outlives the details.
 */
#include "nelvo/exception.h"

#include "nelvo/demangle.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string.h>
#include <typeinfo>

namespace nelvo {

namespace {

// strerror_r comes in two flavours (XSI answers int, GNU answers char*).
[[maybe_unused]] const char* strerror_result(int, const char* buffer) { return buffer; }
[[maybe_unused]] const char* strerror_result(const char* text, const char*) { return text; }

// Appends with a bounded format and answers the characters really written.
std::size_t append_context(char* buffer, std::size_t size, const char* context)
{
    if (size == 0)
        return 0;
    int wanted = std::snprintf(buffer, size, " ('%s')", context);
    if (wanted < 0) {
        buffer[0] = '\0';
        return 0;
    }
    // snprintf answers the length it wanted, not what it wrote: " ('a.txt')" wants 10 characters,
    // but with size 8 only 7 and the zero are stored, so 7 is answered.
    return static_cast<std::size_t>(wanted) < size ? static_cast<std::size_t>(wanted) : size - 1;
}

} // namespace

std::size_t copy_bounded(char* buffer, std::size_t size, const char* source) noexcept
{
    if (!buffer || size == 0)
        return 0;
    std::size_t length = source ? std::strlen(source) : 0;
    if (length >= size)
        length = size - 1;
    if (length)
        std::memcpy(buffer, source, length);
    buffer[length] = '\0';
    return length;
}

std::string SourceLocation::text() const
{
    std::string out;
    if (file && *file)
        out += std::string(file) + "(" + std::to_string(line) + ") : ";
    if (function && *function)
        out += std::string(function) + " : ";
    return out;
}

std::size_t ErrorInfo::text(char* buffer, std::size_t size) const
{
    if (!buffer || size == 0)
        return 0;
    buffer[0] = '\0';
    std::size_t length = 0;
    // The inner detail may itself have an inner one, so this call walks the whole chain, innermost
    // text first.
    if (inner)
        length = inner->text(buffer, size);
    if (context && *context)
        length += append_context(buffer + length, size - length, context);
    return length;
}

std::size_t TextualErrorInfo::text(char* buffer, std::size_t size) const
{
    if (!buffer || size == 0)
        return 0;
    std::size_t length = copy_bounded(buffer, size, m_text);
    // copy_bounded answers at most size - 1, so at least one character is left here for the
    // terminating zero.
    return length + ErrorInfo::text(buffer + length, size - length);
}

SystemErrorInfo::SystemErrorInfo(unsigned code, const char* context, const ErrorInfo* inner)
    : ErrorInfo(context, inner), m_code(0)
{
    set_code(code);
}

void SystemErrorInfo::set_code(unsigned code)
{
    // errno must still hold the failure when 0 is passed; any system call made in between can
    // replace it.
    m_code = code != 0 ? code : static_cast<unsigned>(errno);
}

std::size_t SystemErrorInfo::text(char* buffer, std::size_t size) const
{
    if (!buffer || size == 0)
        return 0;
    char scratch[512];
    scratch[0] = '\0';
    // The GNU flavour may answer a string outside scratch, so the returned pointer is used rather
    // than the buffer.
    const char* message = strerror_result(
        strerror_r(static_cast<int>(m_code), scratch, sizeof scratch), scratch);
    std::size_t length = copy_bounded(buffer, size, message);
    while (length > 0 && (buffer[length - 1] == '\r' || buffer[length - 1] == '\n'))
        buffer[--length] = '\0';
    return length + ErrorInfo::text(buffer + length, size - length);
}

Exception::Exception() noexcept { m_message[0] = '\0'; }

Exception::Exception(const char* message) noexcept
{
    copy_bounded(m_message, message_capacity, message);
}

Exception::Exception(const ErrorInfo& info) noexcept
{
    m_message[0] = '\0';
    info.text(m_message, message_capacity);
}

Exception::Exception(const Exception& other) noexcept : std::exception(other)
{
    std::memcpy(m_message, other.m_message, message_capacity);
}

Exception& Exception::operator=(const Exception& other) noexcept
{
    if (this != &other)
        std::memcpy(m_message, other.m_message, message_capacity);
    return *this;
}

Exception::~Exception() = default;

const char* Exception::what() const noexcept
{
    // The caption waits until here because typeid in a base constructor would name Exception, not
    // the derived class.
    if (m_message[0] == '\0')
        describe(m_message);
    return m_message;
}

void Exception::describe(char* buffer) const noexcept
{
    // Building the caption allocates strings and may throw, which in a noexcept function would end
    // the program; the fixed text needs no allocation.
    try {
        copy_bounded(buffer, message_capacity, class_caption(typeid(*this)).c_str());
    } catch (...) {
        copy_bounded(buffer, message_capacity, "class nelvo::Exception");
    }
}

} // namespace nelvo
