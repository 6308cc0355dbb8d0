/*
 * Builds text in a caller's fixed buffer and writes bytes out with plain write calls. The
 * formatting methods all end in the counted Append, so the capacity check, the truncation flag and
 * the end zero are kept in one place. Digits are produced lowest first into a small local array,
 * then appended in reverse.
 */
#include "platform/signal_text.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

void SignalText::Clear()
{
    m_size = 0;
    m_truncated = false;
    if (m_capacity > 0)
        m_buffer[0] = '\0';
}

void SignalText::Append(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        // Compared as m_size + 1 so that a capacity of 0 stores nothing; m_capacity - 1 would wrap
        // round. A capacity of 4 takes 3 characters.
        if (m_size + 1 >= m_capacity) {
            m_truncated = true;
            break;
        }
        m_buffer[m_size++] = text[i];
    }
    if (m_capacity > 0)
        m_buffer[m_size] = '\0';
}

void SignalText::Append(const char* text)
{
    size_t length = 0;
    while (text[length] != '\0')
        ++length;
    Append(text, length);
}

void SignalText::AppendChar(char c)
{
    Append(&c, 1);
}

void SignalText::AppendHex(uint64_t value, int min_digits)
{
    AppendHexDigits(value, min_digits, "0123456789ABCDEF");
}

void SignalText::AppendHexLower(uint64_t value)
{
    AppendHexDigits(value, 1, "0123456789abcdef");
}

void SignalText::AppendHexDigits(uint64_t value, int min_digits, const char* digits)
{
    char out[16];
    int count = 0;
    // Runs at least once, so 0 still gives a digit; 0x1A yields 'A' then '1'.
    do {
        out[count++] = digits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    // Padding stops at the array's 16 places, whatever min_digits asks.
    while (count < min_digits && count < 16)
        out[count++] = '0';
    for (int i = count - 1; i >= 0; --i)
        AppendChar(out[i]);
}

void SignalText::AppendDecimal(int64_t value)
{
    char out[24];
    int count = 0;
    // Through the unsigned magnitude, so the most negative value works too.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        out[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        AppendChar('-');
    for (int i = count - 1; i >= 0; --i)
        AppendChar(out[i]);
}

void SignalText::AppendTwoDigits(int64_t value)
{
    if (value >= 0 && value < 10)
        AppendChar('0');
    AppendDecimal(value);
}

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace platform
