#pragma once
// The pak archive format, shared by the reader (PakInterface) and the tool
// that writes archives (tools/mkpak).
//
// Every byte of an archive is stored exclusive-or kScrambleByte. That keeps
// the content from being read as plain text; it protects nothing.
// After descrambling, little-endian: u32 signature, u32 version (0), then the
// directory: records each introduced by a flags byte whose bit 7 clear means
// a record follows {u8 name length, name, u32 size, u64 FILETIME}; a flags
// byte with bit 7 set ends it. The entries' data follow back to back in
// directory order.
#include <cstdint>
#include <string_view>

namespace Vivra {

constexpr unsigned char kPakScrambleByte = 0xA5;
constexpr std::uint32_t kPakSignature = 0xBAC04AC0;
constexpr std::uint32_t kPakVersion = 0;
constexpr unsigned char kPakEndOfDirectory = 0x80;
// Offsets and sizes are 32-bit signed inside the layer.
constexpr std::uint64_t kPakMaxArchiveSize = 0x7FFFFFFF;
constexpr std::size_t kPakMaxNameLength = 255;
// FILETIME ticks (100 ns since 1601-01-01) at the Unix epoch.
constexpr std::uint64_t kPakFileTimeAtUnixEpoch = 116444736000000000ULL;

// Whether a directory name stays below the archive's folder: not empty, not
// absolute, no drive prefix, no ".." component.
inline bool IsSafePakName(std::string_view name)
{
    if (name.empty() || name.size() > kPakMaxNameLength)
        return false;
    if (name[0] == '\\' || name[0] == '/' || (name.size() >= 2 && name[1] == ':'))
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace Vivra
