/*
 * Writes and reads the length-prefixed records that carry a crash from the dying process to the
 * reporter. WriteChannelRecord puts out one record as a nine-byte header and its data. ReadChannel
 * walks the whole received string and sorts each value into ReporterInput by its tag. Both ends
 * depend on kLengthDigits and on lower-case digits, so the header can only change on both sides
 * together.
 */
#include "engine/crash/ReporterChannel.h"

#include "platform/signal_text.h"

namespace Vivra {
namespace CrashHandler {

namespace {

constexpr size_t kLengthDigits = 8;

// The caller must have made sure that eight characters follow at. Upper-case digits are refused;
// "0000001a" gives 26.
bool parse_length(const std::string& bytes, size_t at, size_t& length)
{
    length = 0;
    for (size_t i = at; i < at + kLengthDigits; ++i) {
        char c = bytes[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else
            return false;
        length = length << 4 | digit;
    }
    return true;
}

} // namespace

bool WriteChannelRecord(int fd, char tag, const char* data, size_t size)
{
    // A larger size would lose its high digits in the eight that the header has.
    if (size > 0xFFFFFFFFu)
        return false;
    char header[1 + kLengthDigits];
    header[0] = tag;
    static const char digits[] = "0123456789abcdef";
    // Highest digit first: for size 26 the last two rounds shift by 4 and 0 and give '1' and 'a'.
    for (size_t i = 0; i < kLengthDigits; ++i)
        header[1 + i] = digits[(size >> (4 * (kLengthDigits - 1 - i))) & 0xF];
    return platform::WriteAll(fd, header, sizeof header) && (size == 0 || platform::WriteAll(fd, data, size));
}

bool ReadChannel(const std::string& bytes, ReporterInput& input)
{
    size_t at = 0;
    while (at < bytes.size()) {
        size_t length = 0;
        // The order matters: the first test keeps parse_length inside the string and the
        // subtraction in the last from wrapping below zero.
        if (bytes.size() - at < 1 + kLengthDigits || !parse_length(bytes, at + 1, length) ||
            length > bytes.size() - at - 1 - kLengthDigits)
            return false;
        const char tag = bytes[at];
        std::string value = bytes.substr(at + 1 + kLengthDigits, length);
        at += 1 + kLengthDigits + length;
        switch (tag) {
        case channel::kReport: input.report = std::move(value); break;
        case channel::kTitle: input.title = std::move(value); break;
        case channel::kFolder: input.folder = std::move(value); break;
        // The record's presence is the message; its bytes are ignored.
        case channel::kApplication: input.application = true; break;
        case channel::kProduct: input.product = std::move(value); break;
        case channel::kVersion: input.version = std::move(value); break;
        case channel::kDescription: input.description = std::move(value); break;
        case channel::kRegistryKey: input.registryKey = std::move(value); break;
        case channel::kDemoFile: input.demoFile = std::move(value); break;
        case channel::kEnd: input.complete = true; break;
        case channel::kField: {
            const size_t nul = value.find('\0');
            // A value without a NUL is dropped, and a repeated name takes the later value.
            if (nul != std::string::npos)
                input.fields[value.substr(0, nul)] = value.substr(nul + 1);
            break;
        }
        default: break;
        }
    }
    return true;
}

} // namespace CrashHandler
} // namespace Vivra
