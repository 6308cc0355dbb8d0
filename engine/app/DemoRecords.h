#pragma once
// The demo record format shared by the file, recording, playback and the
// primitives that take part in demos: the file's signature and limits, the
// record types and their fixed payload sizes.
#include "engine/util/Buffer.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

namespace Vivra {
namespace demo {

constexpr uint32_t kSignature = 0x42BEEF78;
constexpr int32_t kVersion = 2;
constexpr size_t kMaxVersionText = 255;
// The body is a bit stream with 32-bit positions.
constexpr int64_t kMaxBodyBytes = INT32_MAX / 8;

enum LongRecord : int32_t {
    kPointerTo = 0,
    kActivate = 1,
    kMinimize = 2,
    kKeyDown = 3,
    kKeyUp = 4,
    kCharacter = 5,
    kClose = 6,
    kPointerEnter = 7,
    kPointerLeave = 8,
    kLoadingComplete = 9,
    kRegistryRead = 11,
    kRegistryWrite = 12,
    kFileRead = 15,
    kHttpResult = 17,
    kData = 18,
    kWheel = 21,
    kDisplayMode = 23,
    kFiller = 31,
};
enum ShortRecord : int32_t { kPointerBy = 0, kButton = 1 };

// Bits of a long record's payload, as far as the fixed part goes.
inline int32_t LongPayloadBits(int32_t type)
{
    switch (type) {
    case kPointerTo: return 24;
    case kActivate: return 1;
    case kMinimize:
    case kKeyDown:
    case kKeyUp:
    case kWheel: return 8;
    case kCharacter: return 1;
    case kDisplayMode: return 16;
    default: return 0;
    }
}

// The type part of a record header, after its update delta.
inline void WriteLongType(Buffer& buffer, int32_t type)
{
    buffer.WriteNumBits(0, 1);
    buffer.WriteNumBits(uint32_t(type), 5);
}

inline void WriteShortType(Buffer& buffer, int32_t type)
{
    buffer.WriteNumBits(1, 1);
    buffer.WriteNumBits(uint32_t(type), 1);
}

inline int32_t ClampToInt32(int64_t value)
{
    return int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, value)));
}

} // namespace demo
} // namespace Vivra
