#pragma once
// Text assembled inside a signal handler: a fixed buffer reserved in advance,
// numbers formatted by hand. Nothing here allocates, locks or calls stdio.
#include <cstddef>
#include <cstdint>

namespace platform {

class SignalText {
public:
    SignalText(char* buffer, size_t capacity) : m_buffer(buffer), m_capacity(capacity) { Clear(); }

    void Clear();
    // Each append stops at the capacity, less one byte kept for the end zero;
    // what did not fit is dropped and Truncated() tells so.
    void Append(const char* text);
    void Append(const char* text, size_t length);
    void AppendChar(char c);
    // At least min_digits upper-case hex digits, all of the value's digits.
    void AppendHex(uint64_t value, int min_digits);
    // Lower-case hex, as few digits as the value needs ("%x").
    void AppendHexLower(uint64_t value);
    void AppendDecimal(int64_t value);
    // At least two digits ("%02d" of a non-negative value).
    void AppendTwoDigits(int64_t value);

    const char* Data() const { return m_buffer; }
    size_t Size() const { return m_size; }
    bool Truncated() const { return m_truncated; }

private:
    // digits holds the 16 digit characters, lowest first.
    void AppendHexDigits(uint64_t value, int min_digits, const char* digits);

    char* m_buffer;
    size_t m_capacity;
    size_t m_size = 0;
    bool m_truncated = false;
};

// Writes all bytes to fd, retrying short writes and EINTR. Async-signal-safe.
bool WriteAll(int fd, const char* data, size_t size);

} // namespace platform
