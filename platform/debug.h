#pragma once
// Debug output and identifiers.
#include "platform/win32.h"

#include <cstddef>
#include <functional>

namespace platform {

// Debug output: the text goes unchanged to stderr, or to the installed sink.
using DebugOutputSink = std::function<void(const char* text)>;
// Installs sink (empty: stderr again); answers the previous one.
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink);
void OutputDebugStringA(const char* text);

// A new GUID: 16 bytes from the system's random source. Throws
// nelvo::Exception when the source fails; there is no weaker fallback.
GUID CreateGuid();

// The source of CreateGuid's bytes: fills the buffer and answers whether it
// could. For tests; an empty source restores the system's.
using RandomSource = std::function<bool(void* buffer, std::size_t size)>;
RandomSource SetGuidSourceForTesting(RandomSource source);

} // namespace platform
