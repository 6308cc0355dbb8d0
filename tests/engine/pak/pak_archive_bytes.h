#pragma once
// Pak archives built as bytes in the test: a list of files, written in the
// archive format and scrambled, with knobs to spoil the result.
#include "engine/pak/pak_format.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pak_test {

using Files = std::vector<std::pair<std::string, std::string>>;

inline void PutU32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The descrambled archive; sizes as the data hold them unless declared.
inline std::string PlainArchive(const Files& files, std::uint32_t version = Vivra::kPakVersion,
                                std::uint32_t signature = Vivra::kPakSignature)
{
    std::string out;
    PutU32(out, signature);
    PutU32(out, version);
    for (const auto& [name, data] : files) {
        out += '\0';
        out += static_cast<char>(name.size());
        out += name;
        PutU32(out, static_cast<std::uint32_t>(data.size()));
        out.append(8, '\0');
    }
    out += static_cast<char>(Vivra::kPakEndOfDirectory);
    for (const auto& file : files)
        out += file.second;
    return out;
}

inline std::string Scramble(std::string bytes)
{
    for (char& c : bytes)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ Vivra::kPakScrambleByte);
    return bytes;
}

inline std::string Archive(const Files& files)
{
    return Scramble(PlainArchive(files));
}

} // namespace pak_test
